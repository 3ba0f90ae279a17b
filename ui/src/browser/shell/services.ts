// The features the shell and its screens call, built once by the page
// (ui/src/services.ts, for main.ts) and handed down: no screen reaches up for them.

import type { ServicesNote } from '../note/contexte';

export interface Services extends ServicesNote {
  /**
   * Imports a note file handed over by the host ({chemin, base64}) or picked by
   * the user ({chemin} only: read it from its path); `demander` asks first.
   * Answers the new note's id, or null when nothing was stored.
   */
  importerFichier(fichier: { chemin: string; base64?: string }, options: { demander: boolean }): Promise<string | null>;
  /** Automatic backup start-up and its reminder, run in the background after the first render. */
  sauvegardeDemarrage(): Promise<void>;
  /** The backup section of the settings. */
  carteSauvegarde(): HTMLElement;
}
