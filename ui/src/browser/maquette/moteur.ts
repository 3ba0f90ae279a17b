// What the 3D viewer hands to the tools that work inside it (the wire tool),
// and what those tools hand back. Types only: the viewer and the tools live in
// their own modules of the viewer bundle and meet here.

import type { Mesh, PerspectiveCamera, Scene, WebGLRenderer } from 'three';
import type { Fil } from '../../common/fils-longueurs';
import type { OrbitControls } from 'three/examples/jsm/controls/OrbitControls.js';

// A run of one element's triangles inside a mesh: from `premier` (a triangle
// number) to the next range's first triangle, or to the end of the mesh.
export interface PlageElement {
  premier: number;
  element: number;
}

// One mesh per (storey, colour): its storey id (0 outside every storey) and its
// ranges in order. `mesh.visible` says whether the storey filter shows it.
export interface MailleMaquette {
  mesh: Mesh;
  etage: number;
  plages: PlageElement[];
}

export interface MoteurMaquette {
  scene: Scene;
  camera: PerspectiveCamera;
  renderer: WebGLRenderer;
  surface: HTMLCanvasElement;
  controles: OrbitControls;
  mailles: MailleMaquette[];
  // Radius of the bounding sphere of all meshes; 10 when there are none.
  rayon: number;
  // Asks for a frame; frames are drawn on demand only.
  rendre(): void;
}

// A wire as stored on the model part (`fils`).
export type { Fil };

// Where the wire tool reads and stores a model part's wires (the note's side).
export interface StockageFils {
  liste: Fil[];
  // `recap`: the summary of this list, written into the summary card when the
  // user asked for one, so that the card follows every change.
  enregistrer(liste: Fil[], recap: string): Promise<void>;
  recap(texte: string): Promise<void>;
  // Saves a file the page made (the wire list) through the save dialog
  // proposing `nom`; answers whether it was written.
  exporter(nom: string, texte: string): Promise<boolean>;
}

// What the viewer gives the wire tool when the scene is ready.
export interface ContexteOutilFils {
  moteur: MoteurMaquette;
  scene: HTMLElement; // the stage (`maquette-stage`): listeners, banner, flashes
  panneau: HTMLElement; // the element under the stage that holds the panel
  nom: string; // the model's name
  stockage: StockageFils;
  // The viewer hides its elements list and information panel before the
  // panel opens; the tool calls this when it opens.
  avantOuverture(): void;
  // Short confirmation on the stage (`maquette-flash`, 2500 ms).
  flash(texte: string): void;
  // Tells the viewer the panel opened or closed (to mark the bar's button).
  surEtat(ouvert: boolean): void;
}

// What the wire tool offers the viewer. `clic` and `touche` see events before
// the viewer does and answer true when they used them.
export interface OutilFils {
  ouvert(): boolean;
  ouvrir(ouvrir: boolean): void;
  clic(e: PointerEvent | MouseEvent): boolean;
  touche(e: KeyboardEvent): boolean;
  terminer(): Promise<void>;
  liberer(): void;
}

export type FabriqueOutilFils = (contexte: ContexteOutilFils) => OutilFils;

// Options of the viewer entry (`ouvrirVisionneuse`), given by the note screen.
export interface OptionsVisionneuse {
  nom: string;
  taille: number;
  surPhoto(image: Blob, etage: string): Promise<void>;
  surPartage(): Promise<void>;
  fils: StockageFils | null;
  surFermeture(): void;
}

