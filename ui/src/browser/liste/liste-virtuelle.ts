// The rows of the note list as a virtual list: the page holds only the rows
// near the viewport (those in view and a screen above and below), placed in a
// block as tall as the whole tab, so that the scrollbar covers the tab. Rows
// come by pages from the core (common/fenetre-liste.ts); a row whose page is
// not in yet shows as an empty placeholder of the same size.

import { h } from '../dom';
import { defilementPourMontrer, indexApresTouche, memeLigne, PagesListe, plageAffichee, type OptionsPages } from '../../common/fenetre-liste';
import type { LigneListe, ResultatListe } from '../../common/types';

/** A row's height, and the distance from one row to the next (8 px apart): as in 20-liste.css. */
export const HAUTEUR_LIGNE = 72;
export const PAS_LIGNE = 80;

export interface OptionsListeVirtuelle {
  /** Asks the core for rows `debut` … `debut + nombre − 1` of the current query. */
  lire: (debut: number, nombre: number) => Promise<ResultatListe>;
  /** The element of one row. */
  fabriquer: (ligne: LigneListe) => HTMLElement;
  /** What the list shows when the tab has no row. */
  vide: () => Node;
  /** Told of every answer taken (counts, folders), before the rows are redrawn. */
  recu: (resultat: ResultatListe) => void;
  /** Height at the top of the viewport covered by the sticky header. */
  couvert?: () => number;
  pages?: OptionsPages;
}

export interface ListeVirtuelle {
  element: HTMLElement;
  /** The row with this id among the pages in. */
  ligne(id: string): LigneListe | undefined;
  /** Takes the first window, read before the list was built. */
  poser(resultat: ResultatListe): void;
  /** Draws the rows for the current scroll position (once the element is in the page). */
  afficher(): void;
  /** The query changed (search): its first rows replace the rows shown once they come. */
  nouvelleRequete(): void;
  /** The data changed: the rows shown are asked for again and stay until their answers come. */
  rafraichir(): void;
  /** Shown again as it was (Back): drawn, refreshed, and the focused row focused again. */
  reprendre(): void;
  liberer(): void;
}

export function listeVirtuelle(o: OptionsListeVirtuelle): ListeVirtuelle {
  // The list role only over rows: the empty message is no list item.
  const element = h('div', { class: 'list virtuelle' });
  // The elements in the page by row index, and the row each one shows (null: a placeholder).
  let rangees = new Map<number, HTMLElement>();
  const montre = new WeakMap<HTMLElement, LigneListe | null>();
  let videMontre = false;
  let taille = -1;
  // The row that last had the focus, focused again after Back.
  let actif: number | null = null;

  const pages = new PagesListe<LigneListe, ResultatListe>(
    o.lire,
    (r) => {
      o.recu(r);
      afficher(true);
    },
    o.pages,
    (e) => console.error(e),
  );

  const placer = (el: HTMLElement, i: number, ligne: LigneListe | null): HTMLElement => {
    el.dataset.index = String(i);
    el.style.top = `${i * PAS_LIGNE}px`;
    el.setAttribute('role', 'listitem');
    el.setAttribute('aria-posinset', String(i + 1));
    el.setAttribute('aria-setsize', String(pages.total));
    montre.set(el, ligne);
    return el;
  };
  // Focusable, so that a key moving onto a row not in yet keeps the focus in the list.
  const attente = (i: number) => placer(h('div', { class: 'ligne-attente', tabindex: '-1', 'aria-busy': 'true' }), i, null);
  const focaliser = (el: HTMLElement | undefined) => (el?.querySelector<HTMLElement>('.card') ?? el)?.focus({ preventScroll: true });
  const couvert = () => Math.max(0, o.couvert?.() ?? 0);

  /** Draws the rows around the viewport; `recu` redraws the empty message too. */
  function afficher(recu = false): void {
    // A list kept under another screen waits to be shown again.
    if (!element.isConnected) return;
    const total = pages.total;
    if (total === 0) {
      if (!videMontre || recu) {
        element.style.height = '';
        element.classList.add('vide');
        element.removeAttribute('role');
        taille = -1;
        element.replaceChildren(o.vide());
        rangees = new Map();
        videMontre = true;
      }
      // The first page still counts as shown: a refresh asks it whether rows came.
      pages.voir({ debut: 0, fin: 1 });
      return;
    }
    if (videMontre) {
      element.replaceChildren();
      element.classList.remove('vide');
      videMontre = false;
    }
    element.setAttribute('role', 'list');
    if (taille !== total) {
      taille = total;
      element.style.height = `${total * PAS_LIGNE - (PAS_LIGNE - HAUTEUR_LIGNE)}px`;
      for (const el of rangees.values()) el.setAttribute('aria-setsize', String(total));
    }
    const hauteurVue = window.innerHeight;
    const plage = plageAffichee(-element.getBoundingClientRect().top, hauteurVue, PAS_LIGNE, total, Math.ceil(hauteurVue / PAS_LIGNE));
    pages.voir(plage);

    const focus = document.activeElement;
    const ouFocus = focus instanceof HTMLElement && element.contains(focus) ? Number(focus.closest<HTMLElement>('[data-index]')?.dataset.index) : NaN;
    const voulus = new Map<number, HTMLElement>();
    let refocaliser: HTMLElement | undefined;
    for (let i = plage.debut; i < plage.fin; i++) {
      const ligne = pages.ligne(i) ?? null;
      const avant = rangees.get(i);
      const deja = avant ? montre.get(avant) : undefined;
      // An unchanged row keeps its element (its focus, its open swipe).
      if (avant && (ligne === null ? deja === null : !!deja && memeLigne(deja, ligne))) {
        voulus.set(i, avant);
        continue;
      }
      const el = ligne ? placer(o.fabriquer(ligne), i, ligne) : attente(i);
      if (i === ouFocus) refocaliser = el;
      voulus.set(i, el);
    }
    // The focused row stays wherever the list is scrolled, so that the keys keep working.
    if (!refocaliser && ouFocus < total && !voulus.has(ouFocus)) {
      const el = rangees.get(ouFocus);
      if (el) voulus.set(ouFocus, el);
    }

    // The focused row went away at the end of the tab (marked done, deleted): the new last row takes the focus.
    if (ouFocus >= total && voulus.has(total - 1)) refocaliser = voulus.get(total - 1);

    for (const [i, el] of rangees) if (voulus.get(i) !== el) el.remove();
    // In index order, so that Tab follows the rows; kept elements never move.
    let suivant = element.firstChild;
    for (const i of [...voulus.keys()].sort((a, b) => a - b)) {
      const el = voulus.get(i)!;
      if (el === suivant) suivant = el.nextSibling;
      else element.insertBefore(el, suivant);
    }
    rangees = voulus;
    if (refocaliser) focaliser(refocaliser);
  }

  const allerA = (j: number) => {
    const haut = couvert() - element.getBoundingClientRect().top;
    const cible = defilementPourMontrer(j, PAS_LIGNE, HAUTEUR_LIGNE, haut, window.innerHeight - couvert());
    if (cible !== null) window.scrollBy(0, cible - haut);
    afficher();
    focaliser(rangees.get(j));
  };

  element.addEventListener('keydown', (e) => {
    if (e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return;
    const de = (e.target as Element | null)?.closest<HTMLElement>('[data-index]');
    if (!de || !element.contains(de)) return;
    const parEcran = Math.floor((window.innerHeight - couvert()) / PAS_LIGNE) - 1;
    const vers = indexApresTouche(e.key, Number(de.dataset.index), pages.total, parEcran);
    if (vers === null) return;
    e.preventDefault();
    allerA(vers);
  });
  element.addEventListener('focusin', (e) => {
    const de = (e.target as Element | null)?.closest<HTMLElement>('[data-index]');
    if (de) actif = Number(de.dataset.index);
  });

  let rafraichissement: ReturnType<typeof setTimeout> | undefined;
  const surDefilement = () => afficher();
  window.addEventListener('scroll', surDefilement, { passive: true });
  window.addEventListener('resize', surDefilement);

  return {
    element,
    ligne: (id) => pages.trouver((l) => l.id === id),
    poser: (r) => pages.poser(0, r),
    afficher: () => afficher(),
    nouvelleRequete: () => {
      // The first window of the new result: scrolled back to the list's top when past it.
      if (element.isConnected && element.getBoundingClientRect().top < couvert()) window.scrollTo(0, 0);
      pages.nouvelleRequete();
      // The rows shown stay until the answer; only the pages are asked for here.
      // The new count is not known yet: at least the first page is asked for.
      const hauteurVue = window.innerHeight;
      const total = Math.max(1, pages.total);
      pages.voir(plageAffichee(-element.getBoundingClientRect().top, hauteurVue, PAS_LIGNE, total, Math.ceil(hauteurVue / PAS_LIGNE)));
    },
    rafraichir: () => {
      // A burst of changes (a phone syncing) gives one refresh.
      if (rafraichissement === undefined) {
        rafraichissement = setTimeout(() => {
          rafraichissement = undefined;
          pages.rafraichir();
        });
      }
    },
    reprendre: () => {
      afficher();
      pages.rafraichir();
      if (actif !== null) focaliser(rangees.get(actif));
    },
    liberer: () => {
      clearTimeout(rafraichissement);
      pages.arreter();
      window.removeEventListener('scroll', surDefilement);
      window.removeEventListener('resize', surDefilement);
    },
  };
}
