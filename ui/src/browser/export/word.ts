// Word export: the user names the file in the save dialog, the core writes it.

import type { ChoixExport, Depot } from '../../common/depot';
import { messageEcriture } from '../../common/erreurs';
import { langue, t } from '../../common/i18n';
import type { Plateforme } from '../../common/plateforme';
import { toast } from '../toast';

/** Writes the note as a .docx where the user chooses; a cancelled dialog writes and shows nothing. */
export async function exporterWordNote(depot: Depot, plateforme: Plateforme, noteId: string, choix: ChoixExport): Promise<void> {
  try {
    const { nom } = await depot.nomFichierWord(noteId, langue());
    const chemin = await plateforme.cheminEnregistrement(nom);
    if (!chemin) return;
    await depot.exporterWord(noteId, chemin, choix, langue());
  } catch (e) {
    console.error('Word export:', e);
    toast(messageEcriture(e, t('menuNote.wordImpossible')));
  }
}
