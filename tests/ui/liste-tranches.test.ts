import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { remplisseurTranches } from '../../ui/src/browser/liste/par-tranches';
import { lireLaSuite } from '../../ui/src/browser/liste/suite-lignes';
import type { LigneListe } from '../../ui/src/common/types';
import { demarrer } from '../../ui/src/browser/shell/shell';
import { Depot } from '../../ui/src/common/depot';
import { creerPlateforme } from '../../ui/src/common/plateforme';
import { attendre } from './aides/faux-hote';
import { fauxCoeur, note, type FauxCoeur } from './aides/faux-coeur';

/** Turns run only when the test says so; the clock moves 3 ms per look. */
function banc(premiere = 10) {
  const tours: Array<() => void> = [];
  let horloge = 0;
  const liste = document.createElement('div');
  const r = remplisseurTranches(liste, { premiere, planifier: (f) => tours.push(f), maintenant: () => (horloge += 3) });
  const tourner = () => {
    let n = 0;
    while (tours.length) (tours.shift()!(), n++);
    return n;
  };
  const ids = () => Array.from(liste.children, (e) => e.textContent);
  return { liste, r, tours, tourner, ids };
}
const span = (s: string) => Object.assign(document.createElement('span'), { textContent: s });
const noms = (n: number, p = 'n') => Array.from({ length: n }, (_, i) => p + i);

describe('rows by slices', () => {
  test.each([
    [0, 0],
    [5, 5],
    [10, 10],
    [11, 10],
    [500, 10],
  ])('%i rows: %i in at once, all in once the turns ran, in order', (n, dabord) => {
    const b = banc();
    b.r.remplir(noms(n), span);
    expect(b.ids()).toEqual(noms(dabord));
    expect(b.r.restants).toBe(n - dabord);
    b.tourner();
    expect(b.ids()).toEqual(noms(n));
    expect(b.r.restants).toBe(0);
  });

  test('a later turn stops at its time budget and leaves the rest to the next one', () => {
    const b = banc();
    b.r.remplir(noms(1000), span);
    b.tours.shift()!();
    const apresUn = b.liste.children.length;
    expect(apresUn).toBeGreaterThan(10);
    expect(apresUn).toBeLessThan(1000);
    expect(b.tours).toHaveLength(1);
  });

  test.each([
    ['a newer fill', (b: ReturnType<typeof banc>) => b.r.remplir(noms(30, 'x'), span), noms(30, 'x')],
    ['an empty-list message', (b: ReturnType<typeof banc>) => b.r.remplacer(span('vide')), ['vide']],
    ['leaving the screen', (b: ReturnType<typeof banc>) => b.r.arreter(), noms(10)],
  ])('%s drops the slices still due from the older fill', (_nom, ensuite, attendu) => {
    const b = banc();
    b.r.remplir(noms(300), span);
    ensuite(b);
    b.tourner();
    expect(b.ids()).toEqual(attendu);
    expect(b.r.restants).toBe(0);
  });

  test('rows that arrive later go in after the first fill, in order', () => {
    const b = banc();
    b.r.remplir(noms(10), span);
    expect(b.tours).toHaveLength(0);
    b.r.completer(noms(300, 'x'), span);
    expect(b.r.restants).toBe(300);
    b.r.completer(noms(5, 'y'), span);
    expect(b.tours).toHaveLength(1);
    b.tourner();
    expect(b.ids()).toEqual([...noms(10), ...noms(300, 'x'), ...noms(5, 'y')]);
    expect(b.r.restants).toBe(0);
  });

  test('a refill before the late rows go in drops them, and its own slices still come', () => {
    const b = banc();
    b.r.remplir(noms(10), span);
    b.r.completer(noms(100, 'x'), span);
    b.r.remplir(noms(30, 'z'), span);
    b.tourner();
    expect(b.ids()).toEqual(noms(30, 'z'));
    expect(b.r.restants).toBe(0);
  });

  test('with the default turns every row ends up in', async () => {
    const liste = document.createElement('div');
    const r = remplisseurTranches(liste);
    r.remplir(noms(2000), span);
    expect(liste.children.length).toBeLessThan(2000);
    const fin = Date.now() + 5000;
    while (r.restants > 0 && Date.now() < fin) await attendre(10);
    expect(Array.from(liste.children, (e) => e.textContent)).toEqual(noms(2000));
  });
});

describe('the rows after the first screens', () => {
  const ligne = (i: number) => ({ id: 'n' + i }) as LigneListe;
  const lecteur = (total: number) => {
    const lectures: Array<[number, number]> = [];
    const lire = async (debut: number, nombre: number) => {
      lectures.push([debut, nombre]);
      return Array.from({ length: Math.max(0, Math.min(nombre, total - debut)) }, (_, k) => ligne(debut + k));
    };
    return { lectures, lire };
  };

  test.each([
    [80, 80, []],
    [80, 100, [[80, 30]]],
    [80, 140, [[80, 30], [110, 30]]],
    [0, 60, [[0, 30], [30, 30]]],
  ])('from %i of %i rows, parts of 30 are read in order: %j', async (deja, total, attendu) => {
    const { lectures, lire } = lecteur(total);
    const recues: string[] = [];
    await lireLaSuite(lire, deja, total, (l) => (recues.push(...l.map((x) => x.id)), true), 30);
    expect(lectures).toEqual(attendu);
    expect(recues).toEqual(Array.from({ length: total - deja }, (_, k) => 'n' + (deja + k)));
  });

  test('stops when the rows are no longer wanted, or when the list got shorter', async () => {
    const arret = lecteur(500);
    let parts = 0;
    await lireLaSuite(arret.lire, 80, 500, () => ++parts < 2, 30);
    expect(arret.lectures).toEqual([[80, 30], [110, 30]]);

    const plusCourte = lecteur(100);
    const recues: LigneListe[] = [];
    await lireLaSuite(plusCourte.lire, 80, 500, (l) => (recues.push(...l), true), 30);
    expect(plusCourte.lectures).toEqual([[80, 30], [100, 30]]);
    expect(recues).toHaveLength(20);
  });
});

describe('list screen with many notes', () => {
  let coeur: FauxCoeur;
  const N = 400;
  const lignes = () => document.querySelectorAll<HTMLElement>('.list .swipe');
  async function jusqua(condition: () => boolean, ms = 15000): Promise<void> {
    const fin = Date.now() + ms;
    while (!condition() && Date.now() < fin) await attendre(10);
  }

  beforeEach(async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    (window as any).happyDOM.setViewport({ width: 1100, height: 800 });
    coeur = fauxCoeur({ notes: Array.from({ length: N }, (_, i) => note('n' + i, 'Note ' + i)), dossiers: [{ id: 'd1', nom: 'Chantier' }] });
    const racine = document.createElement('div');
    racine.id = 'app';
    document.body.appendChild(racine);
    await demarrer(racine, new Depot(coeur.pont), await creerPlateforme(coeur.pont), { fr: {}, de: {} });
    await jusqua(() => lignes().length === N);
  });
  afterEach(() => document.body.replaceChildren());

  test('every note gets its row, once; the first rows came first and the rest in parts', () => {
    const ids = Array.from(lignes(), (l) => l.dataset.id);
    expect(new Set(ids).size).toBe(N);
    const lectures = coeur.appels.filter((a) => a.operation === 'liste').map((a) => [a.args.debut, a.args.nombre]);
    expect(lectures).toEqual([
      [undefined, 80],
      [80, 1000],
    ]);
  });

  test('the hover bar of a row from a late slice works, with its undo toast', async () => {
    const derniere = lignes()[N - 1];
    const id = derniere.dataset.id!;
    (derniere.querySelector('.hover-actions .statut') as HTMLElement).click();
    await jusqua(() => !document.querySelector(`.swipe[data-id="${id}"]`));
    expect(coeur.notes.find((n) => n.id === id)!.statut).toBe('traite');
    (document.querySelector('.toast button.link') as HTMLElement).click();
    await jusqua(() => !!document.querySelector(`.swipe[data-id="${id}"]`));
    expect(coeur.notes.find((n) => n.id === id)!.statut).toBe('a_traiter');
  });

  test('a row from a late slice can be dragged and opens on a click', async () => {
    const derniere = lignes()[N - 1];
    const donnees = new Map<string, string>();
    const e = new Event('dragstart', { bubbles: true }) as DragEvent;
    Object.defineProperty(e, 'dataTransfer', { value: { setData: (k: string, v: string) => donnees.set(k, v), effectAllowed: '' } });
    derniere.dispatchEvent(e);
    expect(donnees.get('text/plain')).toBe(derniere.dataset.id);
    expect(derniere.classList.contains('dragging')).toBe(true);
    (derniere.querySelector('.card') as HTMLElement).click();
    await jusqua(() => !document.querySelector('.ecran.liste'));
    expect(document.querySelector('.ecran.liste')).toBeNull();
  });

  test('a search while slices are due shows only the matches and keeps the field', async () => {
    const champ = document.querySelector<HTMLInputElement>('input.recherche')!;
    champ.focus();
    champ.value = 'Note 399';
    champ.dispatchEvent(new Event('input'));
    await jusqua(() => lignes().length < N);
    await attendre(50);
    expect(Array.from(lignes(), (l) => l.querySelector('.card-text')!.textContent)).toEqual(['Note 399']);
    expect(document.activeElement).toBe(champ);
    champ.value = '';
    champ.dispatchEvent(new Event('input'));
    await jusqua(() => lignes().length === N);
    expect(lignes().length).toBe(N);
  });
});
