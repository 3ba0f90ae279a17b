// Note files handed over by the host, imported one after another in arrival order.

import { Chaine } from '../../common/chaine';
import type { FichierRecu } from '../../common/plateforme';
import type { Services } from './services';

export function fileDesRecus(
  importer: Services['importerFichier'],
  ouvrirNote: (id: string) => void,
): (fichier: FichierRecu) => Promise<void> {
  const chaine = new Chaine();
  return (fichier) =>
    chaine.ajouter(async () => {
      const id = await importer(fichier, { demander: true });
      if (id) ouvrirNote(id);
    });
}
