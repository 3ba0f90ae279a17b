// Entry points of the note screen for the media work that lands later: the
// photo viewer (its picture-choice rule, opening, forgetting choices) and the
// 3D viewer. Each stays null until its module registers it.

import type { Depot } from '../../common/depot';
import type { Plateforme } from '../../common/plateforme';
import type { Bloc } from '../../common/types';

export interface ContexteMedia {
  depot: Depot;
  plateforme: Plateforme;
  noteId: string;
  /** Runs the pending text saves. */
  vider(): Promise<void>;
  /** Flushes, re-reads the note and renders it. */
  recharger(): Promise<void>;
}

export interface Visionneuse {
  /** The hash to show for a photo part (drawn picture, or the original on request). */
  cle(partie: Bloc): string;
  ouvrir(partId: string): void;
  /** Forgets the show-original choice of these parts (their card's parts were reordered). */
  oublier(partIds: string[]): void;
}

export interface CrochetsNote {
  visionneuse: ((ctx: ContexteMedia) => Visionneuse) | null;
  /** Opens the 3D viewer on a model part. */
  ouvrirMaquette: ((ctx: ContexteMedia, partId: string) => Promise<void>) | null;
}

export const crochetsNote: CrochetsNote = {
  visionneuse: null,
  ouvrirMaquette: null,
};

/** Without the viewer: the picture shown is the part's own, and opening does nothing yet. */
export function visionneuseDe(ctx: ContexteMedia): Visionneuse {
  if (crochetsNote.visionneuse) return crochetsNote.visionneuse(ctx);
  return {
    cle: (p) => String(p.cle ?? ''),
    ouvrir: () => {},
    oublier: () => {},
  };
}
