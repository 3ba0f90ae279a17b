// Dragging a card, a group or a part among its siblings: the node follows the
// pointer and takes its place live; the window scrolls while the pointer is
// near the top area or the bottom bar. The caller learns the start and final
// index when the pointer is released.

import { indexCible, pasDefilement, type Frere } from '../../common/glisser-index';

export interface OptionsGlisse {
  element: HTMLElement;
  conteneur: HTMLElement;
  /** Which children of the container count as siblings. */
  estFrere(e: Element): boolean;
  pointeur: number;
  y: number;
  page: HTMLElement;
  /** The band where no autoscroll happens: bottom of the top area, top of the bottom bar. */
  bande(): { haut: number; bas: number };
  /** For a part drag on a touch screen: touch moves drive the drag and a touch cancel does not end it. */
  tactile?: boolean;
  fin(debut: number, fin: number): void;
}

export interface Glisse {
  arreter(): void;
}

function freresDe(o: OptionsGlisse): HTMLElement[] {
  return Array.from(o.conteneur.children).filter((e): e is HTMLElement => o.estFrere(e));
}

function ecartLignes(conteneur: HTMLElement): number {
  const s = getComputedStyle(conteneur);
  const ecart = parseFloat(s.rowGap || s.gap || '0');
  return Number.isFinite(ecart) ? ecart : 0;
}

export function commencerGlisse(o: OptionsGlisse): Glisse {
  const el = o.element;
  const rect = el.getBoundingClientRect();
  const prise = o.y - rect.top;
  const debut = freresDe(o).indexOf(el);
  let y = o.y;
  let decalage = 0;
  let boucle = 0;
  let fini = false;

  el.classList.add('lifted');
  o.page.classList.add('dragging-block');

  const hautNaturel = (): number => el.getBoundingClientRect().top - decalage;

  const reordonner = (): void => {
    const voulu = y - prise;
    const freres = freresDe(o);
    const moi = freres.indexOf(el);
    const autres: Frere[] = [];
    const noeuds: HTMLElement[] = [];
    freres.forEach((f, i) => {
      if (f === el) return;
      const r = f.getBoundingClientRect();
      autres.push({ haut: r.top, hauteur: r.height, apres: i > moi });
      noeuds.push(f);
    });
    const retrait = el.getBoundingClientRect().height + ecartLignes(o.conteneur);
    const cible = indexCible(voulu, autres, retrait);
    if (cible !== moi) {
      // Before the sibling that will follow it, or after the last one.
      const suivant = noeuds[cible] ?? null;
      if (suivant) o.conteneur.insertBefore(el, suivant);
      else o.conteneur.insertBefore(el, noeuds[noeuds.length - 1].nextSibling);
    }
    decalage = voulu - hautNaturel();
    el.style.transform = `translateY(${decalage}px)`;
  };

  const defiler = (): void => {
    const { haut, bas } = o.bande();
    const pas = pasDefilement(y, haut, bas);
    if (pas !== 0) {
      const avant = window.scrollY;
      window.scrollBy(0, pas);
      if (window.scrollY !== avant) reordonner();
    }
    boucle = requestAnimationFrame(defiler);
  };

  const bouger = (e: PointerEvent): void => {
    if (e.pointerId !== o.pointeur) return;
    y = e.clientY;
    reordonner();
  };
  const toucher = (e: TouchEvent): void => {
    // The page does not scroll under a part being dragged.
    e.preventDefault();
    const t = e.touches[0];
    if (!t) return;
    y = t.clientY;
    reordonner();
  };
  const lacher = (e: PointerEvent): void => {
    if (e.pointerId !== o.pointeur) return;
    if (e.type === 'pointercancel' && o.tactile && e.pointerType === 'touch') return;
    terminer(true);
  };
  const finTouche = (): void => terminer(true);

  const arretsEcoute = (): void => {
    document.removeEventListener('pointermove', bouger);
    document.removeEventListener('pointerup', lacher);
    document.removeEventListener('pointercancel', lacher);
    document.removeEventListener('touchmove', toucher);
    document.removeEventListener('touchend', finTouche);
    document.removeEventListener('touchcancel', finTouche);
  };

  const terminer = (rapporter: boolean): void => {
    if (fini) return;
    fini = true;
    cancelAnimationFrame(boucle);
    arretsEcoute();
    el.classList.remove('lifted');
    el.style.transform = '';
    o.page.classList.remove('dragging-block');
    const final = freresDe(o).indexOf(el);
    if (rapporter) o.fin(debut, final);
  };

  document.addEventListener('pointermove', bouger);
  document.addEventListener('pointerup', lacher);
  document.addEventListener('pointercancel', lacher);
  if (o.tactile) {
    document.addEventListener('touchmove', toucher, { passive: false });
    document.addEventListener('touchend', finTouche);
    document.addEventListener('touchcancel', finTouche);
  }
  boucle = requestAnimationFrame(defiler);

  return { arreter: () => terminer(false) };
}
