// The virtual note list without the DOM: which rows to hold around the
// viewport, where a key moves, and the cache of pages of the core's `liste`
// answers (fixed-size pages, a few kept, each asked for once, answers of an
// older query dropped).

import type { LigneListe } from './types';

/** Rows `debut` … `fin` − 1. */
export interface Plage {
  debut: number;
  fin: number;
}

const borner = (x: number, min: number, max: number) => Math.min(max, Math.max(min, x));

/**
 * The rows to have in the page: those in view plus `marge` rows on each side.
 * `haut` is the viewport's top measured from the list's top (negative while
 * the list starts lower down), `pas` the distance from one row to the next.
 */
export function plageAffichee(haut: number, hauteurVue: number, pas: number, total: number, marge: number): Plage {
  if (total <= 0 || pas <= 0) return { debut: 0, fin: 0 };
  const premier = Math.floor(haut / pas);
  const apres = Math.ceil((haut + hauteurVue) / pas);
  const debut = borner(premier - marge, 0, total);
  return { debut, fin: borner(apres + marge, debut, total) };
}

/** The pages of `taille` rows that hold the rows of `plage`, in order. */
export function pagesDe(plage: Plage, taille: number): number[] {
  if (plage.fin <= plage.debut) return [];
  const pages: number[] = [];
  for (let p = Math.floor(plage.debut / taille); p <= Math.floor((plage.fin - 1) / taille); p++) pages.push(p);
  return pages;
}

/**
 * The row a key moves to from row `index` (of `total`), or null when the key
 * does not move through the list. `parEcran` is how many rows a page key skips.
 */
export function indexApresTouche(touche: string, index: number, total: number, parEcran: number): number | null {
  if (total <= 0) return null;
  const saut = Math.max(1, parEcran);
  const vers: Record<string, number> = {
    ArrowDown: index + 1,
    ArrowUp: index - 1,
    PageDown: index + saut,
    PageUp: index - saut,
    Home: 0,
    End: total - 1,
  };
  return touche in vers ? borner(vers[touche], 0, total - 1) : null;
}

/**
 * Where to scroll (the viewport's new top, in the list's coordinates) so that
 * row `index` is wholly in view, or null when it already is. `haut` and
 * `hauteurVue` describe the part of the viewport the list can use.
 */
export function defilementPourMontrer(index: number, pas: number, hauteurLigne: number, haut: number, hauteurVue: number): number | null {
  const dessus = index * pas;
  const dessous = dessus + hauteurLigne;
  if (dessus < haut) return dessus;
  if (dessous > haut + hauteurVue) return dessous - hauteurVue;
  return null;
}

/** Whether two rows show the same thing (a refresh keeps the element of an unchanged row). */
export function memeLigne(a: LigneListe, b: LigneListe): boolean {
  return (
    a.id === b.id &&
    a.titre === b.titre &&
    a.statut === b.statut &&
    a.dossier === b.dossier &&
    a.cree_le === b.cree_le &&
    a.modifie_le === b.modifie_le &&
    a.vignette === b.vignette &&
    !!a.photo === !!b.photo
  );
}

/** What the cache needs of an answer: the window's rows and the rows of the tab in all. */
export interface ReponsePage<L> {
  notes: L[];
  nbLignes: number;
}

export interface OptionsPages {
  /** Rows per page. */
  taille?: number;
  /** Pages kept, besides those of the rows shown. */
  capacite?: number;
  /** Pages asked for at once; the others wait, so that pages scrolled past are never asked for. */
  parallele?: number;
}

export const TAILLE_PAGE = 100;

interface Page<L> {
  lignes: L[];
  /** The refresh this answer was asked for. */
  version: number;
  usage: number;
}

/**
 * Pages of rows of one list. `lire(debut, nombre)` asks the core; `recu` is
 * told of every answer taken (the DOM part redraws and updates its counts).
 * A new query (search, …) forgets every page and drops the answers still on
 * their way; a refresh keeps the pages, shown until their new answers come.
 */
export class PagesListe<L, R extends ReponsePage<L> = ReponsePage<L>> {
  readonly taille: number;
  private readonly capacite: number;
  private readonly parallele: number;
  private pages = new Map<number, Page<L>>();
  /** Pages asked for and not answered yet (any refresh). */
  private enVol = new Set<number>();
  private enCours = 0;
  private voulue: Plage = { debut: 0, fin: 0 };
  private requete = 0;
  private version = 0;
  private horloge = 0;
  private arrete = false;
  /** Rows of the list in all, as last answered for the current query. */
  total = 0;

  constructor(
    private readonly lire: (debut: number, nombre: number) => Promise<R>,
    private readonly recu: (reponse: R) => void,
    { taille = TAILLE_PAGE, capacite = 8, parallele = 2 }: OptionsPages = {},
    private readonly erreur: (e: unknown) => void = () => undefined,
  ) {
    this.taille = taille;
    this.capacite = capacite;
    this.parallele = parallele;
  }

  /** Row `index` when its page is in, else undefined. */
  ligne(index: number): L | undefined {
    if (index < 0 || index >= this.total) return undefined;
    return this.pages.get(Math.floor(index / this.taille))?.lignes[index % this.taille];
  }

  /** The row that satisfies `test` among the pages in. */
  trouver(test: (ligne: L) => boolean): L | undefined {
    for (const page of this.pages.values()) {
      const l = page.lignes.find(test);
      if (l) return l;
    }
    return undefined;
  }

  /** Takes an answer already in hand for the current query (the first window, read before the list was built). */
  poser(debut: number, reponse: R): void {
    this.prendre(Math.floor(debut / this.taille), reponse, this.version);
  }

  /** The rows now shown: their pages are kept and asked for when missing or out of date. */
  voir(plage: Plage): void {
    this.voulue = plage;
    for (const p of pagesDe(plage, this.taille)) {
      const page = this.pages.get(p);
      if (page) page.usage = ++this.horloge;
    }
    this.pomper();
  }

  /** A new query: every page goes, and answers still on their way are dropped; `voir` then says which rows to ask for. */
  nouvelleRequete(): void {
    this.requete++;
    this.version = 0;
    this.pages.clear();
    this.enVol.clear();
    this.voulue = { debut: 0, fin: 0 };
  }

  /** The data changed: the pages shown are asked for again and kept until their answers come; the others when shown. */
  rafraichir(): void {
    this.version++;
    this.pomper();
  }

  /** No more requests; answers still due are dropped. */
  arreter(): void {
    this.arrete = true;
    this.requete++;
    this.pages.clear();
    this.enVol.clear();
  }

  /** Asks for the missing or out-of-date pages of the rows shown, nearest to their middle first. */
  private pomper(): void {
    if (this.arrete) return;
    const milieu = (this.voulue.debut + this.voulue.fin) / 2 / this.taille;
    const manquantes = pagesDe(this.voulue, this.taille)
      .filter((p) => !this.enVol.has(p) && (this.pages.get(p)?.version ?? -1) < this.version)
      .sort((a, b) => Math.abs(a + 0.5 - milieu) - Math.abs(b + 0.5 - milieu));
    for (const p of manquantes) {
      if (this.enCours >= this.parallele) return;
      void this.demander(p);
    }
  }

  private async demander(p: number): Promise<void> {
    const requete = this.requete;
    const version = this.version;
    this.enVol.add(p);
    this.enCours++;
    let reponse: R;
    try {
      reponse = await this.lire(p * this.taille, this.taille);
    } catch (e) {
      this.enCours--;
      if (requete === this.requete) {
        this.enVol.delete(p);
        this.erreur(e);
      }
      // Asked again when the rows are next shown, not in a loop here.
      return;
    }
    this.enCours--;
    if (requete !== this.requete) {
      this.pomper();
      return;
    }
    this.enVol.delete(p);
    this.prendre(p, reponse, version);
    this.pomper();
  }

  private prendre(p: number, reponse: R, version: number): void {
    const tenue = this.pages.get(p);
    if (tenue && tenue.version > version) return;
    this.total = reponse.nbLignes;
    this.pages.set(p, { lignes: reponse.notes, version, usage: ++this.horloge });
    this.evincer();
    this.recu(reponse);
  }

  /** Drops pages past the end, then the least recently shown beyond the capacity, never those shown. */
  private evincer(): void {
    const montrees = new Set(pagesDe(this.voulue, this.taille));
    // The first page stays even when empty: it is the one that says whether rows came.
    for (const p of this.pages.keys()) if (p > 0 && p * this.taille >= this.total) this.pages.delete(p);
    const autres = [...this.pages.entries()].filter(([p]) => !montrees.has(p)).sort((a, b) => a[1].usage - b[1].usage);
    let surplus = this.pages.size - Math.max(this.capacite, montrees.size);
    for (const [p] of autres) {
      if (surplus-- <= 0) break;
      this.pages.delete(p);
    }
  }
}
