// Undo and redo stay in the field that has the focus. The web view keeps one
// editing history for the whole page, and replays it into fields that are not
// focused (Ctrl+Z on the page emptied a title the user had left, and the page
// stored that). So the page never lets it run: Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z
// and the `historyUndo`/`historyRedo` input events are stopped, and each text
// field gets a history of its own (common/historique.ts) when it takes the
// focus, dropped when it loses it. An undone state is announced with an
// `input` event, so the field saves it exactly as typed text. Outside any
// field, Ctrl+Z runs what the page gives (the Undo of the toast shown).
// Runs on the page's thread; nothing here fails (a caret that cannot be put
// back is left where the content put it).

import { Historique, type GenreModif } from '../../common/historique';

interface Curseur {
  debut: number;
  fin: number;
}

type Champ = HTMLInputElement | HTMLTextAreaElement | HTMLElement;

const TYPES_TEXTE = new Set(['text', 'search', 'email', 'url', 'tel', 'password', 'number', '']);

/** A field with a history of its own: a text input, a text area, or an editor's editable root. */
function champTexte(el: Element | null): Champ | null {
  if (el instanceof HTMLInputElement) return TYPES_TEXTE.has(el.type) ? el : null;
  if (el instanceof HTMLTextAreaElement) return el;
  if (el instanceof HTMLElement && el.isContentEditable) {
    // The editable root, not an element inside it.
    let racine: HTMLElement = el;
    while (racine.parentElement?.isContentEditable) racine = racine.parentElement;
    return racine;
  }
  return null;
}

const estSaisie = (c: Champ): c is HTMLInputElement | HTMLTextAreaElement =>
  c instanceof HTMLInputElement || c instanceof HTMLTextAreaElement;

// ---- an editor's caret as a position in its text ----
// Markup is replaced on undo, so nodes cannot be kept: the caret is counted
// in characters, a BR and the start of each line counting one.

const BLOCS = new Set(['DIV', 'P', 'LI', 'UL', 'OL', 'BLOCKQUOTE', 'PRE', 'H1', 'H2', 'H3', 'H4', 'H5', 'H6']);

export function positionDans(racine: Node, conteneur: Node, decalage: number): number {
  let n = 0;
  const visiter = (noeud: Node): boolean => {
    const enfants = noeud.childNodes;
    for (let i = 0; i < enfants.length; i++) {
      if (noeud === conteneur && i === decalage) return true;
      const c = enfants[i]!;
      if (c.nodeType === Node.TEXT_NODE) {
        if (c === conteneur) {
          n += decalage;
          return true;
        }
        n += (c as Text).length;
      } else if (c.nodeName === 'BR') {
        n += 1;
      } else if (c.nodeType === Node.ELEMENT_NODE) {
        if (BLOCS.has(c.nodeName)) n += 1;
        if (visiter(c)) return true;
      }
    }
    return noeud === conteneur;
  };
  visiter(racine);
  return n;
}

export function pointA(racine: Node, position: number): [Node, number] {
  let n = 0;
  const visiter = (noeud: Node): [Node, number] | null => {
    const enfants = noeud.childNodes;
    for (let i = 0; i < enfants.length; i++) {
      const c = enfants[i]!;
      if (c.nodeType === Node.TEXT_NODE) {
        const l = (c as Text).length;
        if (position <= n + l) return [c, position - n];
        n += l;
      } else if (c.nodeName === 'BR') {
        if (position <= n) return [noeud, i];
        n += 1;
      } else if (c.nodeType === Node.ELEMENT_NODE) {
        if (BLOCS.has(c.nodeName)) {
          if (position <= n) return [noeud, i];
          n += 1;
        }
        const r = visiter(c);
        if (r) return r;
      }
    }
    return null;
  };
  return visiter(racine) ?? [racine, racine.childNodes.length];
}

function lireCurseur(c: Champ): Curseur {
  if (estSaisie(c)) return { debut: c.selectionStart ?? c.value.length, fin: c.selectionEnd ?? c.value.length };
  const sel = c.ownerDocument.getSelection();
  if (!sel || sel.rangeCount === 0) return { debut: 0, fin: 0 };
  const r = sel.getRangeAt(0);
  if (!c.contains(r.startContainer) || !c.contains(r.endContainer)) return { debut: 0, fin: 0 };
  return { debut: positionDans(c, r.startContainer, r.startOffset), fin: positionDans(c, r.endContainer, r.endOffset) };
}

function poserCurseur(c: Champ, k: Curseur): void {
  if (estSaisie(c)) {
    try {
      c.setSelectionRange(k.debut, k.fin);
    } catch {
      // A number field has no caret.
    }
    return;
  }
  const sel = c.ownerDocument.getSelection();
  if (!sel) return;
  const r = c.ownerDocument.createRange();
  const [dn, dd] = pointA(c, k.debut);
  const [fn, fd] = pointA(c, k.fin);
  r.setStart(dn, dd);
  r.setEnd(fn, fd);
  sel.removeAllRanges();
  sel.addRange(r);
}

const lireContenu = (c: Champ): string => (estSaisie(c) ? c.value : c.innerHTML);

// ---- one open field ----

const GENRES_FRAPPE = new Set(['insertText', 'insertCompositionText', 'insertReplacementText']);
const GENRES_EFFACEMENT = new Set(['deleteContentBackward', 'deleteContentForward', 'deleteWordBackward', 'deleteWordForward']);

class ChampOuvert {
  readonly historique: Historique<Curseur>;
  private observateur: MutationObserver | null = null;
  private enAttente: ReturnType<typeof setTimeout> | null = null;
  /** Input events since the last step: what kind of change is pending. */
  private saisies: Array<{ type: string; texte: string | null }> = [];
  private contigu = true;

  constructor(readonly champ: Champ) {
    this.historique = new Historique({ contenu: lireContenu(champ), curseur: lireCurseur(champ) });
    // An editor also changes without input events (a checklist tick, the bar's commands).
    if (!estSaisie(champ)) {
      this.observateur = new MutationObserver(() => this.plusTard());
      this.observateur.observe(champ, { childList: true, characterData: true, subtree: true, attributes: true });
    }
  }

  /** Before the browser changes the field: a caret moved since the last step starts a new one. */
  avantSaisie(): void {
    if (this.enAttente !== null || this.saisies.length > 0) this.noter();
    const k = lireCurseur(this.champ);
    const a = this.historique.actuel.curseur;
    if (k.debut !== a.debut || k.fin !== a.fin) this.contigu = false;
  }

  /** What comes next is a change of its own (a paste inserts its text as if typed). */
  coupure(): void {
    this.avantSaisie();
    this.saisies.push({ type: 'coupure', texte: null });
  }

  saisie(ev: Event): void {
    // A plain `input` event (text handed over by the page itself) is a change of its own.
    const ie = ev instanceof InputEvent ? ev : null;
    this.saisies.push({ type: ie?.inputType ?? '', texte: ie?.data ?? null });
    this.plusTard();
  }

  /** The step is taken once the field's own handlers have tidied it, at the end of the turn. */
  private plusTard(): void {
    if (this.enAttente === null) this.enAttente = setTimeout(() => this.noter(), 0);
  }

  private genre(): { genre: GenreModif; texte: string } {
    const s = this.saisies;
    if (s.length > 0 && s.every((x) => GENRES_FRAPPE.has(x.type) && !/[\r\n]/u.test(x.texte ?? ''))) {
      return { genre: 'frappe', texte: s.map((x) => x.texte ?? '').join('') };
    }
    if (s.length > 0 && s.every((x) => GENRES_EFFACEMENT.has(x.type))) return { genre: 'effacement', texte: '' };
    return { genre: 'autre', texte: '' };
  }

  /** Takes the pending step now (before an undo, or when the field closes). */
  noter(): void {
    if (this.enAttente !== null) clearTimeout(this.enAttente);
    this.enAttente = null;
    this.observateur?.takeRecords();
    if (!this.champ.isConnected) return;
    const { genre, texte } = this.genre();
    const change = this.historique.noter(
      { contenu: lireContenu(this.champ), curseur: lireCurseur(this.champ) },
      { genre, texte, instant: performance.now(), contigu: this.contigu },
    );
    // What changed nothing yet (a paste about to come) still counts for the next change.
    if (!change) return;
    this.saisies = [];
    this.contigu = true;
  }

  /** Undo (-1) or redo (+1): shows the state and announces it like typing. */
  aller(sens: -1 | 1): void {
    this.noter();
    const etat = sens < 0 ? this.historique.annuler() : this.historique.retablir();
    if (!etat) return;
    const c = this.champ;
    if (estSaisie(c)) c.value = etat.contenu;
    else c.innerHTML = etat.contenu;
    poserCurseur(c, etat.curseur);
    c.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: sens < 0 ? 'historyUndo' : 'historyRedo' }));
    // What the field's handlers tidied is the step now, not a new one.
    this.observateur?.takeRecords();
    if (this.enAttente !== null) clearTimeout(this.enAttente);
    this.enAttente = null;
    this.saisies = [];
    this.historique.remplacerActuel({ contenu: lireContenu(c), curseur: lireCurseur(c) });
  }

  fermer(): void {
    if (this.enAttente !== null) clearTimeout(this.enAttente);
    this.enAttente = null;
    this.observateur?.disconnect();
    this.observateur = null;
  }
}

// ---- the page ----

export type SensHistorique = 'annuler' | 'retablir';

/** Ctrl+Z undoes; Ctrl+Y and Ctrl+Shift+Z redo. */
export function sensDeTouche(e: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey'>): SensHistorique | null {
  if (!(e.ctrlKey || e.metaKey) || e.altKey) return null;
  const k = e.key.toLowerCase();
  if (k === 'z') return e.shiftKey ? 'retablir' : 'annuler';
  if (k === 'y' && !e.shiftKey) return 'retablir';
  return null;
}

/**
 * Where Ctrl+Z outside a field belongs to what is over the screen: a sheet, or
 * a dialog with an undo of its own (the drawing's last stroke, the wire's last point).
 */
function autreEcranAuDessus(doc: Document): boolean {
  return !!doc.querySelector('.sheet-backdrop, [aria-modal="true"]');
}

/**
 * Installs the fields' histories on `doc` (once a page); `horsChamp` is what
 * Ctrl+Z does outside any field (the toast's Undo). Returns what removes them.
 */
export function installerHistoriques(doc: Document, horsChamp: () => void): () => void {
  const ouverts = new Map<Champ, ChampOuvert>();
  const arrets: Array<() => void> = [];
  const ecoute = <K extends keyof DocumentEventMap>(type: K, f: (e: DocumentEventMap[K]) => void): void => {
    doc.addEventListener(type, f, true);
    arrets.push(() => doc.removeEventListener(type, f, true));
  };
  const ouvertDe = (cible: EventTarget | null): ChampOuvert | null => {
    const c = champTexte(cible instanceof Element ? cible : null);
    return c ? (ouverts.get(c) ?? null) : null;
  };
  const actif = (): ChampOuvert | null => ouvertDe(doc.activeElement);

  const ouvrir = (el: EventTarget | null): void => {
    const c = champTexte(el instanceof Element ? el : null);
    if (c && !ouverts.has(c)) ouverts.set(c, new ChampOuvert(c));
  };
  // A field is open from the focus, so its history starts at the text it had then.
  ecoute('focusin', (e) => ouvrir(e.target));
  // Closed once the focus has really gone: a render that moves the focused
  // field puts the focus back in the same turn.
  ecoute('focusout', (e) => {
    const c = champTexte(e.target instanceof Element ? e.target : null);
    if (!c) return;
    setTimeout(() => {
      const o = ouverts.get(c);
      if (!o || champTexte(doc.activeElement) === c) return;
      o.fermer();
      ouverts.delete(c);
    }, 0);
  });

  ecoute('keydown', (e) => {
    const sens = sensDeTouche(e);
    if (!sens) return;
    // Never the web view's history, wherever the focus is.
    e.preventDefault();
    if (e.isComposing) return;
    const o = actif();
    if (o) {
      o.aller(sens === 'annuler' ? -1 : 1);
      return;
    }
    if (champTexte(doc.activeElement)) return;
    if (sens === 'annuler' && !autreEcranAuDessus(doc)) horsChamp();
  });

  ecoute('beforeinput', (e) => {
    if (e.inputType === 'historyUndo' || e.inputType === 'historyRedo') {
      // The context menu's Undo or Redo: the focused field's own history.
      e.preventDefault();
      actif()?.aller(e.inputType === 'historyUndo' ? -1 : 1);
      return;
    }
    const o = ouvertDe(e.target);
    if (o) o.avantSaisie();
  });

  // A paste, a cut or a drop is a step of its own, even when it arrives as typed text.
  for (const type of ['paste', 'cut', 'drop'] as const) ecoute(type, (e) => ouvertDe(e.target)?.coupure());

  // Bubbling, but on the document: the field's own handlers have run before.
  const surSaisie = (e: Event): void => {
    if (e instanceof InputEvent && (e.inputType === 'historyUndo' || e.inputType === 'historyRedo')) return;
    const o = ouvertDe(e.target);
    if (o) o.saisie(e);
  };
  doc.addEventListener('input', surSaisie);
  arrets.push(() => doc.removeEventListener('input', surSaisie));

  // A field focused before this was installed.
  ouvrir(doc.activeElement);

  return () => {
    for (const arret of arrets.splice(0)) arret();
    for (const o of ouverts.values()) o.fermer();
    ouverts.clear();
  };
}
