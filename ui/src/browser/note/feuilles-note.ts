// The note screen's sheets: grouping (name field, suggestion chips, existing
// groups), adding into a group, the note menu, the camera series and the
// choice of how to arrange several added photos.

import { h } from '../dom';
import { t } from '../../common/i18n';
import { nomUnique } from '../../common/nom-unique';
import type { Bloc } from '../../common/types';
import { feuilleActions, feuilleLibre, type ActionFeuille } from '../feuilles';

export type ChoixGroupe = { titre: string } | { groupe: string };

/** Calls `f` once when the sheet's backdrop leaves the page, however it was closed. */
function quandFermee(sheet: HTMLElement, f: () => void): void {
  const fond = sheet.parentElement;
  const observateur = new MutationObserver(() => {
    if (fond && !fond.isConnected) {
      observateur.disconnect();
      f();
    }
  });
  observateur.observe(document.body, { childList: true });
}

const bouton = (classe: string, texte: string, faire: () => void): HTMLButtonElement =>
  h('button', { type: 'button', class: classe, onclick: faire }, texte);

/** The grouping sheet; `choisir` runs once the user picked a new name or an existing group. */
export function feuilleGrouper(nombre: number, suggestions: string[], existants: Bloc[], choisir: (c: ChoixGroupe) => void): void {
  const titre = t('note.grouperTitre', { count: nombre });
  const { sheet, fermer } = feuilleLibre(titre);
  const titres = existants.map((g) => String(g.texte ?? ''));
  const champ = h('input', {
    type: 'text',
    class: 'group-input',
    placeholder: t('note.nomGroupe'),
    'aria-label': t('note.nomGroupe'),
    autocomplete: 'off',
  });
  const creer = (): void => {
    fermer();
    choisir({ titre: champ.value });
  };
  champ.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      creer();
    }
  });
  sheet.append(
    h('p', { class: 'hint sheet-titre' }, titre),
    champ,
    h(
      'div',
      { class: 'chips' },
      suggestions.map((nom) =>
        bouton('chip', nom, () => {
          champ.value = nomUnique(nom, titres);
          champ.focus();
        }),
      ),
    ),
    bouton('btn wide primary creer-groupe', t('note.creerGroupe'), creer),
  );
  if (existants.length) {
    sheet.append(
      h('p', { class: 'hint' }, t('note.ouGroupeExistant')),
      ...existants.map((g) =>
        bouton('btn wide groupe-existant', '📁 ' + (String(g.texte ?? '').trim() || t('note.groupe')), () => {
          fermer();
          choisir({ groupe: g.id });
        }),
      ),
    );
  }
  sheet.append(bouton('btn wide ghost', t('note.annuler'), fermer));
  requestAnimationFrame(() => champ.focus());
}

export interface EntreesAjout {
  camera(): void;
  galerie(): void;
  pdf(): void;
  maquette(): void;
  texte(): void;
}

export function feuilleAjouterDans(groupe: Bloc, e: EntreesAjout): void {
  const nom = String(groupe.texte ?? '').trim() || t('note.ceGroupe');
  feuilleActions(t('note.ajouterDans', { nom }), [
    { texte: '📷 ' + t('note.prendrePhoto'), principal: true, faire: e.camera },
    { texte: '🖼️ ' + t('note.photosGalerie'), faire: e.galerie },
    { texte: '📄 ' + t('note.pdfBouton'), faire: e.pdf },
    { texte: '🏗 ' + t('note.maquetteIfc'), faire: e.maquette },
    { texte: '✍️ ' + t('note.ajouterTexte'), faire: e.texte },
  ]);
}

export interface EntreesMenu {
  exports: ActionFeuille[];
  aDesGroupes: boolean;
  toutOuvrir(): void;
  toutRefermer(): void;
}

export function menuNote(m: EntreesMenu): void {
  const { sheet, fermer } = feuilleLibre(t('menuNote.menu'));
  const puis = (f: () => void) => () => {
    fermer();
    f();
  };
  sheet.append(...m.exports.map((a) => bouton('btn wide' + (a.principal ? ' primary' : '') + (a.danger ? ' danger' : ''), a.texte, puis(a.faire))));
  if (m.aDesGroupes) {
    sheet.append(
      h(
        'div',
        { class: 'menu-plis' },
        bouton('btn', '▾ ' + t('menuNote.toutOuvrir'), puis(m.toutOuvrir)),
        bouton('btn', '▸ ' + t('menuNote.toutRefermer'), puis(m.toutRefermer)),
      ),
    );
  }
  sheet.append(bouton('btn wide ghost', t('menuNote.fermer'), fermer));
}

export interface SerieCamera {
  /** Takes one more picture; answers how many were added. */
  suivante(): Promise<void>;
  nombre(): number;
  terminer(): void;
}

/** The camera series sheet: "Photo suivante" while the user goes on, "Terminé" or the backdrop to stop. */
export function feuilleSerie(s: SerieCamera): void {
  const { sheet, fermer } = feuilleLibre(t('note.photoSuivante'), 'sheet serie-camera');
  const fond = sheet.parentElement!;
  let occupe = false;
  let termine = false;
  const compte = h('p', { class: 'hint' }, t('note.photosPrises', { count: s.nombre() }));
  const finir = (): void => {
    if (occupe || termine) return;
    termine = true;
    fermer();
    s.terminer();
  };
  sheet.append(
    compte,
    h('button', {
      type: 'button',
      class: 'btn wide primary grand',
      onclick: async () => {
        if (occupe) return;
        occupe = true;
        sheet.classList.add('occupe');
        sheet.inert = true;
        try {
          await s.suivante();
        } finally {
          occupe = false;
          sheet.classList.remove('occupe');
          sheet.inert = false;
          compte.textContent = t('note.photosPrises', { count: s.nombre() });
        }
      },
    }, '📷 ' + t('note.photoSuivante')),
    h('button', { type: 'button', class: 'btn wide', onclick: finir }, t('note.termine')),
  );
  // The backdrop's own click closes it; catch that to end the series once.
  fond.addEventListener('click', (e) => {
    if (e.target === fond && !termine) {
      if (occupe) {
        e.stopImmediatePropagation();
        return;
      }
      termine = true;
      s.terminer();
    }
  }, { capture: true });
}

/** Several photos added: one card for all, or one card per photo (any other way of closing too). */
export function feuilleRanger(nombre: number, fusionner: () => void, separer: () => void): void {
  const titre = t('note.rangerPhotos', { count: nombre });
  const { sheet, fermer } = feuilleLibre(titre);
  let choisi = false;
  sheet.append(
    h('p', { class: 'hint' }, titre),
    bouton('btn wide primary', '🔗 ' + t('note.toutDansUneCarte'), () => {
      choisi = true;
      fermer();
    }),
    bouton('btn wide ghost', t('note.uneCarteParPhoto'), fermer),
  );
  quandFermee(sheet, () => (choisi ? fusionner() : separer()));
}
