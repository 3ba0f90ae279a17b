// Rich text editing inside the note screen: one editable element per text
// card or comment, and one set of handlers for the whole screen. The page
// only keeps the DOM tidy (lines, checklists, formatting commands); what is
// stored comes from the core's sanitiser, which receives the raw content.

import { h } from '../dom';
import { construireBarre, type ActionsBarre } from './barre';
import { basculerCase, cocherParClic, cocherParEspace, continuerListe } from './cases';
import { commandeDeTouche } from '../clavier/raccourcis';
import { normaliserLignes, viderSiVide } from './lignes';
import { creerPlacement } from './placement';

export interface OptionsEditeur {
  /** Id of the card whose text or comment this is. */
  id: string;
  /** Display form of the card (sanitised markup from the core). */
  forme: string;
  style: 'paragraph' | 'caption';
  placeholder: string;
  /** Accessible name. */
  nom: string;
}

/** An editor's content as the engine holds it: the core sanitises it when saving. */
export type Rapport = (carteId: string, contenu: string) => void;

const SELECTEUR = '.rich[contenteditable="true"]';

export function creerEditeur(o: OptionsEditeur): HTMLElement {
  const ed = h('div', {
    class: `${o.style} rich`,
    contenteditable: 'true',
    role: 'textbox',
    'aria-multiline': 'true',
    'aria-label': o.nom,
    'data-t': o.id,
    'data-placeholder': o.placeholder,
    spellcheck: true,
  });
  ed.innerHTML = o.forme;
  return ed;
}

function editeurDe(cible: EventTarget | null, ecran: HTMLElement): HTMLElement | null {
  if (!(cible instanceof Node)) return null;
  const el = cible.nodeType === Node.ELEMENT_NODE ? (cible as Element) : cible.parentElement;
  const ed = el?.closest<HTMLElement>(SELECTEUR) ?? null;
  return ed && ecran.contains(ed) ? ed : null;
}

/**
 * Listens on the note screen's element for the editors it holds, appends the
 * formatting bar, and returns the function that undoes all of it.
 */
/** How long the bar follows the page after a change that may move it. */
const DUREE_SUIVI_MS = 800;

export function attacher(ecran: HTMLElement, rapporter: Rapport): () => void {
  let actif: HTMLElement | null = null;
  let boucle = 0;
  const arrets: Array<() => void> = [];
  const ecoute = (cible: EventTarget, type: string, f: (e: Event) => void, options?: AddEventListenerOptions): void => {
    cible.addEventListener(type, f, options);
    arrets.push(() => cible.removeEventListener(type, f, options));
  };

  const rapport = (ed: HTMLElement): void => {
    const id = ed.dataset.t;
    if (id) rapporter(id, ed.innerHTML);
  };

  const actionsBarre: ActionsBarre = {
    commande(nom, valeur) {
      if (!actif) return;
      // Elements rather than inline styles: the sanitiser maps them to the stored form.
      document.execCommand('styleWithCSS', false, 'false');
      document.execCommand(nom, false, valeur);
      normaliserLignes(actif);
      rapport(actif);
      barre.rafraichir();
    },
    basculerCase() {
      if (!actif) return;
      basculerCase(actif);
      rapport(actif);
      barre.rafraichir();
    },
  };
  const barre = construireBarre(actionsBarre);
  const placement = creerPlacement(ecran, barre.element, () => actif);
  ecran.appendChild(barre.element);

  // The bar is placed again for a moment after anything that may move it
  // (the on-screen keyboard slides in over several frames), then the loop
  // rests: an idle editor measures nothing.
  let suivreJusqua = 0;
  const tourner = (): void => {
    placement.placer();
    boucle = actif && performance.now() < suivreJusqua ? requestAnimationFrame(tourner) : 0;
  };
  const reveiller = (): void => {
    if (!actif) return;
    suivreJusqua = performance.now() + DUREE_SUIVI_MS;
    if (!boucle) boucle = requestAnimationFrame(tourner);
  };
  const cacher = (): void => {
    cancelAnimationFrame(boucle);
    boucle = 0;
    barre.element.hidden = true;
    barre.masquerRangees();
    placement.arreter();
    actif = null;
  };

  // The web view does not always report Enter as a paragraph insertion (a key
  // carrying "\r" arrives as insertText), so the key itself is remembered.
  let entree = false;
  ecoute(ecran, 'keydown', (e) => {
    const k = e as KeyboardEvent;
    const ed = editeurDe(e.target, ecran);
    entree = k.key === 'Enter' && !k.shiftKey && !k.isComposing && !!ed;
    if (!ed || k.isComposing || k.defaultPrevented) return;
    // The shortcuts go through the bar's own commands, so that the lines stay
    // tidy, the change is reported and the buttons show the new state.
    const commande = commandeDeTouche(k);
    if (commande) {
      e.preventDefault();
      actif = ed;
      if (commande === 'case') actionsBarre.basculerCase();
      else actionsBarre.commande(commande);
      return;
    }
    if (k.key === ' ' && !k.ctrlKey && !k.altKey && !k.metaKey && !k.shiftKey && cocherParEspace(ed)) {
      e.preventDefault();
      rapport(ed);
    }
  });

  ecoute(ecran, 'input', (e) => {
    const ed = editeurDe(e.target, ecran);
    const parEntree = entree;
    entree = false;
    if (!ed) return;
    const ev = e as InputEvent;
    if (!ev.isComposing) normaliserLignes(ed);
    if (ev.inputType === 'insertParagraph' || (parEntree && ev.inputType === 'insertText')) continuerListe(ed);
    if (!ev.isComposing) viderSiVide(ed);
    rapport(ed);
    placement.suivreCurseur();
  });

  ecoute(ecran, 'compositionend', (e) => {
    const ed = editeurDe(e.target, ecran);
    if (!ed) return;
    normaliserLignes(ed);
    viderSiVide(ed);
    rapport(ed);
  });

  // Only plain text is ever pasted: formatting, pictures and links stay behind.
  ecoute(ecran, 'paste', (e) => {
    const ed = editeurDe(e.target, ecran);
    if (!ed) return;
    e.preventDefault();
    const texte = (e as ClipboardEvent).clipboardData?.getData('text/plain') ?? '';
    if (texte) document.execCommand('insertText', false, texte);
  });

  ecoute(ecran, 'click', (e) => {
    const ed = editeurDe(e.target, ecran);
    if (ed) {
      if (cocherParClic(ed)) rapport(ed);
      return;
    }
    if (actif && !barre.element.contains(e.target as Node)) actif.blur();
  });

  ecoute(ecran, 'focusin', (e) => {
    const ed = editeurDe(e.target, ecran);
    if (!ed) return;
    actif = ed;
    barre.element.hidden = false;
    barre.rafraichir();
    placement.placer();
    reveiller();
  });

  // Checked one turn later, so that moving from one editor to another keeps the bar.
  ecoute(ecran, 'focusout', () => {
    setTimeout(() => {
      const focus = editeurDe(document.activeElement, ecran);
      if (!focus || !actif || !actif.isConnected) cacher();
    }, 0);
  });

  ecoute(document, 'selectionchange', () => {
    if (!actif) return;
    barre.rafraichir();
    reveiller();
  });

  for (const type of ['resize', 'scroll']) ecoute(window, type, reveiller, { passive: true });
  ecoute(ecran, 'input', reveiller);
  ecoute(ecran, 'scroll', reveiller, { passive: true });
  const vv = window.visualViewport;
  if (vv) {
    ecoute(vv, 'resize', reveiller);
    ecoute(vv, 'scroll', reveiller);
  }

  return () => {
    cacher();
    for (const arret of arrets.splice(0)) arret();
    barre.element.remove();
  };
}
