// What the page hands to the note screen, and what the screen's parts (render,
// following changes, actions, menu, adding) may ask of the open note. The parts
// import this file only, never the screen: ecran-note.ts builds them.

import type { Depot } from '../../common/depot';
import type { Plateforme } from '../../common/plateforme';
import type { Bloc, VueNote } from '../../common/types';
import type { ContexteMedia } from '../contexte-media';
import type { ExportsNote } from '../export/exports-note';
import type { Visionneuse } from '../photos/visionneuse';
import type { ResumeFils } from './faces';
import type { Haut } from './haut';

/** The features the note screen calls, built once by the page (main.ts). */
export interface ServicesNote {
  /** The export actions of the note menu. */
  exportsNote: ExportsNote;
  /** The photo viewer of one open note. */
  visionneuse(ctx: ContexteMedia): Visionneuse;
  /** Opens the 3D viewer on a model part. */
  ouvrirMaquette(ctx: ContexteMedia, partie: Bloc): Promise<void>;
}

export interface ContexteNote {
  depot: Depot;
  plateforme: Plateforme;
  id: string;
  /** The shell's back action. */
  retour: () => Promise<void>;
  services: ServicesNote;
}

/** Wire summaries by model part id, when the core's view gives them. */
export type VueAvecFils = VueNote & { fils?: Record<string, ResumeFils> };

/** What adding (ajouts.ts, maquettes.ts) may ask of the open note. */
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

/** The open note's state, shared by its render, its actions and its menu. */
export interface EtatNote extends NoteOuverte {
  /** The core's latest view of the note, as shown. */
  vue: VueAvecFils;
  readonly selection: Set<string>;
  /** Folded groups (stored with `retenirPlis`). */
  readonly plis: Set<string>;
  readonly haut: Haut;
  /** The cards' container. */
  readonly blocks: HTMLElement;
  readonly services: ServicesNote;
  retenirPlis(): Promise<unknown>;
  /** Stores a typed text after its delay; at once when the screen is being left. */
  enregistrer(cle: string, action: () => Promise<unknown>): void;
  /** The selection changed: the add bar or the selection bar. */
  majBarres(): void;
  /** The note was deleted: nothing more is stored or shown, back to the list. */
  noteSupprimee(): Promise<void>;
}
