// One row of the note list: the card, the swipe strip and actions under it,
// and the hover bar for fine pointers.

import { h } from '../dom';
import { dateCourte, t } from '../../common/i18n';
import { ligneDate } from '../../common/liste-textes';
import type { CleTri, LigneListe, Onglet } from '../../common/types';

export interface ActionsRangee {
  ouvrir(id: string): void;
  statut(id: string): void;
  ranger(id: string): void;
  exporter(id: string): void;
  supprimer(id: string): void;
}

export interface OptionsRangee {
  tri: CleTri;
  onglet: Onglet;
  glissable: boolean;
}

function vignette(ligne: LigneListe): HTMLElement | null {
  if (ligne.vignette) return h('img', { class: 'thumb', src: ligne.vignette, alt: '', loading: 'lazy', decoding: 'async', draggable: false });
  // A first picture whose content never reached this device.
  if (ligne.photo) return h('div', { class: 'thumb empty', 'aria-hidden': 'true' });
  return null;
}

export function texteStatut(ligne: LigneListe): string {
  return ligne.statut === 'traite' ? '↩️ ' + t('liste.aTraiter') : '✓ ' + t('liste.traite');
}

export function rangee(ligne: LigneListe, options: OptionsRangee, actions: ActionsRangee): HTMLElement {
  const { id } = ligne;
  const traitee = ligne.statut === 'traite';
  const date = ligneDate(options.tri, ligne);
  const bouton = (classe: string, texte: string, titre: string, faire: () => void) =>
    h('button', { class: classe, type: 'button', title: titre, 'aria-label': titre, onclick: (e: Event) => (e.stopPropagation(), faire()) }, texte);

  const carte = h(
    'a',
    {
      class: 'card',
      href: '#',
      draggable: false,
      onclick: (e: Event) => {
        e.preventDefault();
        actions.ouvrir(id);
      },
    },
    h(
      'div',
      { class: 'card-corps' },
      h('div', { class: 'card-text' }, ligne.titre),
      h(
        'div',
        { class: 'meta' },
        t(date.cle, { date: dateCourte(date.iso) }),
        options.onglet === 'tous' && traitee ? [' · ', h('span', { class: 'tag traitee' }, '✓ ' + t('liste.traitee'))] : null,
      ),
    ),
    vignette(ligne),
  );

  const ligneEl = h(
    'div',
    { class: traitee ? 'swipe traitee' : 'swipe', 'data-id': id, draggable: options.glissable || null },
    h('div', { class: 'swipe-statut', 'aria-hidden': 'true' }, texteStatut(ligne)),
    h(
      'div',
      { class: 'swipe-actions' },
      bouton('swipe-btn ranger', '📁 ' + t('liste.ranger'), t('liste.ranger'), () => actions.ranger(id)),
      bouton('swipe-btn exporter', '📤 ' + t('liste.exporter'), t('liste.exporter'), () => actions.exporter(id)),
      bouton('swipe-btn supprimer', '🗑 ' + t('liste.supprimer'), t('liste.supprimer'), () => actions.supprimer(id)),
    ),
    carte,
    h(
      'div',
      { class: 'hover-actions' },
      bouton('tool statut', texteStatut(ligne), t(traitee ? 'liste.remettreATraiter' : 'liste.marquerTraitee'), () => actions.statut(id)),
      bouton('tool', '📁', t('liste.ranger'), () => actions.ranger(id)),
      bouton('tool', '📤', t('liste.exporter'), () => actions.exporter(id)),
      bouton('tool danger', '🗑', t('liste.supprimer'), () => actions.supprimer(id)),
    ),
  );

  if (options.glissable) {
    ligneEl.addEventListener('dragstart', (e) => {
      if (!e.dataTransfer) return;
      e.dataTransfer.setData('text/plain', id);
      e.dataTransfer.effectAllowed = 'move';
      ligneEl.classList.add('dragging');
    });
    ligneEl.addEventListener('dragend', () => ligneEl.classList.remove('dragging'));
  }
  return ligneEl;
}
