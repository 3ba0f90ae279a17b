// Which characters of the page's texts need the colour emoji font.

/** Characters the font lacks, drawn with the glyph of a close one. */
export const ALIAS = { 0xff0b: 0x2795 }; // ＋ as ➕

/**
 * Code points of a text's pictographs: those shown as emoji by default or
 * extended pictographs, anything asked for as emoji with U+FE0F, and the
 * aliased characters. Plain text (ASCII digits and signs included) stays out.
 */
export function pictogrammes(texte) {
  const trouves = new Set();
  const points = [...texte];
  points.forEach((c, i) => {
    const cp = c.codePointAt(0);
    if (cp < 0x80) return;
    if (/\p{Extended_Pictographic}|\p{Emoji_Presentation}/u.test(c) || points[i + 1] === '\uFE0F' || cp in ALIAS) trouves.add(cp);
  });
  return trouves;
}
