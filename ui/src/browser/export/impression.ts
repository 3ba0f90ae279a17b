// PDF export: the core lays the note out for paper, the user names the file
// in the save dialog, and the host prints that layout to it off-screen, as
// export-pdf does (text kept, pictures embedded as stored). The screen is not
// touched; paper goes through the system print dialog (`imprimer`).

import type { ChoixExport, Depot } from '../../common/depot';
import { messageEcriture } from '../../common/erreurs';
import { langue, t } from '../../common/i18n';
import type { Plateforme } from '../../common/plateforme';
import { toast } from '../toast';

/** Writes the note's print layout as a PDF where the user chooses; a cancelled dialog writes and shows nothing. */
export async function exporterPdfNote(depot: Depot, plateforme: Plateforme, noteId: string, choix: ChoixExport): Promise<void> {
  try {
    const mise = await depot.miseEnPageImpression(noteId, choix, langue());
    const chemin = await plateforme.cheminEnregistrement(mise.nom);
    if (!chemin) return;
    await plateforme.imprimerPdf(chemin, mise.html, langue());
  } catch (e) {
    console.error('PDF export:', e);
    toast(messageEcriture(e, t('menuNote.pdfImpossible')));
  }
}
