// Card faces: text cards, document cards (one PDF or model), photo cards
// (a column of parts), the file faces of PDF and model parts, and the rail
// (selection circle, drag handle, trash) on the right of every card.

import { h } from '../dom';
import { t } from '../../common/i18n';
import { adresseApercu } from '../../common/plateforme';
import { texteTaille } from '../../common/taille-fichier';
import { faceDe, parties, type Partie } from '../../common/cartes-note';
import type { Bloc } from '../../common/types';
import { creerEditeur } from '../editeur/editeur';

export interface ResumeFils {
  nombre: number;
  metres: number;
}

/** What a render knows when it builds the faces. */
export interface Affichage {
  formes: Record<string, string>;
  /** Displayable address of stored bytes, or null when they are not on this device. */
  adresse(hash: string): string | null;
  /** Size of a stored file, when known. */
  taille(hash: string): number | undefined;
  /** The photo viewer's picture-choice rule. */
  cle(partie: Bloc): string;
  fils(partId: string): ResumeFils | null;
  selection: ReadonlySet<string>;
  peutOuvrirPdf: boolean;
  langue: string;
}

export interface ActionsCartes {
  cocher(carteId: string, oui: boolean): void;
  supprimer(carte: Bloc): void;
  ouvrirPhoto(partId: string): void;
  ouvrirPdf(partie: Bloc, adresse: string): void;
  ouvrirMaquette(partId: string): void;
}

export function poignee(): HTMLButtonElement {
  return h('button', { type: 'button', class: 'handle', 'aria-label': t('note.glisser'), title: t('note.glisser') }, '⋮⋮');
}

function rail(carte: Bloc, a: Affichage, actions: ActionsCartes): HTMLElement {
  const coche = h('input', {
    type: 'checkbox',
    class: 'select-dot',
    'aria-label': t('note.cocher'),
    checked: a.selection.has(carte.id),
    onchange: () => actions.cocher(carte.id, coche.checked),
  });
  return h(
    'div',
    { class: 'rail' },
    coche,
    poignee(),
    h('button', {
      type: 'button',
      class: 'trash',
      'aria-label': t('note.supprimer'),
      title: t('note.supprimer'),
      onclick: () => actions.supprimer(carte),
    }, '🗑'),
  );
}

function commentaire(carte: Bloc, a: Affichage, nom: string): HTMLElement {
  return creerEditeur({ id: carte.id, forme: a.formes[carte.id] ?? '', style: 'caption', placeholder: t('riche.commentaire'), nom });
}

const nombre = (langue: string, n: number): string =>
  new Intl.NumberFormat(langue, { minimumFractionDigits: 2, maximumFractionDigits: 2 }).format(n);

/** Wire summary of a model: "〰️ 3 fils, 12,40 m". */
export function texteFils(r: ResumeFils, langue: string): string {
  return `〰️ ${t('fils.nbFils', { count: r.nombre })}, ${nombre(langue, r.metres)} m`;
}

/**
 * The first page of a stored PDF, rendered by the host on first display, in a
 * box of fixed height so that nothing moves when it arrives. A PDF the host
 * cannot read simply has none.
 */
function apercuPdf(hash: string): HTMLElement {
  const img = h('img', { class: 'pdf-apercu', src: adresseApercu(hash), alt: '', loading: 'lazy' });
  img.draggable = false;
  img.onerror = () => img.remove();
  return img;
}

function faceFichier(p: Partie, a: Affichage, actions: ActionsCartes): HTMLElement {
  const b = p.bloc;
  const cle = String(b.cle ?? '');
  const adresse = cle ? a.adresse(cle) : null;
  const nom = typeof b.nom === 'string' && b.nom ? b.nom : '';
  if (p.genre === 'maquette') {
    const taille = typeof b.taille === 'number' && b.taille > 0 ? texteTaille(b.taille) : '';
    const fils = a.fils(p.id);
    const ligne = [taille, fils && fils.metres > 0 ? texteFils(fils, a.langue) : '', t('note.ouvrir3d')].filter(Boolean).join(' · ');
    return h(
      'button',
      { type: 'button', class: 'pdf-file maquette-file', 'data-partie': p.id, onclick: () => actions.ouvrirMaquette(p.id) },
      h('span', { class: 'badge-fichier ifc' }, 'IFC'),
      h('span', { class: 'fichier-texte' }, h('span', { class: 'fichier-nom' }, nom || t('note.maquette')), h('span', { class: 'fichier-ligne' }, ligne)),
    );
  }
  const ouvrable = !!adresse && a.peutOuvrirPdf;
  const octets = cle ? a.taille(cle) : undefined;
  const ligne = [octets !== undefined ? texteTaille(octets) : '', ouvrable ? t('note.ouvrir') : ''].filter(Boolean).join(' · ');
  const contenu = [
    adresse && apercuPdf(cle),
    h('span', { class: 'badge-fichier pdf' }, 'PDF'),
    h('span', { class: 'fichier-texte' }, h('span', { class: 'fichier-nom' }, nom || t('note.pdf')), ligne && h('span', { class: 'fichier-ligne' }, ligne)),
  ];
  if (!ouvrable) return h('div', { class: 'pdf-file missing', 'data-partie': p.id }, contenu);
  return h('button', { type: 'button', class: 'pdf-file', 'data-partie': p.id, onclick: () => actions.ouvrirPdf(b, adresse!) }, contenu);
}

function partiePhoto(p: Partie, a: Affichage, actions: ActionsCartes): HTMLElement {
  const cle = a.cle(p.bloc);
  const adresse = cle ? a.adresse(cle) : null;
  if (!adresse) return h('div', { class: 'photo-absente' }, t('note.photoAbsente'));
  const img = h('img', { class: 'vignette', src: adresse, alt: t('note.photo'), tabindex: '0', role: 'button', onclick: () => actions.ouvrirPhoto(p.id) });
  // Reached with Tab and opened with Enter or Space, as a button would be.
  img.addEventListener('keydown', (e) => {
    if ((e.key === 'Enter' || e.key === ' ') && !e.ctrlKey && !e.altKey && !e.metaKey) {
      e.preventDefault();
      actions.ouvrirPhoto(p.id);
    }
  });
  // The platform's own dragging of pictures would fight the long press.
  img.draggable = false;
  return img;
}

/** The element of one top-level card. */
export function construireCarte(carte: Bloc, a: Affichage, actions: ActionsCartes): HTMLElement {
  const face = faceDe(carte);
  const selection = a.selection.has(carte.id) ? ' selected' : '';
  if (face === 'texte') {
    return h(
      'div',
      { class: 'block text-block' + selection, 'data-id': carte.id },
      creerEditeur({ id: carte.id, forme: a.formes[carte.id] ?? '', style: 'paragraph', placeholder: t('riche.texte'), nom: t('riche.texteNom') }),
      rail(carte, a, actions),
    );
  }
  const liste = parties(carte);
  if (face === 'document') {
    return h(
      'div',
      { class: 'block pdf-block' + selection, 'data-id': carte.id },
      faceFichier(liste[0], a, actions),
      commentaire(carte, a, t('riche.commentaireDocument')),
      rail(carte, a, actions),
    );
  }
  const plusieurs = liste.length > 1;
  const cote = h(
    'div',
    { class: 'photo-side' },
    liste.map((p, i) =>
      h(
        'div',
        { class: 'part part-' + p.genre, 'data-partie': p.id, 'data-move': plusieurs ? String(i) : null },
        p.genre === 'photo' ? partiePhoto(p, a, actions) : faceFichier(p, a, actions),
      ),
    ),
  );
  return h(
    'div',
    { class: 'block photo-block' + selection, 'data-id': carte.id },
    cote,
    commentaire(carte, a, t('riche.commentairePhoto')),
    rail(carte, a, actions),
  );
}
