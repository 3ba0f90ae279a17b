// The backup section of the settings: backup by hand, restore, the last
// backup's date, and the automatic backup card.

import { h } from '../dom';
import { dateCourte, t } from '../../common/i18n';
import type { Depot } from '../../common/depot';
import type { Plateforme } from '../../common/plateforme';
import { carteSauvegardeAuto } from './carte-auto';
import { restaurer, sauvegardeManuelle } from './manuelle';

export function carteSauvegarde(depot: Depot, plateforme: Plateforme): HTMLElement {
  const derniere = h('p', { class: 'muted derniere-sauvegarde' });
  const montrerDerniere = (iso: string | null) => {
    const date = iso ? dateCourte(iso) : '';
    derniere.textContent = date ? t('sauvegarde.derniere', { date }) : t('sauvegarde.jamais');
  };
  depot
    .lireMeta<string | null>('sauvegarde_derniere', null)
    .then((v) => montrerDerniere(typeof v === 'string' ? v : null))
    .catch((e) => console.error(e));

  const libelle = '💾 ' + t('sauvegarde.sauvegarder');
  const sauvegarder = h('button', { class: 'btn wide sauvegarder', type: 'button' }, libelle);
  sauvegarder.addEventListener('click', async () => {
    sauvegarder.disabled = true;
    sauvegarder.textContent = t('sauvegarde.enCours');
    try {
      const iso = await sauvegardeManuelle(depot, plateforme);
      if (iso) montrerDerniere(iso);
    } finally {
      sauvegarder.disabled = false;
      sauvegarder.textContent = libelle;
    }
  });
  const restaurerBouton = h(
    'button',
    { class: 'btn wide ghost restaurer', type: 'button', onclick: () => void restaurer(depot, plateforme).catch((e) => console.error(e)) },
    '♻️ ' + t('sauvegarde.restaurer'),
  );

  return h(
    'section',
    { class: 'carte-info sauvegarde' },
    h('h2', null, t('sauvegarde.titre')),
    h('p', null, t('sauvegarde.texte')),
    sauvegarder,
    restaurerBouton,
    derniere,
    h('p', { class: 'muted' }, t('sauvegarde.aide')),
    carteSauvegardeAuto(depot, plateforme, montrerDerniere),
  );
}
