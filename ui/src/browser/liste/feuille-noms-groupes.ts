// The sheet that edits the group-name suggestions offered when cards are grouped.

import { h } from '../dom';
import { t } from '../../common/i18n';
import { echanger, nomsDepart, retirer } from '../../common/noms-groupes';
import type { Depot } from '../../common/depot';
import { confirmer, feuilleLibre } from '../feuilles';

const erreur = (e: unknown) => console.error(e);

export async function ouvrirNomsGroupes(depot: Depot, edites?: string[]): Promise<void> {
  let noms = edites ?? nomsDepart(await depot.nomsGroupes(), t('note.suggestionsGroupes'));
  const { sheet, fermer } = feuilleLibre(t('nomsGroupes.titre'), 'sheet noms-sheet');
  const lignes = h('div', { class: 'noms-lignes' });

  // Every tool starts from what the fields hold now, not from the last drawing.
  const lire = () => Array.from(lignes.querySelectorAll<HTMLInputElement>('input.nom-groupe'), (c) => c.value);
  const outil = (texte: string, cle: string, desactive: boolean, faire: () => string[], danger = false) =>
    h(
      'button',
      {
        class: danger ? 'tool danger' : 'tool',
        type: 'button',
        disabled: desactive,
        'aria-label': t(cle),
        title: t(cle),
        onclick: () => {
          noms = faire();
          dessiner();
        },
      },
      texte,
    );
  const dessiner = () => {
    if (noms.length === 0) {
      lignes.replaceChildren(h('p', { class: 'hint' }, t('nomsGroupes.vide')));
      return;
    }
    lignes.replaceChildren(
      ...noms.map((nom, i) =>
        h(
          'div',
          { class: 'nom-ligne' },
          h('input', { class: 'nom-groupe', type: 'text', value: nom, maxLength: 60, 'aria-label': t('nomsGroupes.nom', { n: i + 1 }) }),
          outil('▲', 'nomsGroupes.monter', i === 0, () => echanger(lire(), i, i - 1)),
          outil('▼', 'nomsGroupes.descendre', i === noms.length - 1, () => echanger(lire(), i, i + 1)),
          outil('🗑', 'nomsGroupes.supprimer', false, () => retirer(lire(), i), true),
        ),
      ),
    );
  };
  dessiner();

  sheet.append(
    h('h2', { class: 'sheet-titre' }, t('nomsGroupes.titre')),
    h('p', { class: 'hint' }, t('nomsGroupes.aide')),
    lignes,
    h(
      'button',
      {
        class: 'btn wide',
        type: 'button',
        onclick: () => {
          noms = [...lire(), ''];
          dessiner();
          const champs = lignes.querySelectorAll<HTMLInputElement>('input.nom-groupe');
          champs[champs.length - 1]?.focus();
        },
      },
      '＋ ' + t('nomsGroupes.ajouter'),
    ),
    h(
      'button',
      {
        class: 'btn wide primary',
        type: 'button',
        onclick: () => {
          const liste = lire();
          fermer();
          void depot.retenirNomsGroupes(liste).catch(erreur);
        },
      },
      t('nomsGroupes.enregistrer'),
    ),
    h(
      'button',
      {
        class: 'btn wide',
        type: 'button',
        onclick: async () => {
          const liste = lire();
          fermer();
          if (await confirmer(t('nomsGroupes.origineQuestion'), t('nomsGroupes.origineOui'))) {
            await depot.retenirNomsGroupes(null);
          } else {
            await ouvrirNomsGroupes(depot, liste);
          }
        },
      },
      t('nomsGroupes.origine'),
    ),
    h('button', { class: 'btn wide ghost', type: 'button', onclick: fermer }, t('note.annuler')),
  );
}
