// A render builds every field from the stored note. A field the user is typing
// in, or whose text is not stored yet, is newer than that: the render puts the
// field itself (its node, its text, its caret) in place of the one it built.

/** Card editors by card id, group titles by header id. */
function champs(racines: Iterable<Element>): Map<string, HTMLElement> {
  const trouves = new Map<string, HTMLElement>();
  for (const racine of racines) {
    for (const ed of racine.querySelectorAll<HTMLElement>('.rich[data-t]')) trouves.set(ed.dataset.t!, ed);
    for (const titre of racine.querySelectorAll<HTMLElement>('.group-title')) {
      const id = titre.closest<HTMLElement>('[data-group]')?.dataset.group;
      if (id) trouves.set(id, titre);
    }
  }
  return trouves;
}

type Curseur =
  | { champ: HTMLInputElement; debut: number | null; fin: number | null; sens: 'forward' | 'backward' | 'none' | null }
  | { champ: HTMLElement; plage: [Node, number, Node, number] | null };

function noterCurseur(champ: HTMLElement): Curseur {
  if (champ instanceof HTMLInputElement) {
    return { champ, debut: champ.selectionStart, fin: champ.selectionEnd, sens: champ.selectionDirection };
  }
  const sel = document.getSelection();
  if (!sel || sel.rangeCount === 0) return { champ, plage: null };
  const r = sel.getRangeAt(0);
  const dedans = champ.contains(r.startContainer) && champ.contains(r.endContainer);
  return { champ, plage: dedans ? [r.startContainer, r.startOffset, r.endContainer, r.endOffset] : null };
}

function remettreCurseur(c: Curseur): void {
  c.champ.focus({ preventScroll: true });
  if ('debut' in c) {
    if (c.debut !== null && c.fin !== null) c.champ.setSelectionRange(c.debut, c.fin, c.sens ?? undefined);
    return;
  }
  if (!c.plage) return;
  const [debut, od, fin, of] = c.plage;
  const sel = document.getSelection();
  if (!sel) return;
  const r = document.createRange();
  r.setStart(debut, od);
  r.setEnd(fin, of);
  sel.removeAllRanges();
  sel.addRange(r);
}

/**
 * Moves into `nouveaux` (not yet in the page) the fields of `ancien` that have
 * the focus or whose key `nonStocke` names. Call before `ancien`'s children are
 * replaced; the function returned gives the focus and caret back once the new
 * elements are in the page.
 */
export function garderChamps(ancien: HTMLElement, nouveaux: Element[], nonStocke: (cle: string) => boolean): () => void {
  const actif = document.activeElement;
  const remplacants = champs(nouveaux);
  let curseur: Curseur | null = null;
  for (const [cle, champ] of champs([ancien])) {
    const focalise = actif !== null && champ.contains(actif);
    if (!focalise && !nonStocke(cle)) continue;
    const neuf = remplacants.get(cle);
    if (!neuf) continue;
    // Noted before the move: taking a node out of the page moves the selection.
    if (focalise) curseur = noterCurseur(champ);
    neuf.replaceWith(champ);
  }
  return () => {
    if (curseur && curseur.champ.isConnected) remettreCurseur(curseur);
  };
}
