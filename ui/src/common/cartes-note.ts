// How the note screen reads the core's group view: the face of each card,
// its parts, the count shown on a group head and what the selection bar
// offers. Display rules only; every change goes through the repository.

import type { Bloc, VueNote } from './types';

export type Face = 'texte' | 'document' | 'photo';
export type GenrePartie = 'photo' | 'pdf' | 'maquette';

export interface Partie {
  id: string;
  genre: GenrePartie;
  bloc: Bloc;
}

const estMedia = (b: Bloc): boolean => b.type === 'photo' || b.type === 'pdf' || b.type === 'maquette';

function genreDe(p: Record<string, unknown>, premier: boolean, typeCarte: string): GenrePartie {
  const type = premier ? typeCarte : p.type;
  return type === 'pdf' || type === 'maquette' ? type : 'photo';
}

function suiteDe(b: Bloc): Bloc[] {
  return Array.isArray(b.suite) ? (b.suite as Bloc[]).filter((p) => p && typeof p === 'object') : [];
}

/** A media card's parts: its own media, then the entries of `suite`; none for a text card. */
export function parties(carte: Bloc): Partie[] {
  if (!estMedia(carte)) return [];
  return [carte, ...suiteDe(carte)].map((p, i) => ({ id: String(p.id), genre: genreDe(p, i === 0, carte.type), bloc: p }));
}

export function aSuite(carte: Bloc): boolean {
  return suiteDe(carte).length > 0;
}

/** Text card, document card (one PDF or model and no suite) or photo card. */
export function faceDe(carte: Bloc): Face {
  if (!estMedia(carte)) return 'texte';
  if ((carte.type === 'pdf' || carte.type === 'maquette') && !aSuite(carte)) return 'document';
  return 'photo';
}

/** Parts counted by the delete confirmation: 1 for a text card. */
export function nombreParties(carte: Bloc): number {
  return Math.max(1, parties(carte).length);
}

/** The head count: photos when every member is a photo card without PDF or model parts, else members. */
export function compteGroupe(membres: readonly Bloc[]): { cle: 'note.nbPhotos' | 'note.nbElements'; count: number } {
  const toutesPhotos = membres.every((m) => faceDe(m) === 'photo' && parties(m).every((p) => p.genre === 'photo'));
  if (toutesPhotos) {
    return { cle: 'note.nbPhotos', count: membres.reduce((n, m) => n + parties(m).length, 0) };
  }
  return { cle: 'note.nbElements', count: membres.length };
}

/** Ids of the top-level cards (free or members), in view order. */
export function idsCartes(vue: VueNote): string[] {
  const ids: string[] = [];
  for (const item of vue.items) {
    if ('carte' in item) ids.push(item.carte.id);
    else for (const m of item.membres) ids.push(m.id);
  }
  return ids;
}

export function groupes(vue: VueNote): Bloc[] {
  return vue.items.flatMap((item) => ('groupe' in item ? [item.groupe] : []));
}

export interface BoutonsSelection {
  fusionner: boolean;
  defusionner: boolean;
  sortir: boolean;
}

/** What the selection bar offers for the selected cards. */
export function boutonsSelection(vue: VueNote, selection: ReadonlySet<string>): BoutonsSelection {
  let defusionner = false;
  let sortir = false;
  for (const item of vue.items) {
    if ('carte' in item) {
      if (selection.has(item.carte.id) && aSuite(item.carte)) defusionner = true;
      continue;
    }
    for (const m of item.membres) {
      if (!selection.has(m.id)) continue;
      sortir = true;
      if (aSuite(m)) defusionner = true;
    }
  }
  return { fusionner: selection.size >= 2, defusionner, sortir };
}
