// The bars fixed at the bottom: the add bar, and the selection bar shown in
// its place while cards are selected.

import { h, remplir } from '../dom';
import { t } from '../../common/i18n';
import type { BoutonsSelection } from '../../common/cartes-note';

export interface ActionsAjout {
  camera(): void;
  galerie(): void;
  pdf(): void;
  maquette(): void;
  texte(): void;
}

export function construireBarreAjout(a: ActionsAjout): HTMLElement {
  const b = (classe: string, texte: string, faire: () => void, titre?: string): HTMLButtonElement =>
    h('button', { type: 'button', class: 'btn ' + classe, title: titre ?? null, onclick: faire }, texte);
  return h(
    'div',
    { class: 'add-bar barre-bas' },
    b('primary ajout-photo', '📷 ' + t('note.photo'), a.camera),
    b('ajout-galerie', '🖼️ ' + t('note.galerie'), a.galerie),
    b('ajout-pdf', '📄 ' + t('note.pdfBouton'), a.pdf),
    b('ajout-ifc', '🏗 ' + t('note.ifcBouton'), a.maquette, t('note.maquetteIfc')),
    b('ajout-texte', '✍️ ' + t('note.ajouterTexte'), a.texte),
  );
}

export interface ActionsSelection {
  grouper(): void;
  fusionner(): void;
  defusionner(): void;
  sortir(): void;
  toutDecocher(): void;
}

export function remplirBarreSelection(barre: HTMLElement, nombre: number, boutons: BoutonsSelection, a: ActionsSelection): void {
  const b = (classe: string, texte: string, faire: () => void): HTMLButtonElement =>
    h('button', { type: 'button', class: 'btn ' + classe, onclick: faire }, texte);
  barre.replaceChildren();
  remplir(
    barre,
    h('span', { class: 'coches' }, t('note.coches', { count: nombre })),
    b('primary sel-grouper', '📁 ' + t('note.grouper'), a.grouper),
    boutons.fusionner && b('sel-fusionner', '🔗 ' + t('note.fusionner'), a.fusionner),
    boutons.defusionner && b('sel-defusionner', '✂️ ' + t('note.defusionner'), a.defusionner),
    boutons.sortir && b('sel-sortir', t('note.sortir'), a.sortir),
    h('button', {
      type: 'button',
      class: 'icon-btn sel-aucun',
      'aria-label': t('note.toutDecocher'),
      title: t('note.toutDecocher'),
      onclick: a.toutDecocher,
    }, '✕'),
  );
}
