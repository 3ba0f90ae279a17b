// The note screen's status pill: the new status shows at once; when the core
// refuses it, the stored status comes back and the failure's text is shown.

import { afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { construireNote } from '../../../ui/src/browser/note/ecran-note';
import type { Ecran } from '../../../ui/src/browser/ecran';
import { Depot } from '../../../ui/src/common/depot';
import { creerPlateforme } from '../../../ui/src/common/plateforme';
import { creerServices } from '../../../ui/src/services';
import { attendre, erreurCodee } from '../aides/faux-hote';
import { francais, t, texteToast } from '../sauvegarde/aides';
import { fauxNote, type FauxNoteCoeur } from './faux-note';

let coeur: FauxNoteCoeur;
let ecran: Ecran;

async function ouvrir(): Promise<HTMLElement> {
  coeur = fauxNote([{ id: 'a', type: 'texte', texte: 'un' }], 'Visite');
  const depot = new Depot(coeur.pont);
  const plateforme = await creerPlateforme(coeur.pont);
  ecran = await construireNote({ depot, plateforme, id: 'n1', retour: async () => {}, services: creerServices(depot, plateforme) });
  document.body.appendChild(ecran.element);
  return ecran.element.querySelector<HTMLElement>('.pill')!;
}

beforeAll(francais);
beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(HTMLImageElement.prototype, 'decode').mockResolvedValue(undefined);
});
afterEach(async () => {
  await ecran?.quitter?.();
  document.body.replaceChildren();
});

describe('status pill', () => {
  test('a stored change shows at once and stays, with no message', async () => {
    const pill = await ouvrir();
    expect(pill.textContent).toBe(t('note.marquerATraiter'));
    pill.click();
    expect(pill.textContent).toBe('✓ ' + t('note.marquerTraite'));
    await vi.waitFor(() => expect(coeur.note.statut).toBe('traite'));
    await attendre(0);
    expect(pill.textContent).toBe('✓ ' + t('note.marquerTraite'));
    expect(texteToast()).toBeNull();
  });

  test.each([
    ['stockage', 'erreurs.stockage'],
    ['sans code', 'erreurs.inconnu'],
  ])('a refused change (%s) puts the stored status back and shows why', async (code, cle) => {
    const pill = await ouvrir();
    coeur.gerer('statut', () => {
      throw code === 'sans code' ? new Error('x') : erreurCodee(code);
    });
    pill.click();
    expect(pill.className).toBe('pill ok');
    await vi.waitFor(() => expect(texteToast()).not.toBeNull());
    expect(coeur.note.statut).toBe('a_traiter');
    expect(pill.className).toBe('pill off');
    expect(pill.textContent).toBe(t('note.marquerATraiter'));
    expect(texteToast()).toBe(t(cle));
    // The next push starts again from the stored status.
    coeur.gerer('statut', ({ valeur }) => void (coeur.note.statut = valeur));
    pill.click();
    await vi.waitFor(() => expect(coeur.note.statut).toBe('traite'));
  });
});
