// The photo viewer's choices about a note: which picture a photo part shows,
// the photo parts in the order the note screen shows them (for the keys that
// go to the previous and next photo, and the count the viewer shows), and
// what the viewer offers for a part.

import { parties } from './cartes-note';
import type { Bloc } from './types';

const texteNonVide = (v: unknown): v is string => typeof v === 'string' && v !== '';

/** The hash to show: the original when the user asked for it and the part has one, else the part's picture. */
export function cleAffichee(partie: Bloc, origines: ReadonlySet<string>): string {
  if (origines.has(String(partie.id)) && texteNonVide(partie.origine)) return partie.origine;
  return texteNonVide(partie.cle) ? partie.cle : '';
}

/**
 * Top-level cards in screen order: a group's members, wherever they stand in
 * the list, come right after the first header with their group's id.
 */
function cartesEnOrdre(blocs: readonly Bloc[]): Bloc[] {
  const entetes = new Map<string, Bloc[]>();
  for (const b of blocs) if (b.type === 'groupe' && !entetes.has(String(b.id))) entetes.set(String(b.id), []);
  const elements: Array<Bloc | Bloc[]> = [];
  for (const b of blocs) {
    if (b.type === 'groupe') {
      const membres = entetes.get(String(b.id));
      if (membres && !elements.includes(membres)) elements.push(membres);
      continue;
    }
    const membres = typeof b.groupe === 'string' ? entetes.get(b.groupe) : undefined;
    if (membres) membres.push(b);
    else elements.push(b);
  }
  return elements.flat();
}

/** Photo parts of a note, card after card and part after part, as the screen shows them. */
export function photosDeNote(blocs: readonly Bloc[]): Bloc[] {
  const cartes = cartesEnOrdre(blocs.filter((b) => b && typeof b === 'object'));
  return cartes.flatMap((c) => parties(c).filter((p) => p.genre === 'photo').map((p) => p.bloc));
}

/** A photo part of the note by id, or null when it is not one. */
export function trouverPhoto(blocs: readonly Bloc[], partId: string): Bloc | null {
  return photosDeNote(blocs).find((p) => String(p.id) === partId) ?? null;
}

/** The photo parts after (`sens` 1) or before (−1) a part, nearest first. */
export function suivantes(blocs: readonly Bloc[], partId: string, sens: 1 | -1): string[] {
  const ids = photosDeNote(blocs).map((p) => String(p.id));
  const i = ids.indexOf(partId);
  if (i < 0) return [];
  return sens === 1 ? ids.slice(i + 1) : ids.slice(0, i).reverse();
}

/** Where a part stands among the note's photos ("3 / 7": rang 3, total 7); rang 0 when it is not one. */
export function rangPhoto(blocs: readonly Bloc[], partId: string): { rang: number; total: number } {
  const ids = photosDeNote(blocs).map((p) => String(p.id));
  return { rang: ids.indexOf(partId) + 1, total: ids.length };
}

export interface Offres {
  /** The "Photo d'origine" box, and whether it is ticked. */
  origine: { coche: boolean } | null;
  supprimerDessin: boolean;
  texte: boolean;
}

/** What the viewer offers for a part; drawing and sharing are always there. */
export function offresVisionneuse(partie: Bloc, origineSurAppareil: boolean, montreOrigine: boolean): Offres {
  const dessinee = texteNonVide(partie.origine);
  return {
    origine: dessinee && origineSurAppareil ? { coche: montreOrigine } : null,
    supprimerDessin: dessinee,
    texte: texteNonVide(partie.ocr),
  };
}
