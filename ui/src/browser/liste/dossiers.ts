// Folders: the filter sheet (narrow layout), the sidebar (desktop layout) and
// the folder operations both offer.

import { h } from '../dom';
import { t } from '../../common/i18n';
import type { DossierListe, ResultatListe } from '../../common/types';
import { confirmer, feuilleLibre, questionTexte } from '../feuilles';
import { demande, type Rendu } from './contexte';
import { deplacer } from './actions-note';
import { ouvrirCorbeille } from '../corbeille/feuille-corbeille';

const erreur = (e: unknown) => console.error(e);

/** "all" keeps the tab; any other filter also switches to the "tous" tab. */
export function choisirFiltre(r: Rendu, filtre: string): Promise<void> {
  return filtre === 'all' ? r.changerEtat({ dossier: 'all' }) : r.changerEtat({ dossier: filtre, onglet: 'tous' });
}

async function renommer(r: Rendu, d: DossierListe): Promise<void> {
  const nom = await questionTexte(t('dossiers.nouveauNom'), d.nom);
  if (nom) await r.depot.renommerDossier(d.id, nom);
}

async function supprimer(r: Rendu, d: DossierListe): Promise<void> {
  if (!(await confirmer(t('dossiers.supprimerQuestion', { nom: d.nom }), t('dossiers.oui')))) return;
  await r.depot.supprimerDossier(d.id);
  if (r.etat.dossier === d.id) await r.changerEtat({ dossier: 'all' });
}

async function nouveau(r: Rendu): Promise<void> {
  const nom = await questionTexte(t('dossiers.nomNouveau'));
  if (!nom) return;
  const id = await r.depot.creerDossier(nom);
  await choisirFiltre(r, id);
}

function outils(d: DossierListe, renommerF: () => void, supprimerF: () => void): HTMLElement[] {
  return [
    h('button', { class: 'tool', type: 'button', 'aria-label': t('dossiers.renommer'), title: t('dossiers.renommer'), onclick: renommerF }, '✎'),
    h(
      'button',
      { class: 'tool danger', type: 'button', 'aria-label': t('dossiers.supprimer'), title: t('dossiers.supprimer'), onclick: supprimerF },
      '🗑',
    ),
  ];
}

function choixFiltre(texte: string, nombre: number, on: boolean, faire: () => void): HTMLElement {
  return h(
    'button',
    { class: on ? 'filtre on' : 'filtre', type: 'button', onclick: faire },
    h('span', { class: 'nom', title: texte }, (on ? '✓ ' : '') + texte),
    h('span', { class: 'nb' }, String(nombre)),
  );
}

/** The trash's line under the folders, with its count; it opens the trash, it is no filter. */
function ligneCorbeille(nombre: number, ouvrir: () => void): HTMLElement {
  return h(
    'div',
    { class: 'dossier-ligne corbeille', 'data-dossier': 'corbeille' },
    h('button', { class: 'filtre', type: 'button', 'aria-haspopup': 'dialog', onclick: ouvrir }, h('span', { class: 'nom' }, '🗑 ' + t('corbeille.titre')), h('span', { class: 'nb' }, String(nombre))),
  );
}

/** The filter sheet; it reads the folders and counts afresh each time it opens. */
export async function ouvrirFeuilleFiltre(r: Rendu): Promise<void> {
  // Only the folders and counts are needed, not the rows.
  const res: ResultatListe = await r.depot.liste({ ...demande(r.etat), nombre: 0 });
  const filtre = res.filtre;
  const { sheet, fermer } = feuilleLibre(t('liste.filtre'), 'sheet dossiers-sheet');
  const rouvrir = () => void ouvrirFeuilleFiltre(r).catch(erreur);
  const ligne = (texte: string, nombre: number, cle: string, d?: DossierListe) =>
    h(
      'div',
      { class: 'dossier-ligne' },
      choixFiltre(texte, nombre, filtre === cle, () => {
        fermer();
        void choisirFiltre(r, cle).catch(erreur);
      }),
      d
        ? outils(
            d,
            () => (fermer(), void renommer(r, d).then(rouvrir, erreur)),
            () => (fermer(), void supprimer(r, d).then(rouvrir, erreur)),
          )
        : null,
    );
  sheet.append(
    h('h2', { class: 'sheet-titre' }, t('dossiers.titre')),
    ligne('🗂️ ' + t('dossiers.toutes'), res.nbToutes, 'all'),
    ligne('📄 ' + t('dossiers.sans'), res.nbSans, 'none'),
    ...res.dossiers.map((d) => ligne('📁 ' + d.nom, d.nombre, d.id, d)),
    ligneCorbeille(res.nbCorbeille, () => (fermer(), ouvrirCorbeille(r.depot))),
    h('button', { class: 'btn wide', type: 'button', onclick: () => (fermer(), void nouveau(r).catch(erreur)) }, '＋ ' + t('dossiers.nouveau')),
    h('p', { class: 'hint' }, t('dossiers.aide')),
    h('button', { class: 'btn wide ghost', type: 'button', onclick: fermer }, t('dossiers.fermer')),
  );
}

/** Makes a sidebar line accept dropped rows: moving the note there, with undo. */
function accepterDepot(r: Rendu, el: HTMLElement, cible: string | null, nom: string): void {
  el.addEventListener('dragover', (e) => {
    e.preventDefault();
    if (e.dataTransfer) e.dataTransfer.dropEffect = 'move';
    el.classList.add('drop-over');
  });
  el.addEventListener('dragleave', (e) => {
    if (!el.contains(e.relatedTarget as Node | null)) el.classList.remove('drop-over');
  });
  el.addEventListener('drop', (e) => {
    e.preventDefault();
    el.classList.remove('drop-over');
    const ligne = r.ligne(e.dataTransfer?.getData('text/plain') ?? '');
    if (ligne) void deplacer(r, ligne, cible, nom).catch(erreur);
  });
}

export function barreDossiers(r: Rendu): HTMLElement {
  const res = r.resultat;
  const filtre = res.filtre;
  const ligne = (texte: string, nombre: number, cle: string, d?: DossierListe) => {
    const el = h(
      'div',
      { class: filtre === cle ? 'dossier-ligne on' : 'dossier-ligne', 'data-dossier': cle },
      h(
        'button',
        { class: 'filtre', type: 'button', onclick: () => void choisirFiltre(r, cle).catch(erreur) },
        // The whole name when the column ellipsises it.
        h('span', { class: 'nom', title: texte }, texte),
        h('span', { class: 'nb' }, String(nombre)),
      ),
      d ? h('span', { class: 'outils' }, outils(d, () => void renommer(r, d).catch(erreur), () => void supprimer(r, d).catch(erreur))) : null,
    );
    if (cle !== 'all') accepterDepot(r, el, cle === 'none' ? null : cle, d?.nom ?? '');
    return el;
  };
  return h(
    'aside',
    { class: 'dossiers-cote', 'aria-label': t('dossiers.titre') },
    h('h2', { class: 'petites-capitales' }, t('dossiers.titre')),
    ligne('🗂️ ' + t('dossiers.toutes'), res.nbToutes, 'all'),
    ligne('📄 ' + t('dossiers.sans'), res.nbSans, 'none'),
    res.dossiers.map((d) => ligne('📁 ' + d.nom, d.nombre, d.id, d)),
    ligneCorbeille(res.nbCorbeille, () => ouvrirCorbeille(r.depot)),
    h('button', { class: 'btn wide ghost nouveau-dossier', type: 'button', onclick: () => void nouveau(r).catch(erreur) }, '＋ ' + t('dossiers.nouveau')),
    h('p', { class: 'hint' }, t('dossiers.aidePc')),
  );
}
