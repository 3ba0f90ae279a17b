// Moving cards and groups by their handle (pointer drag with live reordering
// and autoscroll, or Arrow Up/Down on a focused handle), and the parts of a
// merged card by a long press.

import { commencerGlisse, type Glisse } from './glisse';

export const APPUI_LONG_MS = 450;
export const TOLERANCE_APPUI_PX = 8;
const CLICS_AVALES_MS = 400;

export interface OptionsDeplacements {
  page: HTMLElement;
  blocks: HTMLElement;
  bande(): { haut: number; bas: number };
  /** Flush, `placer`, reload; resolves once the page shows the result. */
  placer(id: string, index: number): Promise<void>;
  /** Flush, forget the viewer's choices, `deplacerPartie`, reload. */
  deplacerPartie(carteId: string, de: number, vers: number): Promise<void>;
}

const SELECTEUR_ELEMENT = '.block, .group';
const estElement = (e: Element): boolean => e.matches(SELECTEUR_ELEMENT);
const idDe = (el: HTMLElement): string => el.dataset.id ?? el.dataset.group ?? '';

function oterFocus(): void {
  const actif = document.activeElement;
  if (actif instanceof HTMLElement) actif.blur();
}

function capturer(el: Element, pointeur: number): void {
  try {
    el.setPointerCapture(pointeur);
  } catch {
    // The pointer may already be gone; the drag still follows document events.
  }
}

export function activerDeplacements(o: OptionsDeplacements): () => void {
  let glisse: Glisse | null = null;
  let appui: { partie: HTMLElement; pointeur: number; x: number; y: number; dernierY: number; minuterie: ReturnType<typeof setTimeout>; tactile: boolean } | null = null;
  let avalerJusqua = 0;
  const arrets: Array<() => void> = [];
  const ecoute = (cible: EventTarget, type: string, f: (e: any) => void, options?: AddEventListenerOptions): void => {
    cible.addEventListener(type, f, options);
    arrets.push(() => cible.removeEventListener(type, f, options));
  };

  const annulerAppui = (): void => {
    if (!appui) return;
    clearTimeout(appui.minuterie);
    appui = null;
  };

  ecoute(o.blocks, 'pointerdown', (e: PointerEvent) => {
    const cible = e.target as Element;
    if (glisse || appui) return;
    if (e.pointerType === 'mouse' && e.button !== 0) return;
    const poignee = cible.closest<HTMLElement>('.handle');
    if (poignee && o.blocks.contains(poignee)) {
      const el = poignee.closest<HTMLElement>(SELECTEUR_ELEMENT);
      if (!el || !el.parentElement) return;
      e.preventDefault();
      oterFocus();
      capturer(poignee, e.pointerId);
      const id = idDe(el);
      glisse = commencerGlisse({
        element: el,
        conteneur: el.parentElement,
        estFrere: estElement,
        pointeur: e.pointerId,
        y: e.clientY,
        page: o.page,
        bande: o.bande,
        fin: (debut, fin) => {
          glisse = null;
          if (fin !== debut && fin >= 0) void o.placer(id, fin);
        },
      });
      return;
    }
    const partie = cible.closest<HTMLElement>('[data-move]');
    if (!partie || !o.blocks.contains(partie)) return;
    e.preventDefault();
    appui = {
      partie,
      pointeur: e.pointerId,
      x: e.clientX,
      y: e.clientY,
      dernierY: e.clientY,
      tactile: e.pointerType === 'touch',
      minuterie: setTimeout(() => demarrerPartie(), APPUI_LONG_MS),
    };
  });

  const demarrerPartie = (): void => {
    const a = appui;
    appui = null;
    if (!a || !a.partie.isConnected || !a.partie.parentElement) return;
    const carte = a.partie.closest<HTMLElement>('.block');
    const carteId = carte?.dataset.id;
    if (!carteId) return;
    oterFocus();
    capturer(a.partie, a.pointeur);
    navigator.vibrate?.(30);
    glisse = commencerGlisse({
      element: a.partie,
      conteneur: a.partie.parentElement,
      estFrere: (el) => el.hasAttribute('data-move'),
      pointeur: a.pointeur,
      y: a.dernierY,
      page: o.page,
      bande: o.bande,
      tactile: a.tactile,
      fin: (debut, fin) => {
        glisse = null;
        // The release must not open the photo.
        avalerJusqua = performance.now() + CLICS_AVALES_MS;
        if (fin !== debut && fin >= 0) void o.deplacerPartie(carteId, debut, fin);
      },
    });
  };

  ecoute(document, 'pointermove', (e: PointerEvent) => {
    if (!appui || e.pointerId !== appui.pointeur) return;
    appui.dernierY = e.clientY;
    if (Math.hypot(e.clientX - appui.x, e.clientY - appui.y) > TOLERANCE_APPUI_PX) annulerAppui();
  });
  const relache = (e: PointerEvent): void => {
    if (appui && e.pointerId === appui.pointeur) annulerAppui();
  };
  ecoute(document, 'pointerup', relache);
  ecoute(document, 'pointercancel', relache);

  ecoute(o.blocks, 'click', (e: MouseEvent) => {
    if (performance.now() < avalerJusqua && (e.target as Element).closest('[data-move]')) {
      e.preventDefault();
      e.stopPropagation();
    }
  }, { capture: true });
  const sansMenu = (e: Event): void => {
    if ((e.target as Element).closest?.('[data-move], .vignette')) e.preventDefault();
  };
  ecoute(o.blocks, 'contextmenu', sansMenu);
  ecoute(o.blocks, 'dragstart', sansMenu);

  ecoute(o.blocks, 'keydown', (e: KeyboardEvent) => {
    if (e.key !== 'ArrowUp' && e.key !== 'ArrowDown') return;
    const poignee = (e.target as Element).closest<HTMLElement>('.handle');
    if (!poignee || glisse) return;
    const el = poignee.closest<HTMLElement>(SELECTEUR_ELEMENT);
    if (!el || !el.parentElement) return;
    e.preventDefault();
    const freres = Array.from(el.parentElement.children).filter(estElement);
    const index = freres.indexOf(el) + (e.key === 'ArrowUp' ? -1 : 1);
    if (index < 0) return;
    const id = idDe(el);
    void o.placer(id, index).then(() => {
      const nouveau = o.blocks.querySelector<HTMLElement>(
        `[data-id="${CSS.escape(id)}"] > .rail .handle, [data-group="${CSS.escape(id)}"] > .group-head .handle`,
      );
      nouveau?.focus();
    });
  });

  return () => {
    annulerAppui();
    glisse?.arreter();
    glisse = null;
    for (const arret of arrets.splice(0)) arret();
  };
}
