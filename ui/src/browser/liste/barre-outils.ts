// The toolbar: search field (searching after a 250 ms pause), sort choice and,
// in the narrow layout, the filter group.

import { h } from '../dom';
import { t } from '../../common/i18n';
import { CLES_TRI, type CleTri } from '../../common/types';
import { nomFiltre, type Rendu } from './contexte';
import { entonnoir } from './icones';
import { avecRaccourci, touches } from '../clavier/raccourcis';
import { ouvrirFeuilleFiltre } from './dossiers';

export const PAUSE_RECHERCHE_MS = 250;

const erreur = (e: unknown) => console.error(e);

export interface BarreOutils {
  element: HTMLElement;
  /** Redraws the filter group from the latest answer (a folder renamed or gone). */
  actualiser(): void;
  liberer(): void;
}

export function barreOutils(r: Rendu, chercher: () => void): BarreOutils {
  let minuterie: ReturnType<typeof setTimeout> | undefined;
  const recherche = h('input', {
    class: 'recherche',
    type: 'search',
    value: r.etat.recherche,
    placeholder: t('liste.rechercher'),
    'aria-label': t('liste.rechercher'),
    title: avecRaccourci(t('liste.rechercher'), touches('F')),
    autocomplete: 'off',
    spellcheck: false,
  });
  // The text is the list state's at once, so a render that comes within the
  // pause (a tab pressed, a note received) builds the field and the list with
  // it rather than with the text before; only the search waits for the pause.
  recherche.addEventListener('input', () => {
    r.etat.recherche = recherche.value;
    clearTimeout(minuterie);
    minuterie = setTimeout(chercher, PAUSE_RECHERCHE_MS);
  });

  const tri = h(
    'select',
    { class: 'tri', 'aria-label': t('liste.trierNotes'), onchange: () => void r.changerEtat({ tri: tri.value as CleTri }).catch(erreur) },
    CLES_TRI.map((cle) => h('option', { value: cle }, t('tri.' + cle))),
  );
  tri.value = r.etat.tri;

  const groupeFiltre = () => {
    const filtre = r.resultat.filtre;
    const filtre_actif = filtre !== 'all';
    return h(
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
  };
  const filtreChoisi = () => (r.resultat.filtre !== 'all' ? h('div', { class: 'filtre-choisi' }, nomFiltre(r.resultat, r.resultat.filtre, t)) : null);

  const ligneTri = h('div', { class: 'tri-ligne' }, h('span', { class: 'tri-label' }, t('liste.trierLabel')), tri);
  const element = h('div', { class: 'toolbar' }, recherche, ligneTri);
  // The narrow layout's filter group and chosen folder, redrawn on each change of them.
  let morceaux: Array<HTMLElement | null> = [];
  const actualiser = () => {
    if (r.bureau) return;
    morceaux.forEach((m) => m?.remove());
    morceaux = [groupeFiltre(), filtreChoisi()];
    ligneTri.append(morceaux[0]!);
    if (morceaux[1]) element.append(morceaux[1]);
  };
  actualiser();
  return { element, actualiser, liberer: () => clearTimeout(minuterie) };
}
