// The page's features, built once for main.ts and handed to the shell, which
// gives each screen the ones it calls: the export actions, note files and
// backups, the photo viewer and the 3D viewer.

import type { Depot } from './common/depot';
import type { Plateforme } from './common/plateforme';
import { creerExportsNote } from './browser/export/exports-note';
import { ouvrirMaquetteNote } from './browser/maquette/ouverture-note';
import { creerVisionneuse } from './browser/photos/visionneuse';
import { demarrerSauvegardes } from './browser/sauvegarde/calendrier';
import { envoyerFichierNote, importerFichierNote } from './browser/sauvegarde/fichier-note';
import { carteSauvegarde } from './browser/sauvegarde/section';
import type { Services } from './browser/shell/services';

export function creerServices(depot: Depot, plateforme: Plateforme): Services {
  return {
    importerFichier: (fichier, options) => importerFichierNote(depot, fichier.chemin, options),
    sauvegardeDemarrage: () => demarrerSauvegardes(depot, plateforme),
    carteSauvegarde: () => carteSauvegarde(depot, plateforme),
    exportsNote: creerExportsNote(depot, plateforme, (noteId) => envoyerFichierNote(depot, plateforme, noteId)),
    visionneuse: creerVisionneuse,
    ouvrirMaquette: ouvrirMaquetteNote,
  };
}
