// The export actions offered for one note, the same for the note screen's menu
// and the list's export sheet: the PDF file, paper, Word, then the note file. Each action
// reports its own failure (a toast) and logs it.

import type { ChoixExport, Depot } from '../../common/depot';
import type { Plateforme } from '../../common/plateforme';
import type { ActionFeuille } from '../feuilles';
import { actionsExport } from './actions';
import { exporterPdfNote } from './impression';
import { imprimerNote } from './impression-papier';
import { exporterWordNote } from './word';

/** A note to export: the chosen cards (null: every card) and the photo parts to print undrawn (null: every picture as drawn). */
export interface CibleExport extends ChoixExport {
  noteId: string;
}

export type ExportsNote = (cible: CibleExport) => ActionFeuille[];

/** `envoyer` writes the note file (the note-file work's own action). */
export function creerExportsNote(depot: Depot, plateforme: Plateforme, envoyer: (noteId: string) => Promise<void>): ExportsNote {
  return ({ noteId, cartes, photos }) => {
    const choix = { cartes, photos };
    const erreur = (e: unknown) => console.error('export:', e);
    return actionsExport({
      pdf: () => void exporterPdfNote(depot, plateforme, noteId, choix).catch(erreur),
      imprimer: () => void imprimerNote(depot, plateforme, noteId, choix).catch(erreur),
      word: () => void exporterWordNote(depot, plateforme, noteId, choix).catch(erreur),
      envoyer: () => void envoyer(noteId).catch(erreur),
    });
  };
}
