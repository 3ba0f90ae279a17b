import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { demarrer, type Shell } from '../../../ui/src/browser/shell/shell';
import { Depot } from '../../../ui/src/common/depot';
import { creerPlateforme } from '../../../ui/src/common/plateforme';
import { creerServices } from '../../../ui/src/services';
import { attendre } from '../aides/faux-hote';
import { fauxCoeur, note, type FauxCoeur } from '../aides/faux-coeur';

// Texts are the keys themselves.
let racine: HTMLElement;
let coeur: FauxCoeur;
let shell: Shell;

async function lancer(c: FauxCoeur, largeur = 1100): Promise<void> {
  (window as any).happyDOM.setViewport({ width: largeur, height: 800 });
  coeur = c;
  racine = document.createElement('div');
  racine.id = 'app';
  document.body.appendChild(racine);
  const depot = new Depot(c.pont);
  const plateforme = await creerPlateforme(c.pont);
  shell = await demarrer(racine, depot, plateforme, { fr: {} }, creerServices(depot, plateforme));
}

async function jusqua(condition: () => boolean, ms = 5000): Promise<void> {
  const fin = Date.now() + ms;
  while (!condition() && Date.now() < fin) await attendre(10);
}

const touche = (key: string, options: KeyboardEventInit = {}, cible: Element | null = document.activeElement): boolean =>
  (cible ?? document.body).dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...options }));
const carte = (titre: string) =>
  Array.from(racine.querySelectorAll<HTMLElement>('.list .swipe')).find((l) => l.querySelector('.card-text')!.textContent === titre)!.querySelector<HTMLElement>('.card')!;
const titreFocus = () => document.activeElement?.closest('.swipe')?.querySelector('.card-text')?.textContent;
const feuille = () => document.querySelector<HTMLElement>('.sheet-backdrop');
const boutonsFeuille = () => Array.from(feuille()!.querySelectorAll<HTMLButtonElement>('button'));
const appels = (operation: string) => coeur.appels.filter((a) => a.operation === operation);
const tour = () => attendre(0);

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  document.body.replaceChildren();
});

describe('screen shortcuts', () => {
  test('Ctrl+, opens the settings once, Ctrl+W comes back to the list', async () => {
    await lancer(fauxCoeur({ notes: [note('a', 'Visite')] }));
    expect(touche(',', { ctrlKey: true }, document.body)).toBe(false);
    touche(',', { ctrlKey: true }, document.body);
    await jusqua(() => !racine.querySelector('.ecran.liste'));
    expect(shell.pile.copie()).toEqual([{ ecran: 'liste' }, { ecran: 'reglages' }]);
    expect(touche('w', { ctrlKey: true }, document.body)).toBe(false);
    await jusqua(() => !!racine.querySelector('.ecran.liste'));
    expect(shell.pile.taille()).toBe(1);
  });

  test('Escape in a field leaves the field; the next Escape goes back', async () => {
    await lancer(fauxCoeur({ notes: [note('a', 'Visite')] }));
    await shell.naviguer({ ecran: 'reglages' });
    const champ = document.createElement('input');
    racine.firstElementChild!.appendChild(champ);
    champ.focus();
    touche('Escape', {}, champ);
    await tour();
    expect(document.activeElement).not.toBe(champ);
    expect(shell.pile.sommet().ecran).toBe('reglages');
    touche('Escape', {}, document.body);
    await jusqua(() => !!racine.querySelector('.ecran.liste'));
    expect(shell.pile.taille()).toBe(1);
  });

  test('Ctrl+F puts the focus in the search field', async () => {
    await lancer(fauxCoeur({ notes: [note('a', 'Visite')] }));
    expect(touche('f', { ctrlKey: true }, document.body)).toBe(false);
    expect(document.activeElement?.classList.contains('recherche')).toBe(true);
    expect((document.activeElement as HTMLElement).title).toBe('clavier.infobulle');
  });

  test('Ctrl+N pressed twice and "+" clicked twice each make one note', async () => {
    await lancer(fauxCoeur());
    touche('n', { ctrlKey: true }, document.body);
    touche('n', { ctrlKey: true }, document.body);
    await jusqua(() => appels('vueNote').length > 0);
    expect(appels('creer')).toHaveLength(1);
    await jusqua(() => !!racine.querySelector('.ecran.liste .fab'));
    const fab = racine.querySelector<HTMLElement>('.fab')!;
    fab.click();
    fab.click();
    await jusqua(() => appels('vueNote').length > 1);
    expect(appels('creer')).toHaveLength(2);
  });

  test('"+" comes right after the header in the tab order', async () => {
    await lancer(fauxCoeur());
    const ordre = Array.from(racine.querySelectorAll('.ecran.liste > *'), (e) => e.className);
    expect(ordre.slice(0, 2)).toEqual(['top', 'fab']);
  });

  test('shortcuts wait while a sheet is open', async () => {
    await lancer(fauxCoeur({ notes: [note('a', 'Visite')] }));
    racine.querySelector<HTMLElement>('.menu-btn')!.click();
    touche(',', { ctrlKey: true });
    touche('n', { ctrlKey: true });
    await attendre(50);
    expect(shell.pile.taille()).toBe(1);
    expect(appels('creer')).toHaveLength(0);
    // Ctrl+W is Back: it closes the sheet first.
    touche('w', { ctrlKey: true });
    expect(feuille()).toBeNull();
  });
});

describe('rows with the keyboard', () => {
  const deux = () => fauxCoeur({ notes: [note('a', 'Visite', { modifie_le: '2025-03-02T00:00:00.000Z' }), note('b', 'Relevé')] });

  test('a double click on a row opens the note once', async () => {
    await lancer(deux());
    carte('Visite').click();
    carte('Visite').click();
    expect(shell.pile.copie()).toEqual([{ ecran: 'liste' }, { ecran: 'note', id: 'a' }]);
    await jusqua(() => appels('vueNote').length > 0);
    await attendre(50);
    expect(appels('vueNote')).toHaveLength(1);
  });

  test.each([
    ['Shift+F10', 'F10', { shiftKey: true }],
    ['the context-menu key', 'ContextMenu', {}],
  ])('%s opens the row actions in a sheet that takes the focus and gives it back', async (_nom, key, options) => {
    await lancer(deux());
    const c = carte('Visite');
    c.focus();
    expect(touche(key, options)).toBe(false);
    expect(feuille()).not.toBeNull();
    expect(feuille()!.querySelector('.hint')!.textContent).toBe('« Visite »');
    await tour();
    // The first harmless button: the status, never the delete button.
    expect(document.activeElement).toBe(boutonsFeuille()[0]);
    expect(boutonsFeuille().map((b) => b.textContent)).toEqual([
      '✓ liste.marquerTraitee',
      '📁 liste.ranger',
      '📤 liste.exporter',
      '🗑 liste.supprimer',
      'note.annuler',
    ]);
    // The same key again while it is open: still one sheet.
    c.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true }));
    expect(document.querySelectorAll('.sheet-backdrop')).toHaveLength(1);
    touche('Escape');
    expect(feuille()).toBeNull();
    expect(document.activeElement).toBe(c);
  });

  test('marking done from the sheet: the note leaves, with undo, and the next row takes the focus', async () => {
    await lancer(deux());
    carte('Visite').focus();
    touche('F10', { shiftKey: true });
    boutonsFeuille()[0].click();
    await jusqua(() => !Array.from(racine.querySelectorAll('.card-text')).some((t) => t.textContent === 'Visite'));
    expect(coeur.notes.find((n) => n.id === 'a')!.statut).toBe('traite');
    expect(document.querySelector('.toast')?.textContent).toContain('liste.annuler');
    await jusqua(() => titreFocus() === 'Relevé');
    expect(titreFocus()).toBe('Relevé');
  });

  test('the last row marked done gives the focus to the row above', async () => {
    await lancer(deux());
    carte('Relevé').focus();
    touche('F10', { shiftKey: true });
    boutonsFeuille()[0].click();
    await jusqua(() => titreFocus() === 'Visite');
    expect(titreFocus()).toBe('Visite');
  });

  test('Delete on a row asks first; the confirmation holds the focus and Tab stays in it; closing gives the focus back', async () => {
    await lancer(deux());
    const c = carte('Relevé');
    c.focus();
    expect(touche('Delete')).toBe(false);
    expect(feuille()!.textContent).toContain('liste.supprimerNote');
    await tour();
    const [oui, non] = boutonsFeuille();
    // Never the dangerous button first.
    expect(document.activeElement).toBe(non);
    for (const [shiftKey, attendu] of [[false, oui], [false, non], [true, oui], [true, non]] as const) {
      touche('Tab', { shiftKey });
      expect(document.activeElement).toBe(attendu);
    }
    non.click();
    await tour();
    expect(feuille()).toBeNull();
    expect(document.activeElement).toBe(c);
    expect(appels('supprimer')).toHaveLength(0);
    touche('Delete');
    boutonsFeuille()[0].click();
    await jusqua(() => appels('supprimer').length === 1);
    expect(appels('supprimer')[0].args).toEqual({ id: 'b' });
  });

  test('Delete in the search field deletes text, not the note', async () => {
    await lancer(deux());
    const champ = racine.querySelector<HTMLInputElement>('input.recherche')!;
    champ.focus();
    expect(touche('Delete')).toBe(true);
    expect(feuille()).toBeNull();
  });

  test('a row keeps the focus when a change replaces it', async () => {
    await lancer(deux());
    carte('Relevé').focus();
    coeur.notes.find((n) => n.id === 'b')!.titre = 'Relevé modifié';
    coeur.emettre('changement');
    await jusqua(() => titreFocus() === 'Relevé modifié');
    expect(titreFocus()).toBe('Relevé modifié');
  });
});

describe('folders with the keyboard', () => {
  test('the sidebar tools are in the tab order; F2 on a folder asks its new name, filled in', async () => {
    await lancer(fauxCoeur({ notes: [note('a', 'Visite', { dossier_id: 'd1' })], dossiers: [{ id: 'd1', nom: 'Chantier' }] }));
    const ligne = Array.from(racine.querySelectorAll<HTMLElement>('.dossiers-cote .dossier-ligne')).find((l) => l.textContent!.includes('Chantier'))!;
    const outils = Array.from(ligne.querySelectorAll<HTMLButtonElement>('.outils .tool'));
    expect(outils.map((o) => o.getAttribute('aria-label'))).toEqual(['dossiers.renommer', 'dossiers.supprimer']);
    expect(outils.every((o) => !o.hidden && o.tabIndex >= 0)).toBe(true);
    ligne.querySelector<HTMLElement>('.filtre')!.focus();
    expect(touche('F2')).toBe(false);
    const champ = feuille()!.querySelector<HTMLInputElement>('input')!;
    expect(champ.value).toBe('Chantier');
    expect(document.activeElement).toBe(champ);
  });

  test('a change that rebuilds the sidebar keeps the focus on the same folder tool', async () => {
    await lancer(fauxCoeur({ notes: [note('a', 'Visite', { dossier_id: 'd1' })], dossiers: [{ id: 'd0', nom: 'Atelier' }, { id: 'd1', nom: 'Chantier' }] }));
    const avant = racine.querySelector<HTMLElement>('.dossiers-cote [data-dossier="d1"] .outils .tool')!;
    avant.focus();
    coeur.notes.push(note('b', 'Reçue', { dossier_id: 'd1' }));
    coeur.emettre('changement');
    await jusqua(() => !avant.isConnected);
    const apres = document.activeElement as HTMLElement;
    expect(apres).not.toBe(avant);
    expect(apres.closest('[data-dossier]')?.getAttribute('data-dossier')).toBe('d1');
    expect(apres.getAttribute('aria-label')).toBe('dossiers.renommer');
  });

  test('F2 elsewhere than on a folder does nothing', async () => {
    await lancer(fauxCoeur({ notes: [note('a', 'Visite')] }));
    carte('Visite').focus();
    expect(touche('F2')).toBe(true);
    expect(feuille()).toBeNull();
  });
});
