// Plugs note files and backups into the shell's hooks: import, the settings'
// backup section and the schedule. Sending a note file is one of the export
// actions (export/brancher.ts).

import type { Depot } from '../../common/depot';
import type { Plateforme } from '../../common/plateforme';
import { crochets } from '../shell/crochets';
import { demarrerSauvegardeAuto, rappelSauvegarde } from './calendrier';
import { importerFichierNote } from './fichier-note';
import { carteSauvegarde } from './section';

export function brancherEchange(depot: Depot, plateforme: Plateforme): void {
  crochets.importerFichier = (fichier, options) => importerFichierNote(depot, fichier.chemin, options);
  crochets.carteSauvegarde = carteSauvegarde;
  crochets.sauvegardeDemarrage = async (d, p) => {
    // The reminder comes after the first attempt, which may have just made a backup.
    await demarrerSauvegardeAuto(d).catch((e) => console.error('automatic backup:', e));
    await rappelSauvegarde(d, p);
  };
}
