// The backup made by hand and the restore: the user picks the paths, the
// core builds, reads and restores the archive.

import { codeErreur, messageEcriture } from '../../common/erreurs';
import { dateCourte, t } from '../../common/i18n';
import type { Depot } from '../../common/depot';
import type { Plateforme } from '../../common/plateforme';
import { confirmer } from '../feuilles';
import { choisirFichiers } from '../fichiers';
import { DUREE_ECHANGE, toast } from '../toast';

/**
 * Writes a full backup to a file chosen in the save dialog. Answers the
 * instant stored as the last backup, or null when cancelled or failed;
 * cancelling the dialog builds nothing.
 */
export async function sauvegardeManuelle(depot: Depot, plateforme: Plateforme): Promise<string | null> {
  try {
    const { nom } = await depot.nomSauvegarde();
    const chemin = await plateforme.cheminEnregistrement(nom);
    if (!chemin) return null;
    const bilan = await depot.sauvegarder(chemin);
    return bilan.derniere;
  } catch (e) {
    console.error('backup:', e);
    toast(messageEcriture(e, t('sauvegarde.erreur')), null, DUREE_ECHANGE);
    return null;
  }
}

/** The archive's date for the question: "?" when it carries none we can read. */
function dateArchive(creeLe: string): string {
  return (creeLe && dateCourte(creeLe)) || '?';
}

/** Picks an archive, asks with its note count and date, and restores it. */
export async function restaurer(depot: Depot, plateforme: Plateforme): Promise<void> {
  const [chemin] = await choisirFichiers(plateforme, '', { plusieurs: false });
  if (!chemin) return;
  let apercu;
  try {
    apercu = await depot.lireSauvegarde(chemin);
  } catch (e) {
    const version = codeErreur(e) === 'version';
    if (!version && codeErreur(e) !== 'illisible') console.error('backup read:', e);
    toast(t(version ? 'sauvegarde.version' : 'sauvegarde.illisible'), null, DUREE_ECHANGE);
    return;
  }
  const question = t('sauvegarde.question', { count: apercu.notes, date: dateArchive(apercu.cree_le) });
  if (!(await confirmer(question, t('sauvegarde.restaurerOui'), false))) return;
  try {
    const { nombre } = await depot.restaurerSauvegarde(chemin);
    toast(nombre > 0 ? t('sauvegarde.restauree', { count: nombre }) : t('sauvegarde.dejaAJour'), null, DUREE_ECHANGE);
  } catch (e) {
    console.error('restore:', e);
    toast(t('sauvegarde.erreurRestauration'), null, DUREE_ECHANGE);
  }
}
