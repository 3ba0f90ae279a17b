// Note files: sending one note to a file the user names, and importing one.
// The core reads and writes the files; the page only picks paths and talks.

import { codeErreur, messageEcriture } from '../../common/erreurs';
import { langue, t } from '../../common/i18n';
import type { Depot } from '../../common/depot';
import type { Plateforme } from '../../common/plateforme';
import { confirmer } from '../feuilles';
import { DUREE_ECHANGE, toast } from '../toast';

/**
 * Writes the stored note to a `.brivane` file chosen in the save dialog. The
 * caller has flushed pending edits: the core reads the note as stored.
 */
export async function envoyerFichierNote(depot: Depot, plateforme: Plateforme, noteId: string): Promise<void> {
  try {
    const note = await depot.lire(noteId);
    if (!note || note.supprime) return;
    // The file is named after the title the user typed, not the display title.
    const { nom } = await depot.nomFichierNote(String(note.titre ?? ''), t('menuNote.nomFichier'));
    const chemin = await plateforme.cheminEnregistrement(nom);
    if (!chemin) return;
    await depot.exporterNote(noteId, chemin);
  } catch (e) {
    console.error('note file:', e);
    toast(messageEcriture(e, t('menuNote.brivaneImpossible')));
  }
}

function signalerRefus(e: unknown): void {
  const code = codeErreur(e);
  if (code === 'sauvegarde') toast(t('sauvegarde.parReglages'), null, DUREE_ECHANGE);
  else if (code === 'version') toast(t('reglages.importVersion'));
  else {
    if (code !== 'illisible') console.error('import:', e);
    toast(t('reglages.importIllisible'));
  }
}

/**
 * Imports the note file at `chemin` as a new note; a backup archive is turned
 * away towards the settings. `demander` asks the user first (files handed
 * over by the system). Answers the new note's id, or null when nothing was stored.
 */
export async function importerFichierNote(depot: Depot, chemin: string, options: { demander: boolean }): Promise<string | null> {
  let titre: string;
  try {
    const examen = await depot.examinerFichier(chemin);
    if (examen.genre === 'sauvegarde') {
      toast(t('sauvegarde.parReglages'), null, DUREE_ECHANGE);
      return null;
    }
    titre = String(examen.titre ?? '');
  } catch (e) {
    signalerRefus(e);
    return null;
  }
  if (options.demander) {
    const question = t('reglages.ajouterQuestion', { titre: titre.trim() ? titre : t('liste.nouvelle') });
    if (!(await confirmer(question, t('reglages.ajouter'), false))) return null;
  }
  try {
    const note = await depot.importerFichierNote(chemin, langue());
    toast(t('reglages.importee', { titre: note.titre }));
    return note.id;
  } catch (e) {
    signalerRefus(e);
    return null;
  }
}
