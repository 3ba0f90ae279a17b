// Records as the core stores them. Fields the page does not read stay typed
// loosely: the page never rewrites a record, it sends operations.

export type Statut = 'a_traiter' | 'traite';
export type Onglet = 'a_traiter' | 'traite' | 'tous';
export type CleTri = 'modif-recent' | 'modif-ancien' | 'cree-recent' | 'cree-ancien' | 'titre-az' | 'titre-za';
/** "all", "none" or a folder id. */
export type Filtre = string;

export const CLES_TRI: readonly CleTri[] = [
  'modif-recent',
  'modif-ancien',
  'cree-recent',
  'cree-ancien',
  'titre-az',
  'titre-za',
];

export interface Bloc {
  id: string;
  type: string;
  [champ: string]: unknown;
}

export interface Note {
  id: string;
  titre: string;
  blocs: Bloc[];
  statut: Statut;
  dossier_id?: string | null;
  cree_le: string;
  modifie_le: string;
  supprime?: boolean;
  hlc?: string;
  [champ: string]: unknown;
}

export interface Dossier {
  id: string;
  nom: string;
  supprime?: boolean;
  hlc?: string;
  [champ: string]: unknown;
}

/** One row of the core's `liste` view. */
export interface LigneListe {
  id: string;
  titre: string;
  statut: Statut;
  dossier: string | null;
  cree_le: string;
  modifie_le: string;
  /** Stored-file address of the first picture when its content is on this device, else null. */
  vignette: string | null;
  /** Whether the note has a picture at all (without its content: an empty square). */
  photo?: boolean;
}

export interface DossierListe {
  id: string;
  nom: string;
  nombre: number;
}

export interface ResultatListe {
  /** The rows asked for (all of them, or the window `debut`/`nombre`). */
  notes: LigneListe[];
  /** Rows of the tab in all. */
  nbLignes: number;
  nbATraiter: number;
  nbTraitees: number;
  nbTous: number;
  filtre: Filtre;
  dossiers: DossierListe[];
  nbToutes: number;
  nbSans: number;
  /** Notes in the trash. */
  nbCorbeille: number;
}

/** A row of the trash: a deleted note still stored. */
export interface LigneCorbeille {
  id: string;
  titre: string;
  /** ISO instant of the deletion. */
  supprimee_le: string;
  vignette: string | null;
  photo: boolean;
}

export interface ResultatCorbeille {
  notes: LigneCorbeille[];
  /** Notes in the trash, whatever the search. */
  nombre: number;
}

export interface DemandeListe {
  onglet: Onglet;
  recherche: string;
  dossier: Filtre;
  tri: CleTri;
  langue: string;
  /** A window of the rows; all of them when both are absent. */
  debut?: number;
  nombre?: number;
}

export interface VueNote {
  note: Note;
  titre: string;
  items: Array<{ groupe: Bloc; membres: Bloc[] } | { carte: Bloc }>;
  formes: Record<string, string>;
  plis: string[];
}
