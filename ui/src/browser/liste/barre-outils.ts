// The toolbar: search field (refreshing after a 250 ms pause), sort choice and,
// in the narrow layout, the filter group.

import { h } from '../dom';
import { t } from '../../common/i18n';
import { CLES_TRI, type CleTri } from '../../common/types';
import { nomFiltre, type Rendu } from './contexte';
import { entonnoir } from './icones';
import { ouvrirFeuilleFiltre } from './dossiers';

export const PAUSE_RECHERCHE_MS = 250;

const erreur = (e: unknown) => console.error(e);

export function barreOutils(r: Rendu, rafraichir: () => Promise<void>): { element: HTMLElement; liberer: () => void } {
  let minuterie: ReturnType<typeof setTimeout> | undefined;
  const recherche = h('input', {
    class: 'recherche',
    type: 'search',
    value: r.etat.recherche,
    placeholder: t('liste.rechercher'),
    'aria-label': t('liste.rechercher'),
    autocomplete: 'off',
    spellcheck: false,
  });
  recherche.addEventListener('input', () => {
    clearTimeout(minuterie);
    minuterie = setTimeout(() => {
      r.etat.recherche = recherche.value;
      void rafraichir().catch(erreur);
    }, PAUSE_RECHERCHE_MS);
  });

  const tri = h(
    'select',
    { class: 'tri', 'aria-label': t('liste.trierNotes'), onchange: () => void r.changerEtat({ tri: tri.value as CleTri }).catch(erreur) },
    CLES_TRI.map((cle) => h('option', { value: cle }, t('tri.' + cle))),
  );
  tri.value = r.etat.tri;

  const filtre = r.resultat.filtre;
  const filtre_actif = filtre !== 'all';
  const groupeFiltre = r.bureau
    ? null
    : h(
        'div',
        { class: filtre_actif ? 'filtre-groupe on' : 'filtre-groupe' },
        h(
          'button',
          { class: 'filtre-btn', type: 'button', 'aria-label': t('liste.filtre'), onclick: () => void ouvrirFeuilleFiltre(r).catch(erreur) },
          entonnoir(),
          h('span', null, t('liste.filtre')),
          filtre_actif ? h('span', { class: 'badge' }, '1') : null,
        ),
        filtre_actif
          ? h(
              'button',
              {
                class: 'filtre-clear',
                type: 'button',
                'aria-label': t('liste.enleverFiltre'),
                title: t('liste.enleverFiltre'),
                onclick: () => void r.changerEtat({ dossier: 'all' }).catch(erreur),
              },
              '✕',
            )
          : null,
      );

  const element = h(
    'div',
    { class: 'toolbar' },
    recherche,
    h('div', { class: 'tri-ligne' }, h('span', { class: 'tri-label' }, t('liste.trierLabel')), tri, groupeFiltre),
    !r.bureau && filtre_actif ? h('div', { class: 'filtre-choisi' }, nomFiltre(r.resultat, filtre, t)) : null,
  );
  return { element, liberer: () => clearTimeout(minuterie) };
}
