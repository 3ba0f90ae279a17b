// A group: its head (fold button, title field, count), its tools (add into
// the group, ungroup), its handle and, unfolded only, its member cards.

import { h } from '../dom';
import { t } from '../../common/i18n';
import { compteGroupe } from '../../common/cartes-note';
import type { Bloc } from '../../common/types';
import { construireCarte, poignee, type ActionsCartes, type Affichage } from './faces';

export interface ActionsGroupe extends ActionsCartes {
  plier(groupeId: string): void;
  degrouper(groupeId: string): void;
  ajouterDans(groupe: Bloc): void;
  titreGroupe(groupeId: string, texte: string): void;
}

export function construireGroupe(entete: Bloc, membres: Bloc[], plie: boolean, a: Affichage, actions: ActionsGroupe): HTMLElement {
  const compte = compteGroupe(membres);
  const titre = h('input', {
    type: 'text',
    class: 'group-title',
    value: typeof entete.texte === 'string' ? entete.texte : '',
    placeholder: t('note.groupe'),
    'aria-label': t('note.groupe'),
    autocomplete: 'off',
    oninput: () => actions.titreGroupe(entete.id, titre.value),
  });
  const tete = h(
    'div',
    { class: 'group-head' },
    h('button', {
      type: 'button',
      class: 'fold',
      'aria-label': t(plie ? 'note.deplier' : 'note.replier'),
      'aria-expanded': plie ? 'false' : 'true',
      title: t(plie ? 'note.deplier' : 'note.replier'),
      onclick: () => actions.plier(entete.id),
    }, plie ? '▸' : '▾'),
    titre,
    h('span', { class: 'group-count' }, t(compte.cle, { count: compte.count })),
    poignee(),
  );
  const outils = h(
    'div',
    { class: 'group-tools' },
    h('button', { type: 'button', class: 'btn group-add', onclick: () => actions.ajouterDans(entete) }, '＋ ' + t('note.ajouter')),
    h('span', { class: 'espace' }),
    h('button', { type: 'button', class: 'btn ghost group-ungroup', onclick: () => actions.degrouper(entete.id) }, t('note.degrouper')),
  );
  // A folded group's members are not built at all.
  const items = plie
    ? null
    : h(
        'div',
        { class: 'group-items' },
        membres.length ? membres.map((m) => construireCarte(m, a, actions)) : h('p', { class: 'hint group-vide' }, t('note.groupeVide')),
      );
  return h('div', { class: 'group' + (plie ? ' folded' : ''), 'data-group': entete.id }, tete, outils, items);
}
