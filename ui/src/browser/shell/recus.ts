// Note files handed over by the host, imported one after another in arrival order.

import { Chaine } from '../../common/chaine';
import { t } from '../../common/i18n';
import type { FichierRecu } from '../../common/plateforme';
import { DUREE_ECHANGE, toast } from '../toast';
import { crochets } from './crochets';

export function fileDesRecus(ouvrirNote: (id: string) => void): (fichier: FichierRecu) => Promise<void> {
  const chaine = new Chaine();
  return (fichier) =>
    chaine.ajouter(async () => {
      const importer = crochets.importerFichier;
      if (!importer) {
        // Importing arrives with the note-file work; until then say so plainly.
        toast(t('provisoire.importIndisponible'), null, DUREE_ECHANGE);
        return;
      }
      const id = await importer(fichier, { demander: true });
      if (id) ouvrirNote(id);
    });
}
