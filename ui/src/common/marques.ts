// Checklist marks at the start of a line: "⬜" (open) or "✅" (ticked),
// optionally followed by the emoji variation selector and one space.

export const CASE_OUVERTE = '\u2B1C';
export const CASE_COCHEE = '\u2705';
/** What the editor inserts to start an item. */
export const MARQUE_NOUVELLE = CASE_OUVERTE + ' ';

const MARQUE = /^[\u2B1C\u2705]\uFE0F? ?/;

/** Length of the leading mark (1 to 3 code units), or 0 when the text has none. */
export function longueurMarque(texte: string): number {
  const m = MARQUE.exec(texte);
  return m ? m[0].length : 0;
}

export function estCochee(texte: string): boolean {
  return texte.startsWith(CASE_COCHEE);
}

/** The same text with its first mark character swapped (open ⇄ ticked). */
export function basculerMarque(texte: string): string {
  if (texte.startsWith(CASE_OUVERTE)) return CASE_COCHEE + texte.slice(1);
  if (texte.startsWith(CASE_COCHEE)) return CASE_OUVERTE + texte.slice(1);
  return texte;
}
