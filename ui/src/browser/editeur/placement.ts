// Where the formatting bar stands. With a mouse it is fixed across the bottom,
// above the note screen's visible bottom bar, and the page keeps room under
// its last line. On a touch screen it sits above the on-screen keyboard while
// that is open, and the screen becomes a frame of the visible height.

const MARGE_CURSEUR = 12;
const MARGE_PAGE = 24;
const ECART_CLAVIER = 80;
const DUREE_STABLE_MS = 700;

export interface Placement {
  /** Recomputes the bar's place; called for a moment after anything that may move it. */
  placer(): void;
  /** After typing: keeps the caret's line clear of the bar. */
  suivreCurseur(): void;
  /** The bar hides until the editor is left, after the keyboard closed on touch screens. */
  masqueeApresClavier(): boolean;
  arreter(): void;
}

// A screen whose main pointer is not coarse (a mouse, or none reported, as
// under a virtual display) gets the mouse layout: only touch screens have an
// on-screen keyboard to follow.
function pointeurFin(): boolean {
  return typeof matchMedia !== 'function' || !matchMedia('(pointer: coarse)').matches;
}

function rectCurseur(): DOMRect | null {
  const sel = document.getSelection();
  if (!sel || sel.rangeCount === 0) return null;
  const range = sel.getRangeAt(0);
  const rect = range.getBoundingClientRect();
  if (rect && (rect.height > 0 || rect.width > 0)) return rect;
  // A collapsed caret in an empty line has no box: use its line instead.
  const noeud = sel.focusNode;
  const el = noeud && (noeud.nodeType === Node.ELEMENT_NODE ? (noeud as Element) : noeud.parentElement);
  return el ? el.getBoundingClientRect() : null;
}

function barreBasVisible(ecran: HTMLElement): HTMLElement | null {
  const barres = Array.from(ecran.querySelectorAll<HTMLElement>('.barre-bas'));
  for (let i = barres.length - 1; i >= 0; i--) {
    const r = barres[i].getBoundingClientRect();
    if (!barres[i].hidden && r.height > 0) return barres[i];
  }
  return null;
}

export function creerPlacement(ecran: HTMLElement, barre: HTMLElement, editeurActif: () => HTMLElement | null): Placement {
  const hautMax = new Map<number, number>();
  let clavierVu = false;
  let masquee = false;
  let ouvertDepuis = 0;
  let positionCarte: number | null = null;

  const clavierOuvert = (): boolean => {
    const vv = window.visualViewport;
    const largeur = window.innerWidth;
    const max = Math.max(hautMax.get(largeur) ?? 0, window.innerHeight);
    hautMax.set(largeur, max);
    if (vv && vv.height < window.innerHeight - ECART_CLAVIER) return true;
    return window.innerHeight < max - ECART_CLAVIER;
  };

  const finCadre = (): void => {
    ecran.classList.remove('cadre-clavier');
    ecran.style.height = '';
    document.body.classList.remove('clavier-ouvert');
  };

  const placerSouris = (): void => {
    finCadre();
    const bas = barreBasVisible(ecran);
    const dessous = bas ? Math.max(0, window.innerHeight - bas.getBoundingClientRect().top) : 0;
    barre.style.top = '';
    barre.style.bottom = `${dessous}px`;
    const haut = barre.getBoundingClientRect().top;
    document.body.style.paddingBottom = `${Math.max(0, window.innerHeight - haut) + MARGE_PAGE}px`;
  };

  const placerTactile = (): void => {
    const vv = window.visualViewport;
    const ouvert = clavierOuvert();
    if (ouvert) {
      if (!clavierVu) ouvertDepuis = performance.now();
      clavierVu = true;
      const hautVisible = vv ? vv.height : window.innerHeight;
      const decalage = vv ? vv.offsetTop : 0;
      document.body.classList.add('clavier-ouvert');
      ecran.classList.add('cadre-clavier');
      ecran.style.height = `${hautVisible}px`;
      barre.style.bottom = '';
      barre.style.top = `${decalage + hautVisible - barre.offsetHeight}px`;
      // For a moment after the keyboard opens, the edited card keeps its place.
      const ed = editeurActif();
      if (ed && performance.now() - ouvertDepuis < DUREE_STABLE_MS) {
        const haut = ed.getBoundingClientRect().top;
        if (positionCarte === null) positionCarte = haut;
        else if (Math.abs(haut - positionCarte) > 1) ecran.scrollTop += haut - positionCarte;
      } else {
        positionCarte = null;
      }
    } else {
      finCadre();
      if (clavierVu) masquee = true;
      barre.style.top = '';
      barre.style.bottom = '0px';
    }
  };

  return {
    placer() {
      if (pointeurFin()) placerSouris();
      else placerTactile();
      barre.hidden = masquee;
    },
    suivreCurseur() {
      const rect = rectCurseur();
      if (!rect) return;
      if (pointeurFin() || !ecran.classList.contains('cadre-clavier')) {
        const limite = barre.getBoundingClientRect().top - MARGE_CURSEUR;
        if (rect.bottom > limite) window.scrollBy(0, rect.bottom - limite);
        return;
      }
      if (performance.now() - ouvertDepuis < DUREE_STABLE_MS) return;
      const cadre = ecran.getBoundingClientRect();
      const limiteBas = barre.getBoundingClientRect().top - MARGE_CURSEUR;
      if (rect.bottom > limiteBas) ecran.scrollTop += rect.bottom - limiteBas;
      else if (rect.top < cadre.top + MARGE_CURSEUR) ecran.scrollTop -= cadre.top + MARGE_CURSEUR - rect.top;
    },
    masqueeApresClavier() {
      return masquee;
    },
    arreter() {
      finCadre();
      document.body.style.paddingBottom = '';
      clavierVu = false;
      masquee = false;
      positionCarte = null;
    },
  };
}
