// The editor's top level holds only lines (one DIV each). Engines insert bare
// text, BR and inline elements at the top level while typing; these helpers
// put them back into lines and find the line under the caret.

/** The DIV lines of an editor, in order. */
export function lignes(ed: HTMLElement): HTMLElement[] {
  return Array.from(ed.children).filter((e): e is HTMLElement => e.tagName === 'DIV');
}

function estLigne(n: Node | null | undefined): n is HTMLElement {
  return !!n && n.nodeType === Node.ELEMENT_NODE && (n as Element).tagName === 'DIV';
}

/** Wraps every top-level node that is not a DIV into lines, keeping the caret where it was. */
export function normaliserLignes(ed: HTMLElement): void {
  const aNormaliser = Array.from(ed.childNodes).some((n) => !estLigne(n));
  if (!aNormaliser) return;
  const sel = ed.ownerDocument.getSelection();
  const noeud = sel && sel.rangeCount > 0 ? sel.focusNode : null;
  const decalage = sel && sel.rangeCount > 0 ? sel.focusOffset : 0;

  let ouverte: HTMLElement | null = null;
  for (const n of Array.from(ed.childNodes)) {
    if (estLigne(n)) {
      ouverte = null;
    } else if (n.nodeName === 'BR' && ouverte) {
      n.remove();
      ouverte = null;
    } else {
      if (!ouverte) {
        ouverte = ed.ownerDocument.createElement('div');
        ed.insertBefore(ouverte, n);
      }
      ouverte.appendChild(n);
    }
  }

  if (sel && noeud && noeud !== ed && ed.contains(noeud)) {
    try {
      sel.collapse(noeud, Math.min(decalage, longueurNoeud(noeud)));
    } catch {
      // The caret's node moved in a way the engine refuses: leave the caret to it.
    }
  }
}

export function longueurNoeud(n: Node): number {
  return n.nodeType === Node.TEXT_NODE ? (n.textContent ?? '').length : n.childNodes.length;
}

/**
 * An editor whose text is empty and which does not hold two lines in a row is
 * emptied completely, so that its placeholder shows.
 */
export function viderSiVide(ed: HTMLElement): void {
  if ((ed.textContent ?? '') !== '') return;
  if (lignes(ed).length >= 2) return;
  if (ed.childNodes.length > 0) ed.replaceChildren();
}

/**
 * The line holding the caret: the DIV child that contains it; when the caret
 * sits on the editor itself, the child at its offset (or the last child) if
 * that is a DIV; otherwise null.
 */
export function ligneDuCurseur(ed: HTMLElement): HTMLElement | null {
  const sel = ed.ownerDocument.getSelection();
  if (!sel || sel.rangeCount === 0 || !sel.focusNode) return null;
  const noeud = sel.focusNode;
  if (noeud === ed) {
    const enfant = ed.childNodes[sel.focusOffset] ?? ed.lastChild;
    return estLigne(enfant) ? enfant : null;
  }
  if (!ed.contains(noeud)) return null;
  let n: Node | null = noeud;
  while (n && n.parentNode !== ed) n = n.parentNode;
  return estLigne(n) ? n : null;
}

/** The first text node inside a line, in document order (empty ones included). */
export function premierTexte(ligne: Node): Text | null {
  const walker = ligne.ownerDocument!.createTreeWalker(ligne, NodeFilter.SHOW_TEXT);
  return walker.nextNode() as Text | null;
}

/** A line that is empty (only a BR or nothing) gets one BR, so that it stays a visible line. */
export function garderLigneVisible(ligne: HTMLElement): void {
  if ((ligne.textContent ?? '') === '' && !ligne.querySelector('br')) {
    ligne.appendChild(ligne.ownerDocument.createElement('br'));
  }
}

export function placerCurseur(noeud: Node, decalage: number): void {
  const sel = noeud.ownerDocument!.getSelection();
  if (!sel) return;
  sel.collapse(noeud, Math.min(decalage, longueurNoeud(noeud)));
}
