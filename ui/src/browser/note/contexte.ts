// What the note screen's parts (adding, moving, sheets) may ask of the open screen.

import type { Depot } from '../../common/depot';
import type { Plateforme } from '../../common/plateforme';
import type { ContexteMedia, Visionneuse } from './crochets-note';

export interface NoteOuverte {
  depot: Depot;
  plateforme: Plateforme;
  noteId: string;
  visionneuse: Visionneuse;
  media: ContexteMedia;
  /** Runs the pending text saves, in their first-registration order. */
  vider(): Promise<void>;
  /** Flush, re-read the note, refresh the date line, render. */
  recharger(): Promise<void>;
  /** Reload, scroll the card to the middle of the window and focus its editor. */
  montrer(carteId: string, focus?: boolean): Promise<void>;
  /** Removes the group from the folded set (saved) before something is added into it. */
  deplier(groupeId: string | null): Promise<void>;
}
