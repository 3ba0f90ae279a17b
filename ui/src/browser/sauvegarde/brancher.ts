// Plugs note files and backups into the shell's hooks: import, the send
// action of the export menus, the settings' backup section and the schedule.

import { t } from '../../common/i18n';
import type { Depot } from '../../common/depot';
import type { Plateforme } from '../../common/plateforme';
import type { LigneListe } from '../../common/types';
import type { ActionFeuille } from '../feuilles';
import { crochets } from '../shell/crochets';
import { demarrerSauvegardeAuto, rappelSauvegarde } from './calendrier';
import { envoyerFichierNote, importerFichierNote } from './fichier-note';
import { carteSauvegarde } from './section';

export function actionEnvoyer(depot: Depot, plateforme: Plateforme, ligne: LigneListe): ActionFeuille {
  return {
    texte: '📤 ' + t('menuNote.envoyerBrivane'),
    faire: () => void envoyerFichierNote(depot, plateforme, ligne.id).catch((e) => console.error(e)),
  };
}

export function brancherEchange(depot: Depot, plateforme: Plateforme): void {
  crochets.importerFichier = (fichier, options) => importerFichierNote(depot, fichier.chemin, options);
  // Sending comes last among the export actions, after those already offered.
  const avant = crochets.exportsNote;
  crochets.exportsNote = (ligne) => [...(avant ? avant(ligne) : []), actionEnvoyer(depot, plateforme, ligne)];
  crochets.carteSauvegarde = carteSauvegarde;
  crochets.sauvegardeDemarrage = async (d, p) => {
    // The reminder comes after the first attempt, which may have just made a backup.
    await demarrerSauvegardeAuto(d).catch((e) => console.error('automatic backup:', e));
    await rappelSauvegarde(d, p);
  };
}
