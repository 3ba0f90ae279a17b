// The repository as the page sees it: every operation of the core's `Depot`
// and its views, one bridge call each. The core stamps, stores and notifies.

import type { Pont } from './pont';
import type { DemandeListe, Note, ResultatCorbeille, ResultatListe, Statut, VueNote } from './types';

export interface OptionsGrouper {
  groupe?: string;
  titre?: string;
}

/** What an export takes of a note: the chosen cards (null: all) and the photo parts shown without their drawing. */
export interface ChoixExport {
  cartes: string[] | null;
  photos: Record<string, 'origine'> | null;
}

/** What a picked file holds: a full backup, or a note file and its title. */
export interface FichierExamine {
  genre: 'sauvegarde' | 'note';
  titre: string;
}

export interface BilanSauvegarde {
  notes: number;
  dossiers: number;
  fichiers: number;
  /** The instant stored as the last backup. */
  derniere: string;
}

export interface ApercuSauvegarde {
  /** "" when the archive does not say. */
  cree_le: string;
  notes: number;
  dossiers: number;
}

export interface EssaiSauvegardeAuto {
  resultat: 'rien' | 'faite' | 'erreur';
  /** The chosen folder's name, "" when none. */
  dossier: string;
  derniere?: string;
  message?: string;
}

export interface Rappel {
  afficher: boolean;
  derniere: string | null;
}

/** A version of a note kept on this device: what a merge, a restore, an import or a later edit replaced. */
export interface VersionListee {
  id: number;
  /** When it was kept (ms). */
  instant: number;
  /** The device of the replaced record; `local` when it is this one. */
  appareil: string;
  local: boolean;
  raison: 'fusion' | 'restauration' | 'import' | 'edition';
  /** Its first words. */
  apercu: string;
}

/** One version for its read-only view: the kept record, and each of its files' page address (null: not here). */
export interface VersionLue extends VersionListee {
  note: Note;
  adresses: Record<string, string | null>;
}

/** `maintenant` pins the instant (ISO text) in tests; the core takes now otherwise. */
const instant = (maintenant?: string) => (maintenant ? { maintenant } : {});

export class Depot {
  constructor(private readonly pont: Pont) {}

  private a<T>(operation: string, args: Record<string, unknown> = {}): Promise<T> {
    return this.pont.appeler<T>(operation, args);
  }

  /** Calls `rappel` after every stored change; returns the unsubscribe function. */
  surChangement(rappel: () => void): () => void {
    return this.pont.ecouter('changement', () => rappel());
  }

  // Store state
  appareil() { return this.a<string>('appareil'); }
  /** The tutorial note in `langue`, made again when it was deleted; answers its id. */
  ajouterExemple(langue: string) { return this.a<string>('ajouterExemple', { langue }); }
  lireMeta<T>(cle: string, defaut: T) { return this.a<T>('lireMeta', { cle, defaut }); }
  ecrireMeta(cle: string, valeur: unknown) { return this.a<null>('ecrireMeta', { cle, valeur }); }

  // Notes and folders
  lire(id: string) { return this.a<Note | null>('lire', { id }); }
  creer(dossierId: string | null = null) { return this.a<Note>('creer', { dossierId }); }
  statut(id: string, valeur: Statut) { return this.a<null>('statut', { id, valeur }); }
  ranger(noteId: string, dossierId: string | null) { return this.a<null>('ranger', { noteId, dossierId }); }
  supprimer(id: string) { return this.a<null>('supprimer', { id }); }
  jeterSiVide(id: string) { return this.a<boolean>('jeterSiVide', { id }); }
  // The trash
  corbeille(recherche: string, langue: string) { return this.a<ResultatCorbeille>('corbeille', { recherche, langue }); }
  /** Undeletes a note of the trash (fresh stamp); answers whether it came back. */
  restaurerNote(id: string) { return this.a<boolean>('restaurerNote', { id }); }
  /** Leaves a stamped tombstone of a note of the trash; answers whether it was there. */
  supprimerDefinitivement(id: string) { return this.a<boolean>('supprimerDefinitivement', { id }); }
  /** Answers how many notes left the trash for good. */
  viderCorbeille() { return this.a<number>('viderCorbeille'); }
  creerDossier(nom: string) { return this.a<string>('creerDossier', { nom }); }
  renommerDossier(id: string, nom: string) { return this.a<null>('renommerDossier', { id, nom }); }
  supprimerDossier(id: string) { return this.a<null>('supprimerDossier', { id }); }

  // Cards
  titre(noteId: string, texte: string) { return this.a<Note>('titre', { noteId, texte }); }
  texte(noteId: string, carteId: string, texte: string) { return this.a<Note>('texte', { noteId, carteId, texte }); }
  texteEditeur(noteId: string, carteId: string, balisage: string) {
    return this.a<{ texte: string; html: string }>('texteEditeur', { noteId, carteId, balisage });
  }
  placer(noteId: string, carteId: string, index: number) { return this.a<Note>('placer', { noteId, carteId, index }); }
  grouper(noteId: string, ids: string[], options: OptionsGrouper = {}) {
    return this.a<string>('grouper', { noteId, ids, options });
  }
  sortirDuGroupe(noteId: string, ids: string[]) { return this.a<Note>('sortirDuGroupe', { noteId, ids }); }
  fusionner(noteId: string, ids: string[]) { return this.a<string | null>('fusionner', { noteId, ids }); }
  defusionner(noteId: string, ids: string[]) { return this.a<Note>('defusionner', { noteId, ids }); }
  deplacerPartie(noteId: string, carteId: string, de: number, vers: number) {
    return this.a<Note>('deplacerPartie', { noteId, carteId, de, vers });
  }
  supprimerBloc(noteId: string, carteId: string) { return this.a<Note>('supprimerBloc', { noteId, carteId }); }
  ajouterTexte(noteId: string, groupe: string | null = null) { return this.a<string>('ajouterTexte', { noteId, groupe }); }
  ajouterTexteApres(noteId: string, id: string, texte: string) {
    return this.a<string>('ajouterTexteApres', { noteId, id, texte });
  }
  /** `source` is a picked file's path ({chemin}) or bytes the page made ({base64}). */
  ajouterPhoto(noteId: string, source: { chemin: string } | { base64: string }, groupe: string | null = null) {
    return this.a<string>('ajouterPhoto', { noteId, ...source, groupe });
  }
  ajouterPdf(noteId: string, chemin: string, nom: string, groupe: string | null = null) {
    return this.a<string>('ajouterPdf', { noteId, chemin, nom, groupe });
  }
  ajouterVueMaquette(noteId: string, partId: string, base64: string, commentaire: string) {
    return this.a<string>('ajouterVueMaquette', { noteId, partId, base64, commentaire });
  }
  /** Whether a picked file starts as an IFC (STEP) file. */
  enTeteMaquette(chemin: string) { return this.a<boolean>('enTeteMaquette', { chemin }); }
  /** A picked IFC file, checked and compressed by the core; answers the new card's id. */
  ajouterMaquetteFichier(noteId: string, chemin: string, nom: string, groupe: string | null = null) {
    return this.a<string>('ajouterMaquetteFichier', { noteId, chemin, nom, groupe });
  }
  /** Writes the stored model `hash`, decompressed, to `chemin` (from the save dialog). */
  ecrireMaquette(hash: string, chemin: string) { return this.a<null>('ecrireMaquette', { hash, chemin }); }
  enregistrerDessin(noteId: string, partId: string, base64: string | null, traits: unknown) {
    return this.a<Note>('enregistrerDessin', { noteId, partId, base64, traits });
  }
  /** Stores a model part's wires; answers whether something changed. */
  enregistrerFils(noteId: string, partId: string, fils: unknown[], recap: string) {
    return this.a<boolean>('enregistrerFils', { noteId, partId, fils, recap });
  }
  /** Writes the wire summary card of a model part; answers its id. */
  recapFils(noteId: string, partId: string, texte: string) {
    return this.a<string | null>('recapFils', { noteId, partId, texte });
  }
  retenirPlis(noteId: string, ids: string[]) { return this.a<null>('retenirPlis', { noteId, ids }); }
  textePhoto(noteId: string, partId: string) { return this.a<string | null>('textePhoto', { noteId, partId }); }

  // Settings owned by the repository
  nomsGroupes() { return this.a<string[] | null>('nomsGroupes'); }
  retenirNomsGroupes(liste: string[] | null) { return this.a<null>('retenirNomsGroupes', { liste }); }

  // Stored files
  urlFichier(hash: string) { return this.a<string | null>('urlFichier', { hash }); }
  /** The stored descriptors among `hashes` (unknown ones left out). */
  descripteursFichiers(hashes: string[]) { return this.a<unknown[]>('descripteursFichiers', { hashes }); }

  // Views computed by the core
  liste(demande: DemandeListe) { return this.a<ResultatListe>('liste', { ...demande }); }
  vueNote(id: string, langue: string) { return this.a<VueNote | null>('vueNote', { id, langue }); }
  codeSynchro() { return this.a<string>('codeSynchro'); }

  // A note's versions, local to this device (newest first)
  versions(noteId: string) { return this.a<VersionListee[]>('versions', { noteId }); }
  lireVersion(noteId: string, version: number) { return this.a<VersionLue | null>('lireVersion', { noteId, version }); }
  /** Saves the version as a new edit; the current text becomes a version. */
  restaurerVersion(noteId: string, version: number) { return this.a<Note | null>('restaurerVersion', { noteId, version }); }
  /** True once after a merge replaced a recent edit of this device. */
  avisVersions(noteId: string) { return this.a<boolean>('avisVersions', { noteId }); }

  // Note files and backups: paths chosen through the host's dialogs
  nomFichierNote(titre: string, repli: string) { return this.a<{ nom: string }>('nomFichierNote', { titre, repli }); }
  exporterNote(noteId: string, chemin: string) { return this.a<unknown>('exporterNote', { noteId, chemin }); }
  // Word export and the print layout; `cartes` null is every card, `photos` the parts shown undrawn
  /** The proposed file name; an untitled note is named in `langue`. */
  nomFichierWord(noteId: string, langue: string) { return this.a<{ nom: string }>('nomFichierWord', { noteId, langue }); }
  exporterWord(noteId: string, chemin: string, choix: ChoixExport, langue: string) {
    return this.a<{ chemin: string }>('exporterWord', { noteId, chemin, ...choix, langue });
  }
  miseEnPageImpression(noteId: string, choix: ChoixExport, langue: string) {
    return this.a<{ titre: string; html: string; nom: string }>('miseEnPageImpression', { noteId, ...choix, langue });
  }
  examinerFichier(chemin: string) { return this.a<FichierExamine>('examinerFichier', { chemin }); }
  /** `titre` is the new note's display title in `langue`. */
  importerFichierNote(chemin: string, langue: string) {
    return this.a<{ id: string; titre: string }>('importerFichierNote', { chemin, langue });
  }
  nomSauvegarde(maintenant?: string) { return this.a<{ nom: string }>('nomSauvegarde', instant(maintenant)); }
  sauvegarder(chemin: string, maintenant?: string) {
    return this.a<BilanSauvegarde>('sauvegarder', { chemin, ...instant(maintenant) });
  }
  lireSauvegarde(chemin: string) { return this.a<ApercuSauvegarde>('lireSauvegarde', { chemin }); }
  restaurerSauvegarde(chemin: string) { return this.a<{ nombre: number }>('restaurerSauvegarde', { chemin }); }
  tenterSauvegardeAuto(options: { force?: boolean; maintenant?: string } = {}) {
    return this.a<EssaiSauvegardeAuto>('tenterSauvegardeAuto', { ...(options.force ? { force: true } : {}), ...instant(options.maintenant) });
  }
  rappelSauvegarde(maintenant?: string) { return this.a<Rappel>('rappelSauvegarde', instant(maintenant)); }
}
