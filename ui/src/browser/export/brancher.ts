// Plugs the export menu into the shell: the same three actions for the note
// screen's menu and the list's export sheet.

import type { Depot } from '../../common/depot';
import type { Plateforme } from '../../common/plateforme';
import { envoyerFichierNote } from '../sauvegarde/fichier-note';
import { crochets } from '../shell/crochets';
import { actionsExport } from './actions';
import { imprimerNote } from './impression';
import { exporterWordNote } from './word';

export function brancherExport(depot: Depot, plateforme: Plateforme): void {
  crochets.exportsNote = ({ ligne, cartes, photos }) => {
    const choix = { cartes, photos };
    const erreur = (e: unknown) => console.error('export:', e);
    return actionsExport({
      imprimer: () => void imprimerNote(depot, plateforme, ligne.id, choix).catch(erreur),
      word: () => void exporterWordNote(depot, plateforme, ligne.id, choix).catch(erreur),
      envoyer: () => void envoyerFichierNote(depot, plateforme, ligne.id).catch(erreur),
    });
  };
}
