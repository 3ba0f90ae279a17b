import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { demarrer, type Shell } from '../../ui/src/browser/shell/shell';
import { Depot } from '../../ui/src/common/depot';
import { creerPlateforme } from '../../ui/src/common/plateforme';
import { creerServices } from '../../ui/src/services';
import { attendre } from './aides/faux-hote';
import { fauxCoeur, note, type FauxCoeur } from './aides/faux-coeur';

// 1,000 notes, newest first: row i is "Note (999 − i)". The page has no
// layout here: the list is placed 300 px down the page, under a 57 px sticky
// header, and moves with the window's scroll position.
const N = 1000;
const HAUT_LISTE = 300;
const titreDe = (i: number) => 'Note ' + (N - 1 - i);

let coeur: FauxCoeur;
let shell: Shell;

const lignes = () => Array.from(document.querySelectorAll<HTMLElement>('.list .swipe'));
const indexDe = (el: Element) => Number((el as HTMLElement).dataset.index);
const attentes = () => document.querySelectorAll('.list .ligne-attente');
const titreA = (i: number) => document.querySelector(`.list .swipe[data-index="${i}"] .card-text`)?.textContent;
const lectures = () => coeur.appels.filter((a) => a.operation === 'liste').map((a) => a.args.debut as number);
async function jusqua(condition: () => boolean, ms = 15000): Promise<void> {
  const fin = Date.now() + ms;
  while (!condition() && Date.now() < fin) await attendre(10);
}
/** Scrolls the window so that the viewport's top is `y` px into the list. */
function defiler(y: number): void {
  window.scrollTo(0, y + HAUT_LISTE);
  window.dispatchEvent(new Event('scroll'));
}
const dansLaListe = () => window.scrollY - HAUT_LISTE;
function touche(key: string): void {
  (document.activeElement as HTMLElement).dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
}
/** Answers of `liste` wait at this gate while it is closed. */
function porte() {
  let ouvrir: () => void = () => undefined;
  let ferme = Promise.resolve();
  coeur.gerer('liste', async (args) => {
    await ferme;
    return coeur.lister(args);
  });
  return {
    fermer: () => (ferme = new Promise<void>((r) => (ouvrir = r))),
    ouvrir: () => ouvrir(),
  };
}

beforeEach(async () => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  (window as any).happyDOM.setViewport({ width: 1100, height: 800 });
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
    const [haut, hauteur] = this.classList.contains('list')
      ? [HAUT_LISTE - window.scrollY, parseFloat(this.style.height) || 0]
      : this.classList.contains('top')
        ? [0, 57]
        : [0, 0];
    return { top: haut, bottom: haut + hauteur, left: 0, right: 800, width: 800, height: hauteur, x: 0, y: haut, toJSON: () => ({}) } as DOMRect;
  });
  window.scrollTo(0, 0);
  const debut = Date.UTC(2025, 0, 1);
  coeur = fauxCoeur({
    notes: Array.from({ length: N }, (_, i) => note('n' + i, 'Note ' + i, { modifie_le: new Date(debut + i * 60_000).toISOString() })),
    dossiers: [{ id: 'd1', nom: 'Chantier' }],
  });
  const racine = document.createElement('div');
  racine.id = 'app';
  document.body.appendChild(racine);
  const depot = new Depot(coeur.pont);
  const plateforme = await creerPlateforme(coeur.pont);
  shell = await demarrer(racine, depot, plateforme, { fr: {}, de: {} }, creerServices(depot, plateforme));
  await jusqua(() => lignes().length > 0);
});
afterEach(() => document.body.replaceChildren());

describe('virtual list', () => {
  test('holds only the rows near the viewport, each at its place in a block as tall as the tab', async () => {
    // In view: rows 0 … 6 (500 px of list under an 800 px viewport), and a screen below.
    expect(lignes().map(indexDe)).toEqual(Array.from({ length: 17 }, (_, i) => i));
    expect(titreA(0)).toBe(titreDe(0));
    const liste = document.querySelector<HTMLElement>('.list')!;
    expect(liste.style.height).toBe(`${N * 80 - 8}px`);
    expect(lignes()[3].style.top).toBe('240px');
    expect(lignes()[3].getAttribute('aria-posinset')).toBe('4');
    expect(lignes()[3].getAttribute('aria-setsize')).toBe(String(N));
    expect(lectures()).toEqual([0]);

    defiler(500 * 80);
    await jusqua(() => attentes().length === 0 && titreA(500) !== undefined);
    const montres = lignes().map(indexDe);
    expect(montres[0]).toBe(490);
    expect(montres.at(-1)).toBe(519);
    expect(titreA(500)).toBe(titreDe(500));
    expect(lectures()).toEqual([0, 500, 400]);
  });

  test('rows whose page is not in show as placeholders of the same place, then the last note at the bottom', async () => {
    const p = porte();
    p.fermer();
    defiler(N * 80 - 800);
    expect(lignes()).toHaveLength(0);
    const places = Array.from(attentes(), (e) => [indexDe(e), (e as HTMLElement).style.top]);
    expect(places[0]).toEqual([980, '78400px']);
    expect(places.at(-1)).toEqual([N - 1, `${(N - 1) * 80}px`]);
    p.ouvrir();
    await jusqua(() => attentes().length === 0);
    expect(titreA(N - 1)).toBe('Note 0');
    expect(lignes().at(-1)!.dataset.index).toBe(String(N - 1));
  });

  test('a change notified re-asks only the pages shown, keeps the scroll position and the unchanged rows', async () => {
    defiler(500 * 80);
    await jusqua(() => attentes().length === 0 && titreA(500) !== undefined);
    const avant = new Map(lignes().map((l) => [indexDe(l), l]));
    const n = lectures().length;
    coeur.notes.find((x) => x.titre === titreDe(505))!.titre = 'Renommée';
    coeur.emettre('changement');
    await jusqua(() => titreA(505) === 'Renommée');
    await attendre(30);
    expect(lectures().slice(n).sort()).toEqual([400, 500]);
    expect(dansLaListe()).toBe(500 * 80);
    expect(lignes().filter((l) => avant.get(indexDe(l)) !== l).map(indexDe)).toEqual([505]);
  });

  test('the hover bar of a row far down works, with its undo toast', async () => {
    defiler(N * 80 - 800);
    await jusqua(() => titreA(N - 1) === 'Note 0');
    (document.querySelector(`.swipe[data-index="${N - 1}"] .hover-actions .statut`) as HTMLElement).click();
    await jusqua(() => !document.querySelector('.swipe[data-id="n0"]'));
    expect(coeur.notes[0].statut).toBe('traite');
    expect(document.querySelector('.list')!.getAttribute('style')).toContain(`${(N - 1) * 80 - 8}px`);
    (document.querySelector('.toast button.link') as HTMLElement).click();
    // Changed last, it comes back at the top of the tab.
    await jusqua(() => document.querySelector('.vue.on .nb')!.textContent === String(N));
    expect(coeur.notes[0].statut).toBe('a_traiter');
    expect(document.querySelector('.list')!.getAttribute('style')).toContain(`${N * 80 - 8}px`);
    defiler(0);
    await jusqua(() => !!document.querySelector('.swipe[data-index="0"][data-id="n0"]'));
    expect(titreA(0)).toBe('Note 0');
  });

  test('a row far down can be dragged and opens on a click', async () => {
    defiler(N * 80 - 800);
    await jusqua(() => titreA(N - 1) === 'Note 0');
    const derniere = document.querySelector<HTMLElement>(`.swipe[data-index="${N - 1}"]`)!;
    const donnees = new Map<string, string>();
    const e = new Event('dragstart', { bubbles: true }) as DragEvent;
    Object.defineProperty(e, 'dataTransfer', { value: { setData: (k: string, v: string) => donnees.set(k, v), effectAllowed: '' } });
    derniere.dispatchEvent(e);
    expect(donnees.get('text/plain')).toBe('n0');
    expect(derniere.classList.contains('dragging')).toBe(true);
    (derniere.querySelector('.card') as HTMLElement).click();
    await jusqua(() => coeur.appels.some((a) => a.operation === 'vueNote'));
    expect(coeur.appels.find((a) => a.operation === 'vueNote')!.args.id).toBe('n0');
  });

  test('a search replaces the rows with the first window of its result, whatever answer of an older search comes late', async () => {
    const champ = document.querySelector<HTMLInputElement>('input.recherche')!;
    const chercher = (mot: string) => {
      champ.value = mot;
      champ.dispatchEvent(new Event('input'));
    };
    const lu = (mot: string) => coeur.appels.filter((a) => a.operation === 'liste' && a.args.recherche === mot).map((a) => a.args.debut);
    const titres = () => lignes().map((l) => l.querySelector('.card-text')!.textContent);
    champ.focus();
    const lente = porte();
    lente.fermer();
    chercher('Note 9');
    await jusqua(() => lu('Note 9').length > 0);
    // The rows stay until the new ones come.
    expect(titreA(0)).toBe(titreDe(0));
    porte();
    chercher('Note 99');
    // 19 notes hold "note" and "99"; the first screens show 17 of them.
    const premieres = coeur.lister({ onglet: 'a_traiter', recherche: 'Note 99', dossier: 'all', tri: 'modif-recent', debut: 0, nombre: 17 }) as { notes: Array<{ titre: string }> };
    await jusqua(() => document.querySelector('.vue.on .nb')!.textContent === '19' && attentes().length === 0);
    lente.ouvrir();
    await attendre(50);
    expect(titres()).toEqual(premieres.notes.map((n) => n.titre));
    expect(document.querySelector('.vue.on .nb')!.textContent).toBe('19');
    expect(document.querySelector<HTMLElement>('.list')!.style.height).toBe(`${19 * 80 - 8}px`);
    expect(document.activeElement).toBe(champ);
    expect(lu('Note 99')).toEqual([0]);

    // Typed while scrolled into the list: back to its top, with the result's first rows.
    chercher('');
    await jusqua(() => document.querySelector('.vue.on .nb')!.textContent === String(N));
    defiler(500 * 80);
    await jusqua(() => titreA(500) !== undefined);
    const premiere = (coeur.lister({ onglet: 'a_traiter', recherche: 'Note 5', dossier: 'all', tri: 'modif-recent', debut: 0, nombre: 1 }) as { notes: Array<{ titre: string }> }).notes[0].titre;
    chercher('Note 5');
    await jusqua(() => titreA(0) === premiere);
    expect(titreA(0)).toBe(premiere);
    expect(window.scrollY).toBe(0);
    expect(lu('Note 5')).toEqual([0]);
  });

  test('a search without result shows the message; the rows come back in a block of the whole tab', async () => {
    const champ = document.querySelector<HTMLInputElement>('input.recherche')!;
    const liste = document.querySelector<HTMLElement>('.list')!;
    const chercher = async (mot: string, nb: number) => {
      champ.value = mot;
      champ.dispatchEvent(new Event('input'));
      await jusqua(() => document.querySelector('.vue.on .nb')!.textContent === String(nb));
    };
    await chercher('introuvable', 0);
    expect(liste.querySelector('.empty-list')!.textContent).toBe('liste.videRecherche');
    expect(lignes()).toHaveLength(0);
    await chercher('', N);
    expect(liste.querySelector('.empty-list')).toBeNull();
    expect(liste.style.height).toBe(`${N * 80 - 8}px`);
    expect(titreA(0)).toBe(titreDe(0));
  });

  test('keys move the focus through the whole tab, scrolling and loading as needed', async () => {
    const carte = (i: number) => document.querySelector<HTMLElement>(`.swipe[data-index="${i}"] .card`);
    const focusee = () => indexDe((document.activeElement as HTMLElement).closest('[data-index]')!);
    carte(0)!.focus();
    touche('ArrowDown');
    expect(document.activeElement).toBe(carte(1));
    const p = porte();
    p.fermer();
    touche('End');
    // Its page is not in: the placeholder holds the focus, then the row takes it.
    expect(focusee()).toBe(N - 1);
    expect(document.activeElement!.classList.contains('ligne-attente')).toBe(true);
    expect(dansLaListe() + 800).toBe((N - 1) * 80 + 72);
    p.ouvrir();
    await jusqua(() => document.activeElement === carte(N - 1));
    expect(document.activeElement!.closest('.swipe')!.querySelector('.card-text')!.textContent).toBe('Note 0');
    touche('ArrowUp');
    expect(focusee()).toBe(N - 2);
    // A screen is 743 px under the header: 8 rows a page key.
    touche('PageUp');
    expect(focusee()).toBe(N - 10);
    touche('Home');
    expect(focusee()).toBe(0);
    await jusqua(() => document.activeElement === carte(0));
    expect(dansLaListe()).toBe(-57);
    // Scrolled away with the wheel, the focused row stays in the page.
    defiler(600 * 80);
    expect(document.activeElement).toBe(carte(0));
    touche('PageDown');
    expect(focusee()).toBe(8);
  });
});

describe('coming back to the list', () => {
  test('shows the same rows at once, at the same place, then refreshes the pages shown', async () => {
    defiler(500 * 80);
    await jusqua(() => attentes().length === 0 && titreA(500) !== undefined);
    const ecran = document.querySelector('.ecran.liste');
    const avant = lignes();
    document.querySelector<HTMLElement>(`.swipe[data-index="500"] .card`)!.focus();
    await shell.naviguer({ ecran: 'reglages' });
    expect(document.querySelector('.ecran.liste')).toBeNull();
    expect(window.scrollY).toBe(0);
    const p = porte();
    p.fermer();
    const n = lectures().length;
    await shell.retour();
    // Before any answer: the same screen and rows, where they were, the row focused again.
    expect(document.querySelector('.ecran.liste')).toBe(ecran);
    expect(lignes().length).toBe(avant.length);
    expect(lignes().every((l, i) => l === avant[i])).toBe(true);
    expect(dansLaListe()).toBe(500 * 80);
    expect(document.activeElement).toBe(document.querySelector(`.swipe[data-index="500"] .card`));
    p.ouvrir();
    await attendre(50);
    expect(lectures().slice(n).sort()).toEqual([400, 500]);
  });

  test('is built anew, at the top, when the language changed meanwhile', async () => {
    defiler(500 * 80);
    await jusqua(() => titreA(500) !== undefined);
    const ecran = document.querySelector('.ecran.liste');
    await shell.naviguer({ ecran: 'reglages' });
    const langue = document.querySelector<HTMLSelectElement>('select.langue')!;
    langue.value = 'de';
    langue.dispatchEvent(new Event('change'));
    await jusqua(() => document.documentElement.lang === 'de');
    await shell.retour();
    await jusqua(() => titreA(0) !== undefined);
    expect(document.querySelector('.ecran.liste')).not.toBe(ecran);
    expect(window.scrollY).toBe(0);
  });

  test('a tab switch starts at the top', async () => {
    defiler(500 * 80);
    (document.querySelector('.vue[data-onglet="tous"]') as HTMLElement).click();
    await jusqua(() => document.querySelector('.vue.on')?.getAttribute('data-onglet') === 'tous');
    await jusqua(() => titreA(0) !== undefined);
    expect(window.scrollY).toBe(0);
    expect(titreA(0)).toBe(titreDe(0));
  });
});
