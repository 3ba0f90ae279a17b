// What a note's media tools (photo viewer, drawing, 3D viewer, wire tool) are
// given by the open note screen: the repository, the platform, the note and
// the two ways back into the screen.

import type { Depot } from '../common/depot';
import type { Plateforme } from '../common/plateforme';

export interface ContexteMedia {
  depot: Depot;
  plateforme: Plateforme;
  noteId: string;
  /** Runs the pending text saves. */
  vider(): Promise<void>;
  /** Flushes, re-reads the note and renders it. */
  recharger(): Promise<void>;
}
