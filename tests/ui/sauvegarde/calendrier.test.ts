import { afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { demarrerSauvegardeAuto, PERIODE_ESSAIS, rappelSauvegarde } from '../../../ui/src/browser/sauvegarde/calendrier';
import { Depot } from '../../../ui/src/common/depot';
import { dateCourte } from '../../../ui/src/common/i18n';
import { creerPlateforme } from '../../../ui/src/common/plateforme';
import { fauxEchange, type FauxEchange } from './faux-echange';
import { boutonsFeuille, dureeToast, feuilleOuverte, francais, jusqua, regler, repondre, texteToast } from './aides';

const DOSSIER = '/home/moi/Drive/Fieldleaf';
const JOUR = 86_400_000;
let coeur: FauxEchange;
let depot: Depot;
let arreter: (() => void) | null = null;

const essais = () => coeur.appels.filter((a) => a.operation === 'tenterSauvegardeAuto');
const avancer = (ms: number) => (coeur.maintenant = new Date(Date.parse(coeur.maintenant) + ms).toISOString());
const fichiers = () => Array.from(coeur.disque.keys()).sort();

function visibilite(etat: 'visible' | 'hidden'): void {
  Object.defineProperty(document, 'visibilityState', { value: etat, configurable: true });
  document.dispatchEvent(new Event('visibilitychange'));
}

beforeAll(francais);
beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  coeur = fauxEchange({ meta: { sauvegarde_auto: { id: DOSSIER, nom: DOSSIER } } });
  coeur.dossiers.add(DOSSIER);
  depot = new Depot(coeur.pont);
});
afterEach(() => {
  arreter?.();
  arreter = null;
  vi.useRealTimers();
  document.body.replaceChildren();
});

describe('automatic backup schedule', () => {
  test('an attempt at start (awaited), one on return to view, one every hour; the core keeps one a day', async () => {
    vi.useFakeTimers();
    const depart = demarrerSauvegardeAuto(depot);
    await regler();
    arreter = await depart;
    // The start-up attempt is done when the schedule's promise settles.
    expect(fichiers()).toEqual([`${DOSSIER}/Fieldleaf-sauvegarde-2026-12-14.fieldleaf`]);
    expect(essais()).toHaveLength(1);
    expect(essais()[0].args).toEqual({});

    visibilite('hidden');
    await regler();
    expect(essais()).toHaveLength(1);
    visibilite('visible');
    await regler();
    expect(essais()).toHaveLength(2);

    await vi.advanceTimersByTimeAsync(PERIODE_ESSAIS);
    await regler();
    expect(essais()).toHaveLength(3);
    expect(fichiers()).toHaveLength(1);

    // A day later the hourly timer writes the next day's file.
    avancer(JOUR);
    await vi.advanceTimersByTimeAsync(PERIODE_ESSAIS);
    await regler();
    expect(fichiers()).toEqual([
      `${DOSSIER}/Fieldleaf-sauvegarde-2026-12-14.fieldleaf`,
      `${DOSSIER}/Fieldleaf-sauvegarde-2026-12-15.fieldleaf`,
    ]);
    expect(texteToast()).toBeNull();
  });

  test('a folder gone: the attempt names it in a 10 s message; the next day tries again', async () => {
    coeur.dossiers.clear();
    vi.useFakeTimers();
    const depart = demarrerSauvegardeAuto(depot);
    await regler();
    arreter = await depart;
    expect(texteToast()).toBe(`La sauvegarde automatique n'a pas pu écrire dans ${DOSSIER}. Vérifiez que le dossier existe encore (Réglages › Sauvegarde).`);
    expect(await dureeToast()).toBe(10000);
    // Within the day: no second message.
    visibilite('visible');
    await regler();
    expect(texteToast()).toBeNull();
  });

  test('triggers that come while an attempt runs make no second one', async () => {
    let libere!: () => void;
    const tenir = new Promise<void>((r) => (libere = r));
    coeur.gerer('tenterSauvegardeAuto', async () => (await tenir, { resultat: 'rien', dossier: '' }));
    const depart = demarrerSauvegardeAuto(depot);
    await jusqua(() => essais().length === 1);
    visibilite('visible');
    visibilite('visible');
    libere();
    arreter = await depart;
    expect(essais()).toHaveLength(1);
  });

  test('a failing bridge call fails the start, which the shell logs, and stops nothing else', async () => {
    coeur.pannes.tenterSauvegardeAuto = 'stockage';
    await expect(demarrerSauvegardeAuto(depot)).rejects.toMatchObject({ code: 'stockage' });
    expect(texteToast()).toBeNull();
  });
});

describe('backup reminder', () => {
  test.each([
    ['the date of the last backup', '2026-10-01T08:00:00.000Z', `Votre dernière sauvegarde date du ${dateCourte('2026-10-01T08:00:00.000Z')}. Si ce PC tombe en panne ou est perdu, les notes écrites depuis seraient perdues.`],
    ['that there never was one', null, 'Vous n\'avez encore jamais sauvegardé vos notes. Si ce PC tombe en panne ou est perdu, elles seraient perdues.'],
  ])('the sheet tells %s', async (_, derniere, texte) => {
    coeur.rappel = { afficher: true, derniere };
    expect(await rappelSauvegarde(depot, await creerPlateforme(coeur.pont))).toBe(true);
    expect(feuilleOuverte()!.querySelector('.sheet-titre')!.textContent).toBe('Pensez à sauvegarder vos notes');
    expect(feuilleOuverte()!.querySelector('.sheet-texte')!.textContent).toBe(texte);
    expect(boutonsFeuille()).toEqual(['💾 Sauvegarder toutes les notes', 'Plus tard']);
  });

  test('no sheet when the core says not to remind', async () => {
    expect(await rappelSauvegarde(depot, await creerPlateforme(coeur.pont))).toBe(false);
    expect(feuilleOuverte()).toBeNull();
  });

  test('its button closes the sheet and runs the backup by hand', async () => {
    coeur.rappel = { afficher: true, derniere: null };
    coeur.enregistrer.push('/tmp/sauvegarde.fieldleaf');
    await rappelSauvegarde(depot, await creerPlateforme(coeur.pont), '2026-12-14T09:30:00.000Z');
    expect(coeur.appels.find((a) => a.operation === 'rappelSauvegarde')?.args).toEqual({ maintenant: '2026-12-14T09:30:00.000Z' });
    repondre('💾 Sauvegarder toutes les notes');
    expect(feuilleOuverte()).toBeNull();
    await jusqua(() => coeur.disque.has('/tmp/sauvegarde.fieldleaf'));
    expect(coeur.proposes).toEqual(['Fieldleaf-sauvegarde-2026-12-14.fieldleaf']);
    expect(coeur.meta.sauvegarde_derniere).toBe(coeur.maintenant);
  });
});
