// Keys typed right after "+" and before the new note's title has the focus
// would fall on the page and be lost. They are held here and handed to the
// title field once it exists.

const DUREE_MAX_MS = 5000;

let tampon: string | null = null;
let echeance = 0;

function surTouche(e: KeyboardEvent): void {
  if (tampon === null) return;
  if (performance.now() > echeance) {
    arreter();
    return;
  }
  if (e.ctrlKey || e.metaKey || e.altKey || e.isComposing) return;
  // A field that already has the focus takes its own keys.
  const cible = e.target as HTMLElement | null;
  if (cible && (cible.isContentEditable || cible.tagName === 'INPUT' || cible.tagName === 'TEXTAREA')) return;
  if (e.key === 'Backspace') {
    tampon = tampon.slice(0, -1);
    e.preventDefault();
  } else if (e.key.length === 1 || [...e.key].length === 1) {
    tampon += e.key;
    e.preventDefault();
  }
}

function arreter(): void {
  tampon = null;
  document.removeEventListener('keydown', surTouche, true);
}

/** Starts holding typed characters (the "+" button calls it). */
export function retenirFrappe(): void {
  if (tampon === null) document.addEventListener('keydown', surTouche, true);
  tampon = '';
  echeance = performance.now() + DUREE_MAX_MS;
}

/**
 * Focuses `champ` and appends what was typed meanwhile, announcing it with an
 * `input` event so the field saves it like typed text.
 */
export function livrerFrappe(champ: HTMLInputElement): void {
  const texte = tampon ?? '';
  arreter();
  champ.focus();
  if (!texte) return;
  champ.value += texte;
  champ.setSelectionRange(champ.value.length, champ.value.length);
  champ.dispatchEvent(new Event('input', { bubbles: true }));
}

/** Drops what was held (the note could not be opened). */
export function oublierFrappe(): void {
  arreter();
}
