import { describe, expect, test } from 'vitest';
import {
  PagesListe,
  defilementPourMontrer,
  indexApresTouche,
  memeLigne,
  pagesDe,
  plageAffichee,
  type ReponsePage,
} from '../../ui/src/common/fenetre-liste';
import type { LigneListe } from '../../ui/src/common/types';

describe('rows around the viewport', () => {
  // Rows 80 px apart, an 800 px viewport, a margin of 10 rows.
  test.each([
    ['at the top', 0, 1000, { debut: 0, fin: 20 }],
    ['the list starts lower down', -300, 1000, { debut: 0, fin: 17 }],
    ['the list is below the viewport', -2000, 1000, { debut: 0, fin: 0 }],
    ['in the middle', 40_000, 1000, { debut: 490, fin: 520 }],
    ['half a row scrolled', 40_040, 1000, { debut: 490, fin: 521 }],
    ['at the bottom', 80_000 - 800, 1000, { debut: 980, fin: 1000 }],
    ['past the end', 90_000, 1000, { debut: 1000, fin: 1000 }],
    ['a short tab', 0, 3, { debut: 0, fin: 3 }],
    ['no rows', 0, 0, { debut: 0, fin: 0 }],
  ])('%s', (_cas, haut, total, attendu) => {
    expect(plageAffichee(haut, 800, 80, total, 10)).toEqual(attendu);
  });

  test.each([
    [{ debut: 0, fin: 20 }, [0]],
    [{ debut: 90, fin: 110 }, [0, 1]],
    [{ debut: 100, fin: 200 }, [1]],
    [{ debut: 199, fin: 401 }, [1, 2, 3, 4]],
    [{ debut: 5, fin: 5 }, []],
  ])('rows %j lie in pages %j of 100', (plage, pages) => {
    expect(pagesDe(plage, 100)).toEqual(pages);
  });
});

describe('keys and scrolling', () => {
  test.each([
    ['ArrowDown', 5, 6],
    ['ArrowUp', 5, 4],
    ['ArrowUp', 0, 0],
    ['ArrowDown', 99, 99],
    ['PageDown', 5, 15],
    ['PageDown', 95, 99],
    ['PageUp', 5, 0],
    ['Home', 50, 0],
    ['End', 3, 99],
    ['Enter', 5, null],
    ['a', 5, null],
  ])('%s from row %i of 100 (10 a screen) goes to %s', (touche, de, vers) => {
    expect(indexApresTouche(touche, de, 100, 10)).toBe(vers);
  });

  test('an empty list does not move, and a page key always moves', () => {
    expect(indexApresTouche('End', 0, 0, 10)).toBeNull();
    expect(indexApresTouche('PageDown', 0, 10, 0)).toBe(1);
  });

  // Rows 72 px high, 80 px apart; the usable viewport shows list pixels 1000 … 1800.
  test.each([
    ['in view', 15, null],
    ['above', 10, 800],
    ['partly above', 12, 960],
    ['partly below', 22, 1832 - 800],
    ['far below', 500, 40_072 - 800],
  ])('a row %s', (_cas, index, attendu) => {
    expect(defilementPourMontrer(index, 80, 72, 1000, 800)).toBe(attendu);
  });
});

describe('same row', () => {
  const a: LigneListe = { id: 'n1', titre: 'Visite', statut: 'a_traiter', dossier: null, cree_le: 'c', modifie_le: 'm', vignette: null, photo: false };
  test.each<[string, Partial<LigneListe>, boolean]>([
    ['a copy', {}, true],
    ['photo absent rather than false', { photo: undefined }, true],
    ['another title', { titre: 'Relevé' }, false],
    ['another status', { statut: 'traite' }, false],
    ['another folder', { dossier: 'd1' }, false],
    ['another date', { modifie_le: 'm2' }, false],
    ['a thumbnail', { vignette: 'fieldleaf://app/f/x' }, false],
    ['another note', { id: 'n2' }, false],
  ])('%s', (_cas, changement, pareil) => {
    expect(memeLigne(a, { ...a, ...changement })).toBe(pareil);
  });
});

/** A core whose answers wait until the test releases them. */
function faux(total = 1000) {
  const lectures: Array<{ debut: number; nombre: number; rendre: (r?: Partial<ReponsePage<string>>) => Promise<void>; echouer: () => Promise<void> }> = [];
  let etiquette = 'v0';
  let nb = total;
  const lire = (debut: number, nombre: number) =>
    new Promise<ReponsePage<string>>((resoudre, rejeter) => {
      // The answer reflects the data at the time of the call.
      const t = etiquette;
      const n = nb;
      lectures.push({
        debut,
        nombre,
        rendre: async (r) => {
          resoudre({ notes: Array.from({ length: Math.max(0, Math.min(nombre, n - debut)) }, (_, k) => `${t}:${debut + k}`), nbLignes: n, ...r });
          await Promise.resolve();
          await Promise.resolve();
        },
        echouer: async () => {
          rejeter(new Error('stockage'));
          await Promise.resolve();
          await Promise.resolve();
        },
      });
    });
  const recus: ReponsePage<string>[] = [];
  const erreurs: unknown[] = [];
  const pages = new PagesListe<string>(lire, (r) => recus.push(r), { taille: 100, capacite: 3, parallele: 2 }, (e) => erreurs.push(e));
  const rendues = new Set<number>();
  /** Answers every call, those made meanwhile included. */
  const repondreTout = async () => {
    for (let i = 0; i < lectures.length; i++) {
      if (rendues.has(i)) continue;
      rendues.add(i);
      await lectures[i].rendre();
    }
  };
  return {
    pages,
    lectures,
    repondreTout,
    recus,
    erreurs,
    debuts: () => lectures.map((l) => l.debut),
    changer: (e: string, n = nb) => ((etiquette = e), (nb = n)),
    lignes: (de: number, a: number) => Array.from({ length: a - de }, (_, k) => pages.ligne(de + k)),
  };
}

describe('pages of rows', () => {
  test('the pages of the rows shown are asked for once each, the middle first, two at a time', async () => {
    const f = faux();
    f.pages.voir({ debut: 150, fin: 420 });
    expect(f.debuts()).toEqual([200, 300]);
    f.pages.voir({ debut: 150, fin: 420 });
    expect(f.debuts()).toEqual([200, 300]);
    await f.lectures[0].rendre();
    expect(f.debuts()).toEqual([200, 300, 100]);
    expect(f.pages.total).toBe(1000);
    expect(f.pages.ligne(250)).toBe('v0:250');
    expect(f.pages.ligne(150)).toBeUndefined();
    await f.lectures[1].rendre();
    await f.lectures[2].rendre();
    expect(f.debuts()).toEqual([200, 300, 100, 400]);
    await f.lectures[3].rendre();
    expect(f.lignes(150, 420).every(Boolean)).toBe(true);
    expect(f.recus).toHaveLength(4);
  });

  test('pages scrolled past before their turn are never asked for', async () => {
    const f = faux();
    f.pages.voir({ debut: 0, fin: 300 });
    f.pages.voir({ debut: 700, fin: 800 });
    expect(f.debuts()).toEqual([100, 0]);
    await f.lectures[0].rendre();
    await f.lectures[1].rendre();
    expect(f.debuts()).toEqual([100, 0, 700]);
  });

  test('a new query drops the answers still due and forgets the pages; the count stays until its first answer', async () => {
    const f = faux();
    f.pages.voir({ debut: 0, fin: 20 });
    await f.lectures[0].rendre();
    f.pages.voir({ debut: 0, fin: 120 });
    expect(f.debuts()).toEqual([0, 100]);
    f.changer('recherche', 30);
    f.pages.nouvelleRequete();
    expect(f.pages.ligne(0)).toBeUndefined();
    expect(f.pages.total).toBe(1000);
    expect(f.debuts()).toEqual([0, 100]);
    // The rows to show are asked for the new query; the late answer of the old one counts for nothing.
    f.pages.voir({ debut: 0, fin: 20 });
    expect(f.debuts()).toEqual([0, 100, 0]);
    await f.lectures[1].rendre();
    expect(f.pages.ligne(100)).toBeUndefined();
    expect(f.recus).toHaveLength(1);
    await f.lectures[2].rendre();
    expect(f.pages.total).toBe(30);
    expect(f.pages.ligne(0)).toBe('recherche:0');
    expect(f.pages.ligne(30)).toBeUndefined();
  });

  test('a refresh keeps the rows until their new answers and asks each page shown once more, however many changes came', async () => {
    const f = faux();
    f.pages.voir({ debut: 0, fin: 150 });
    await f.lectures[0].rendre();
    await f.lectures[1].rendre();
    f.changer('v1');
    for (let i = 0; i < 5; i++) f.pages.rafraichir();
    expect(f.debuts()).toEqual([0, 100, 0, 100]);
    expect(f.pages.ligne(5)).toBe('v0:5');
    f.changer('v2');
    f.pages.rafraichir();
    // Answers asked for before the last change still show, then their page is asked again.
    await f.lectures[2].rendre();
    expect(f.pages.ligne(5)).toBe('v1:5');
    expect(f.debuts()).toEqual([0, 100, 0, 100, 0]);
    await f.lectures[3].rendre();
    await f.lectures[4].rendre();
    await f.lectures[5].rendre();
    expect(f.lignes(0, 150).every((l) => l?.startsWith('v2:'))).toBe(true);
    expect(f.lectures).toHaveLength(6);
  });

  test('a page not shown at a refresh is asked for again when shown, its old rows readable meanwhile', async () => {
    const f = faux();
    f.pages.voir({ debut: 0, fin: 50 });
    await f.lectures[0].rendre();
    f.pages.voir({ debut: 300, fin: 350 });
    await f.lectures[1].rendre();
    f.changer('v1');
    f.pages.rafraichir();
    expect(f.debuts()).toEqual([0, 300, 300]);
    f.pages.voir({ debut: 0, fin: 50 });
    expect(f.pages.ligne(0)).toBe('v0:0');
    expect(f.debuts()).toEqual([0, 300, 300, 0]);
  });

  test('an older answer that comes after a newer one does not replace it', async () => {
    const f = faux();
    f.pages.voir({ debut: 0, fin: 50 });
    f.pages.rafraichir();
    f.pages.poser(0, { notes: ['nouveau'], nbLignes: 1000 });
    await f.lectures[0].rendre({ notes: ['ancien'] });
    expect(f.pages.ligne(0)).toBe('nouveau');
    expect(f.lectures).toHaveLength(1);
  });

  test('a shorter list drops the pages past its end but keeps the first, even empty, without asking it again', async () => {
    const f = faux();
    f.pages.voir({ debut: 0, fin: 250 });
    await f.repondreTout();
    expect(f.debuts().sort()).toEqual([0, 100, 200]);
    f.changer('v1', 0);
    f.pages.rafraichir();
    await f.lectures[3].rendre();
    // As the list does once it knows the new count.
    f.pages.voir({ debut: 0, fin: 1 });
    await f.repondreTout();
    const avant = f.lectures.length;
    f.pages.voir({ debut: 0, fin: 1 });
    expect(f.pages.total).toBe(0);
    expect(f.lectures).toHaveLength(avant);
    // Rows again: the pages dropped are asked for anew.
    f.changer('v2', 250);
    f.pages.rafraichir();
    await f.repondreTout();
    f.pages.voir({ debut: 0, fin: 250 });
    expect(f.lectures.slice(avant + 1).map((l) => l.debut)).toEqual([100, 200]);
  });

  test('beyond the capacity the least recently shown pages go, never those shown', async () => {
    const f = faux();
    for (const debut of [0, 100, 200, 300, 400]) {
      f.pages.voir({ debut, fin: debut + 10 });
      await f.lectures.at(-1)!.rendre();
    }
    f.pages.voir({ debut: 0, fin: 10 });
    expect(f.pages.ligne(0)).toBeUndefined();
    expect(f.lignes(100, 101)).toEqual([undefined]);
    expect([200, 300, 400].map((i) => f.pages.ligne(i))).toEqual(['v0:200', 'v0:300', 'v0:400']);
    expect(f.pages.trouver((l) => l === 'v0:300')).toBe('v0:300');
  });

  test('a failed page is reported and asked again the next time the rows are shown, not in a loop', async () => {
    const f = faux();
    f.pages.voir({ debut: 0, fin: 50 });
    await f.lectures[0].echouer();
    expect(f.erreurs).toHaveLength(1);
    expect(f.lectures).toHaveLength(1);
    f.pages.voir({ debut: 0, fin: 50 });
    expect(f.lectures).toHaveLength(2);
    await f.lectures[1].rendre();
    expect(f.pages.ligne(0)).toBe('v0:0');
  });

  test('once stopped, nothing is asked and late answers are dropped', async () => {
    const f = faux();
    f.pages.voir({ debut: 0, fin: 50 });
    f.pages.arreter();
    await f.lectures[0].rendre();
    f.pages.voir({ debut: 0, fin: 50 });
    f.pages.rafraichir();
    expect(f.lectures).toHaveLength(1);
    expect(f.recus).toHaveLength(0);
  });
});
