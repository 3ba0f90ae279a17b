// Deleting a note, from the list or the note screen: the repository keeps it
// in the trash, and the toast offers the way straight back (Undo), as done and
// moving do.

import { t } from '../../common/i18n';
import type { Depot } from '../../common/depot';
import { DUREE_ANNULER, toast } from '../toast';

export async function supprimerAvecAnnuler(depot: Depot, id: string, titre: string): Promise<void> {
  await depot.supprimer(id);
  // Undo brings it back with a fresh stamp, so phones get it back too.
  toast('🗑 ' + t('corbeille.noteSupprimee', { titre }), { texte: t('liste.annuler'), faire: () => void depot.restaurerNote(id).catch((e) => console.error(e)) }, DUREE_ANNULER);
}
