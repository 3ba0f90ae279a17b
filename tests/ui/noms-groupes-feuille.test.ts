import { afterEach, beforeAll, describe, expect, test } from 'vitest';
import { ouvrirNomsGroupes } from '../../ui/src/browser/liste/feuille-noms-groupes';
import { Depot } from '../../ui/src/common/depot';
import { initialiser } from '../../ui/src/common/i18n';
import { attendre } from './aides/faux-hote';
import { fauxCoeur } from './aides/faux-coeur';

beforeAll(async () => {
  await initialiser('fr', [], { fr: { note: { suggestionsGroupes: 'Entrée,Salon,Cuisine' } } });
});
afterEach(() => document.body.replaceChildren());

const champs = () => Array.from(document.querySelectorAll<HTMLInputElement>('.noms-sheet input.nom-groupe'));
const valeurs = () => champs().map((c) => c.value);
const outil = (ligne: number, cle: string) =>
  document.querySelectorAll('.noms-sheet .nom-ligne')[ligne].querySelector<HTMLButtonElement>(`button[aria-label="nomsGroupes.${cle}"]`)!;
const bouton = (texte: string) => Array.from(document.querySelectorAll<HTMLButtonElement>('.noms-sheet > button')).find((b) => b.textContent!.includes(texte))!;

describe('group-name sheet', () => {
  test('starts from the built-in list; tools keep what was typed, move and remove names', async () => {
    const coeur = fauxCoeur();
    await ouvrirNomsGroupes(new Depot(coeur.pont));
    expect(valeurs()).toEqual(['Entrée', 'Salon', 'Cuisine']);
    expect(outil(0, 'monter').disabled).toBe(true);
    expect(outil(2, 'descendre').disabled).toBe(true);
    expect(champs()[1].getAttribute('aria-label')).toBe('nomsGroupes.nom');
    champs()[1].value = 'Séjour';
    outil(1, 'monter').click();
    expect(valeurs()).toEqual(['Séjour', 'Entrée', 'Cuisine']);
    outil(2, 'supprimer').click();
    expect(valeurs()).toEqual(['Séjour', 'Entrée']);
    bouton('nomsGroupes.ajouter').click();
    expect(valeurs()).toEqual(['Séjour', 'Entrée', '']);
    expect(document.activeElement).toBe(champs()[2]);
    champs()[2].value = 'Garage';
    bouton('nomsGroupes.enregistrer').click();
    await attendre(5);
    expect(coeur.meta.nomsGroupes).toEqual(['Séjour', 'Entrée', 'Garage']);
    expect(document.querySelector('.sheet-backdrop')).toBeNull();
  });

  test('removing every line and saving stores an empty list, and the sheet then says there is none', async () => {
    const coeur = fauxCoeur({ meta: { nomsGroupes: ['Cave'] } });
    const depot = new Depot(coeur.pont);
    await ouvrirNomsGroupes(depot);
    outil(0, 'supprimer').click();
    expect(document.querySelector('.noms-lignes .hint')?.textContent).toBe('nomsGroupes.vide');
    bouton('nomsGroupes.enregistrer').click();
    await attendre(5);
    expect(coeur.meta.nomsGroupes).toEqual([]);
    await ouvrirNomsGroupes(depot);
    expect(champs()).toEqual([]);
  });

  test('"back to the original list" asks; yes saves null, no reopens with the names as edited', async () => {
    const coeur = fauxCoeur({ meta: { nomsGroupes: ['Cave'] } });
    const depot = new Depot(coeur.pont);
    await ouvrirNomsGroupes(depot);
    champs()[0].value = 'Cellier';
    bouton('nomsGroupes.origine').click();
    document.querySelector<HTMLElement>('.sheet-backdrop')!.click(); // declines
    await attendre(10);
    expect(valeurs()).toEqual(['Cellier']);
    bouton('nomsGroupes.origine').click();
    document.querySelector<HTMLButtonElement>('.sheet .btn.danger')!.click();
    await attendre(10);
    expect(coeur.meta.nomsGroupes).toBeNull();
  });
});
