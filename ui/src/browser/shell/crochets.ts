// Entry points for features that plug into the shell when they land:
// each one stays null until its module registers it.

import type { Depot } from '../../common/depot';
import type { Plateforme } from '../../common/plateforme';
import type { LigneListe } from '../../common/types';
import type { ActionFeuille } from '../feuilles';

/**
 * A note to export: its row, the chosen cards (null: every card) and the photo
 * parts to print with their undrawn picture (null: every picture as drawn).
 */
export interface CibleExport {
  ligne: LigneListe;
  cartes: string[] | null;
  photos: Record<string, 'origine'> | null;
}

export interface Crochets {
  /** Puts the tutorial note back when it was deleted (the settings' button); answers its id. */
  tutoriel: ((depot: Depot) => Promise<string | null>) | null;
  /**
   * Imports a note file handed over by the host ({chemin, base64}) or picked by
   * the user ({chemin} only: read it from its path); `demander` asks first.
   * Answers the new note's id, or null when nothing was stored.
   */
  importerFichier: ((fichier: { chemin: string; base64?: string }, options: { demander: boolean }) => Promise<string | null>) | null;
  /** Automatic backup start-up and its reminder, run in the background after the first render. */
  sauvegardeDemarrage: ((depot: Depot, plateforme: Plateforme) => Promise<void>) | null;
  /** The export actions offered for a note (note menu, or the list's export sheet). */
  exportsNote: ((cible: CibleExport) => ActionFeuille[]) | null;
  /** The backup section of the settings. */
  carteSauvegarde: ((depot: Depot, plateforme: Plateforme) => HTMLElement) | null;
}

export const crochets: Crochets = {
  tutoriel: null,
  importerFichier: null,
  sauvegardeDemarrage: null,
  exportsNote: null,
  carteSauvegarde: null,
};
