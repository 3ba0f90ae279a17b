// The list menu: import, group names, settings.

import { h, remplir } from '../dom';
import { t } from '../../common/i18n';
import { feuilleLibre } from '../feuilles';
import type { Rendu } from './contexte';
import { ouvrirNomsGroupes } from './feuille-noms-groupes';
import { avecRaccourci, touches } from '../clavier/raccourcis';

const erreur = (e: unknown) => console.error(e);

export function ouvrirMenu(r: Rendu): void {
  const { sheet, fermer } = feuilleLibre(t('liste.menu'));
  const entree = (texte: string, faire: () => Promise<void>, titre: string | null = null) =>
    h('button', { class: 'btn wide', type: 'button', title: titre, onclick: () => (fermer(), void faire().catch(erreur)) }, texte);
  remplir(
    sheet,
    [
      entree('📥 ' + t('liste.importer'), r.importer),
      entree('🏷️ ' + t('liste.nomsGroupes'), () => ouvrirNomsGroupes(r.depot)),
      entree('⚙️ ' + t('liste.reglages'), r.reglages, avecRaccourci(t('liste.reglages'), touches(','))),
      h('button', { class: 'btn wide ghost', type: 'button', onclick: fermer }, t('liste.fermer')),
    ],
  );
}
