// The top area that stays at the top while the page scrolls: back, status
// pill and delete on the first row; title field, display switch and menu on
// the second.

import { h } from '../dom';
import { t } from '../../common/i18n';
import { avecRaccourci } from '../clavier/raccourcis';
import type { Statut } from '../../common/types';

export interface ActionsHaut {
  retour(): void;
  basculerStatut(): void;
  supprimerNote(): void;
  titre(texte: string): void;
  affichage(elargi: boolean): void;
  menu(): void;
}

export interface Haut {
  element: HTMLElement;
  titre: HTMLInputElement;
  statut(s: Statut): void;
}

export function construireHaut(titreNote: string, a: ActionsHaut): Haut {
  const pill = h('button', { type: 'button', class: 'pill', onclick: () => a.basculerStatut() });
  const titre = h('input', {
    type: 'text',
    class: 'page-title',
    value: titreNote,
    placeholder: t('note.titre'),
    'aria-label': t('note.titre'),
    autocomplete: 'off',
    oninput: () => a.titre(titre.value),
  });
  let elargi = false;
  const gauche = h('span', { class: 'cote actif' }, t('menuNote.compact'));
  const droite = h('span', { class: 'cote' }, t('menuNote.elargi'));
  const interrupteur = h(
    'button',
    {
      type: 'button',
      role: 'switch',
      class: 'interrupteur',
      'aria-checked': 'false',
      'aria-label': t('menuNote.affichage'),
      title: t('menuNote.affichage'),
      onclick: () => {
        elargi = !elargi;
        interrupteur.setAttribute('aria-checked', String(elargi));
        interrupteur.classList.toggle('on', elargi);
        gauche.classList.toggle('actif', !elargi);
        droite.classList.toggle('actif', elargi);
        a.affichage(elargi);
      },
    },
    gauche,
    h('span', { class: 'glissiere' }, h('span', { class: 'bouton-glissiere' })),
    droite,
  );
  const element = h(
    'header',
    // `top` like every screen's header, so that the shared back selectors find it.
    { class: 'note-haut top' },
    h(
      'div',
      { class: 'haut-ligne' },
      h('button', { type: 'button', class: 'icon-btn back', title: avecRaccourci(t('note.retour'), t('clavier.echap')), onclick: () => a.retour() }, '‹ ' + t('note.retour')),
      pill,
      h('span', { class: 'espace' }),
      h('button', { type: 'button', class: 'btn ghost danger supprimer-note', onclick: () => a.supprimerNote() }, t('note.supprimer')),
    ),
    h(
      'div',
      { class: 'titre-ligne' },
      // The screen's one heading: the title field itself, so that it is read as the note's name.
      h('h1', { class: 'titre-note' }, titre),
      interrupteur,
      h('button', {
        type: 'button',
        class: 'icon-btn menu-note',
        'aria-label': t('menuNote.menu'),
        title: t('menuNote.menu'),
        onclick: () => a.menu(),
      }, '⋮'),
    ),
  );
  return {
    element,
    titre,
    statut(s) {
      const fait = s === 'traite';
      pill.className = 'pill ' + (fait ? 'ok' : 'off');
      pill.textContent = fait ? '✓ ' + t('note.marquerTraite') : t('note.marquerATraiter');
    },
  };
}
