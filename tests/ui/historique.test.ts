import { describe, expect, test } from 'vitest';
import { Historique, type GenreModif, type Modif } from '../../ui/src/common/historique';

type Pas = [contenu: string, genre: GenreModif, instant: number, extra?: Partial<Modif>];

/** A history opened on `depart`, given `pas` (the field's content after each change, as typed or deleted). */
function historique(depart: string, pas: Pas[], limites?: ConstructorParameters<typeof Historique<number>>[1]): Historique<number> {
  const h = new Historique<number>({ contenu: depart, curseur: depart.length }, limites);
  let avant = depart;
  for (const [contenu, genre, instant, extra] of pas) {
    const texte = genre === 'frappe' ? contenu.slice(avant.length) : undefined;
    h.noter({ contenu, curseur: contenu.length }, { genre, texte, instant, ...extra });
    avant = contenu;
  }
  return h;
}

/** Every state undo goes through, then null. */
function toutAnnuler(h: Historique<number>): string[] {
  const vus: string[] = [];
  for (let e = h.annuler(); e; e = h.annuler()) vus.push(e.contenu);
  return vus;
}

/** "abc" typed one letter at a time, 100 ms apart. */
const lettres = (depart: string, mot: string, t0: number): Pas[] =>
  [...mot].map((_, i) => [depart + mot.slice(0, i + 1), 'frappe', t0 + i * 100] as Pas);

describe('grouping changes into steps', () => {
  test.each<[string, string, Pas[], string[]]>([
    ['one word typed is one step', '', lettres('', 'Une', 0), ['']],
    ['each word is a step, with the space before it', '', lettres('', 'Une ligne de', 0), ['Une ligne', 'Une', '']],
    ['spaces typed in a row stay with the word after them', 'a', lettres('a', '  b c', 0), ['a  b', 'a']],
    ['a pause ends a burst', '', [...lettres('', 'ab', 0), ['abc', 'frappe', 5000]], ['ab', '']],
    ['deleting after typing is a step of its own', '', [...lettres('', 'abc', 0), ['ab', 'effacement', 400], ['a', 'effacement', 500]], ['abc', '']],
    ['a formatting command or a tick never joins', 'x', [['<b>x</b>', 'autre', 0], ['<b>x</b>y', 'frappe', 50], ['<i>…</i>', 'autre', 60], ['<i>…</i>!', 'autre', 70]], ['<i>…</i>', '<b>x</b>y', '<b>x</b>', 'x']],
    ['typing after the caret moved starts a step', 'abc', [['abcd', 'frappe', 0], ['Xabcd', 'frappe', 50, { contigu: false }]], ['abcd', 'abc']],
    ['the first change never joins the state the field was opened with', 'début', [['début!', 'frappe', 0]], ['début']],
  ])('%s', (_nom, depart, pas, attendus) => {
    expect(toutAnnuler(historique(depart, pas))).toEqual(attendus);
  });

  test('a change that leaves the content as it was is no step, but keeps the caret', () => {
    const h = historique('abc', []);
    expect(h.noter({ contenu: 'abc', curseur: 1 }, { genre: 'autre', instant: 0 })).toBe(false);
    expect(h.peutAnnuler).toBe(false);
    expect(h.actuel.curseur).toBe(1);
  });
});

describe('undo and redo', () => {
  test('go back to the opening text and forward again, with the caret of each state', () => {
    const h = historique('T', [['T1', 'frappe', 0], ['T1 deux', 'frappe', 100]]);
    expect(h.annuler()).toEqual({ contenu: 'T1', curseur: 2 });
    expect(h.annuler()).toEqual({ contenu: 'T', curseur: 1 });
    expect(h.annuler()).toBeNull();
    expect(h.retablir()?.contenu).toBe('T1');
    expect(h.retablir()?.contenu).toBe('T1 deux');
    expect(h.retablir()).toBeNull();
  });

  test('a change after undoing drops what could be redone, and never joins the undone step', () => {
    const h = historique('', lettres('', 'abc', 0));
    h.annuler();
    expect(h.noter({ contenu: 'z', curseur: 1 }, { genre: 'frappe', texte: 'z', instant: 350 })).toBe(true);
    expect(h.peutRetablir).toBe(false);
    h.noter({ contenu: 'zz', curseur: 2 }, { genre: 'frappe', texte: 'z', instant: 400 });
    expect(toutAnnuler(h)).toEqual(['']);
  });

  test('typing right after an undo starts a new step', () => {
    const h = historique('', [['a', 'frappe', 0], ['a b', 'frappe', 100]]);
    expect(h.annuler()?.contenu).toBe('a');
    h.noter({ contenu: 'ac', curseur: 2 }, { genre: 'frappe', texte: 'c', instant: 150 });
    expect(toutAnnuler(h)).toEqual(['a', '']);
  });

  test('what the field tidied after an undo replaces the step without adding one', () => {
    const h = historique('<div>a</div>', [['<div>a</div>b', 'frappe', 0]]);
    h.annuler();
    h.remplacerActuel({ contenu: '<div>a<br></div>', curseur: 1 });
    expect(h.peutAnnuler).toBe(false);
    expect(h.retablir()?.contenu).toBe('<div>a</div>b');
    expect(h.annuler()?.contenu).toBe('<div>a<br></div>');
  });
});

describe('bounds', () => {
  test.each<[string, { etapes: number; caracteres: number; pauseMs: number }, number]>([
    ['by number of steps', { etapes: 3, caracteres: 1e9, pauseMs: 1000 }, 2],
    ['by characters over all steps', { etapes: 100, caracteres: 12, pauseMs: 1000 }, 2],
  ])('%s: the oldest steps go first', (_nom, limites, annulables) => {
    // Five separate steps: "a", "ab", …; each one-word step kept whole.
    const pas: Pas[] = ['a', 'ab', 'abc', 'abcd', 'abcde'].map((c, i) => [c, 'autre', i]);
    const h = historique('', pas, limites);
    const vus = toutAnnuler(h);
    expect(vus).toHaveLength(annulables);
    expect(vus[0]).toBe('abcd');
  });
});
