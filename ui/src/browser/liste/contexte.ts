// What the shell hands to the list screen, and what one render shares
// between the list's pieces.

import type { Depot } from '../../common/depot';
import type { EtatListe } from '../../common/etat-liste';
import type { Plateforme } from '../../common/plateforme';
import type { ExportsNote } from '../export/exports-note';
import type { DemandeListe, LigneListe, ResultatListe } from '../../common/types';
import { langue } from '../../common/i18n';

export interface ContexteListe {
  depot: Depot;
  plateforme: Plateforme;
  etat: EtatListe;
  /** Desktop layout: the platform is a desktop and the window is at least 900 px wide. */
  bureau: boolean;
  note: (id: string) => Promise<void>;
  reglages: () => Promise<void>;
  importer: () => Promise<void>;
  /** The export actions of a row's export sheet. */
  exportsNote: ExportsNote;
  changerEtat: (changements: Partial<EtatListe>, rendre?: boolean) => Promise<void>;
}

/** One render's shared view: the context plus the latest result of the core's `liste`. */
export interface Rendu extends ContexteListe {
  resultat: ResultatListe;
  /** The row with this id among the pages of rows held, or undefined. */
  ligne(id: string): LigneListe | undefined;
  /** Closes the open swipe rows. */
  fermerLignes(): void;
}

export function demande(etat: EtatListe): DemandeListe {
  return { onglet: etat.onglet, recherche: etat.recherche, dossier: etat.dossier, tri: etat.tri, langue: langue() };
}

/** "Toutes les notes", "Sans dossier" or "📁 " and the folder's name. */
export function nomFiltre(resultat: ResultatListe, filtre: string, t: (cle: string) => string): string {
  if (filtre === 'all') return t('dossiers.toutes');
  if (filtre === 'none') return t('dossiers.sans');
  const d = resultat.dossiers.find((x) => x.id === filtre);
  return d ? '📁 ' + d.nom : t('dossiers.toutes');
}
