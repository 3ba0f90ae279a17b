// The list menu: import (once the note-file work provides it), group names, settings.

import { h, remplir } from '../dom';
import { t } from '../../common/i18n';
import { feuilleLibre } from '../feuilles';
import { crochets } from '../shell/crochets';
import type { Rendu } from './contexte';
import { ouvrirNomsGroupes } from './feuille-noms-groupes';

const erreur = (e: unknown) => console.error(e);

export function ouvrirMenu(r: Rendu): void {
  const { sheet, fermer } = feuilleLibre(t('liste.menu'));
  const entree = (texte: string, faire: () => Promise<void>) =>
    h('button', { class: 'btn wide', type: 'button', onclick: () => (fermer(), void faire().catch(erreur)) }, texte);
  remplir(
    sheet,
    [
      crochets.importerFichier ? entree('📥 ' + t('liste.importer'), r.importer) : null,
      entree('🏷️ ' + t('liste.nomsGroupes'), () => ouvrirNomsGroupes(r.depot)),
      entree('⚙️ ' + t('liste.reglages'), r.reglages),
      h('button', { class: 'btn wide ghost', type: 'button', onclick: fermer }, t('liste.fermer')),
    ],
  );
}
