// One row of the note list: the card, the swipe strip and actions under it,
// and the hover bar for fine pointers.

import { h } from '../dom';
import { dateCourte, t } from '../../common/i18n';
import { ligneDate } from '../../common/liste-textes';
import type { CleTri, LigneListe, Onglet } from '../../common/types';

export type ActionRangee = 'statut' | 'ranger' | 'exporter' | 'supprimer';

export interface ActionsRangee {
  ouvrir(id: string): void;
  /** The row's actions as a sheet (context-menu key, Shift+F10, right click). */
  feuille?(id: string): void;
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

/** The texts every row shares, looked up once per refresh rather than once per row. */
export interface TextesRangee {
  ranger: string;
  exporter: string;
  supprimer: string;
  versTraite: string;
  versATraiter: string;
  marquerTraitee: string;
  remettreATraiter: string;
  traitee: string;
  date: (iso: string) => string;
}

export function textesRangee(tri: CleTri): TextesRangee {
  const cle = ligneDate(tri, { cree_le: '', modifie_le: '' }).cle;
  // The date message is split once around its placeholder.
  const [avant, apres = ''] = t(cle, { date: '\u0000' }).split('\u0000');
  return {
    ranger: t('liste.ranger'),
    exporter: t('liste.exporter'),
    supprimer: t('liste.supprimer'),
    versTraite: '✓ ' + t('liste.traite'),
    versATraiter: '↩️ ' + t('liste.aTraiter'),
    marquerTraitee: t('liste.marquerTraitee'),
    remettreATraiter: t('liste.remettreATraiter'),
    traitee: '✓ ' + t('liste.traitee'),
    date: (iso) => avant + dateCourte(iso) + apres,
  };
}

function vignette(ligne: LigneListe): HTMLElement | null {
  if (ligne.vignette) {
    const img = h('img', { class: 'thumb', src: ligne.vignette, alt: '', loading: 'lazy', decoding: 'async' });
    img.draggable = false;
    return img;
  }
  // A first picture whose content never reached this device.
  if (ligne.photo) return h('div', { class: 'thumb empty', 'aria-hidden': 'true' });
  return null;
}

/**
 * Builds the rows of one refresh. Each row is a copy of a model row built once
 * (cloning is several times faster than building thousands of elements one by
 * one); only its id, title, date, tag and thumbnail are filled in. Rows hold no
 * listener: the list answers clicks and drags for all of them (`ecouterRangees`).
 */
export function fabriqueRangees(options: OptionsRangee, x: TextesRangee): (ligne: LigneListe) => HTMLElement {
  const bouton = (classe: string, texte: string | Node[], titre: string, action: ActionRangee) =>
    h('button', { class: classe, type: 'button', title: titre, 'aria-label': titre, 'data-action': action }, texte);
  const modele = (traitee: boolean): HTMLElement => {
    const statut = traitee ? x.versATraiter : x.versTraite;
    const carte = h('a', { class: 'card', href: '#' }, h('div', { class: 'card-corps' }, h('div', { class: 'card-text' }), h('div', { class: 'meta' })));
    // Links drag their address by default; only the whole row is dragged.
    carte.draggable = false;
    return h(
      'div',
      // The enumerated value, not an empty attribute, whatever sets it (property or attribute).
      { class: traitee ? 'swipe traitee' : 'swipe', draggable: options.glissable ? 'true' : null },
      h('div', { class: 'swipe-statut', 'aria-hidden': 'true' }, statut),
      h(
        'div',
        { class: 'swipe-actions' },
        bouton('swipe-btn ranger', '📁 ' + x.ranger, x.ranger, 'ranger'),
        bouton('swipe-btn exporter', '📤 ' + x.exporter, x.exporter, 'exporter'),
        bouton('swipe-btn supprimer', '🗑 ' + x.supprimer, x.supprimer, 'supprimer'),
      ),
      carte,
      h(
        'div',
        { class: 'hover-actions' },
        // Its word goes in a narrow window, so that the bar leaves the middle of the card free to click.
        bouton('tool statut', [document.createTextNode(statut.slice(0, statut.indexOf(' '))), h('span', { class: 'mot' }, statut.slice(statut.indexOf(' ')))], traitee ? x.remettreATraiter : x.marquerTraitee, 'statut'),
        bouton('tool', '📁', x.ranger, 'ranger'),
        bouton('tool', '📤', x.exporter, 'exporter'),
        bouton('tool danger', '🗑', x.supprimer, 'supprimer'),
      ),
    );
  };
  const modeles = { a_traiter: modele(false), traite: modele(true) };

  return (ligne) => {
    const traitee = ligne.statut === 'traite';
    const el = modeles[traitee ? 'traite' : 'a_traiter'].cloneNode(true) as HTMLElement;
    el.dataset.id = ligne.id;
    const carte = el.children[2] as HTMLAnchorElement;
    const corps = carte.firstElementChild!;
    corps.firstElementChild!.textContent = ligne.titre;
    const meta = corps.lastElementChild!;
    meta.textContent = x.date(ligneDate(options.tri, ligne).iso);
    if (options.onglet === 'tous' && traitee) meta.append(' · ', h('span', { class: 'tag traitee' }, x.traitee));
    const image = vignette(ligne);
    if (image) carte.appendChild(image);
    return el;
  };
}

/** One row on its own. */
export function rangee(ligne: LigneListe, options: OptionsRangee, x: TextesRangee): HTMLElement {
  return fabriqueRangees(options, x)(ligne);
}

/** One set of listeners on the list for every row: opening, the four actions, and dragging. */
export function ecouterRangees(liste: HTMLElement, actions: ActionsRangee): () => void {
  const clic = (e: MouseEvent) => {
    if (e.defaultPrevented) return;
    const cible = e.target as Element | null;
    const ligne = cible?.closest<HTMLElement>('.swipe');
    const id = ligne?.dataset.id;
    if (!ligne || !id || !liste.contains(ligne)) return;
    const bouton = cible!.closest<HTMLElement>('[data-action]');
    if (bouton) {
      actions[bouton.dataset.action as ActionRangee]?.(id);
    } else if (cible!.closest('.card')) {
      e.preventDefault();
      actions.ouvrir(id);
    }
  };
  const debutGlisse = (e: DragEvent) => {
    const ligne = (e.target as Element | null)?.closest<HTMLElement>('.swipe[draggable="true"]');
    if (!ligne || !e.dataTransfer) return;
    e.dataTransfer.setData('text/plain', ligne.dataset.id ?? '');
    e.dataTransfer.effectAllowed = 'move';
    ligne.classList.add('dragging');
  };
  const finGlisse = (e: DragEvent) => (e.target as Element | null)?.closest('.swipe')?.classList.remove('dragging');
  const idSous = (e: Event): string | undefined => {
    const ligne = (e.target as Element | null)?.closest<HTMLElement>('.swipe');
    return ligne && liste.contains(ligne) ? ligne.dataset.id : undefined;
  };
  // The context-menu key and Shift+F10 open the row's actions; a right click too.
  const touche = (e: KeyboardEvent) => {
    if (!actions.feuille || e.ctrlKey || e.altKey || e.metaKey) return;
    if (!(e.key === 'ContextMenu' && !e.shiftKey) && !(e.key === 'F10' && e.shiftKey)) return;
    const id = idSous(e);
    if (!id) return;
    e.preventDefault();
    actions.feuille(id);
  };
  const menu = (e: MouseEvent) => {
    const id = actions.feuille ? idSous(e) : undefined;
    if (!id) return;
    e.preventDefault();
    // The same key may also bring a context-menu event: one sheet only.
    if (!document.querySelector('.sheet-backdrop')) actions.feuille!(id);
  };
  liste.addEventListener('click', clic);
  liste.addEventListener('keydown', touche);
  liste.addEventListener('contextmenu', menu);
  liste.addEventListener('dragstart', debutGlisse);
  liste.addEventListener('dragend', finGlisse);
  return () => {
    liste.removeEventListener('click', clic);
    liste.removeEventListener('keydown', touche);
    liste.removeEventListener('contextmenu', menu);
    liste.removeEventListener('dragstart', debutGlisse);
    liste.removeEventListener('dragend', finGlisse);
  };
}
