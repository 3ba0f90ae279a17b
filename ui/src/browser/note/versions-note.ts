// The note menu's "Versions…": what this computer kept when a sync, a restore,
// an import or an edit after a pause replaced the note's text. A sheet lists
// them newest first; one opens read-only (title, cards' texts, pictures by
// their stored addresses) with "Restaurer cette version", which the core saves
// as a new edit. Also the once-only notice when a phone's record replaced a
// recent edit made here. Rules (which to keep, for how long) are the core's.

import { h } from '../dom';
import { dateLongue, t } from '../../common/i18n';
import type { VersionListee, VersionLue } from '../../common/depot';
import { parties } from '../../common/cartes-note';
import type { Bloc } from '../../common/types';
import { feuilleLibre } from '../feuilles';
import { DUREE_ECHANGE, retirerToast, toast } from '../toast';
import { tache } from './actions-note';
import type { EtatNote } from './contexte';

const bouton = (classe: string, texte: string, faire: () => void, ...enfants: HTMLElement[]): HTMLButtonElement =>
  h('button', { type: 'button', class: classe, onclick: faire }, enfants.length ? enfants : texte);

/** "Cet ordinateur", or "Autre appareil (…)" with the first characters of its id. */
function appareilDe(v: VersionListee): string {
  return v.local ? t('versions.cetOrdinateur') : t('versions.autreAppareil', { nom: v.appareil.slice(0, 6) });
}

const quand = (v: VersionListee): string => dateLongue(new Date(v.instant).toISOString());

/** Flushes what is being typed, then shows the list (an empty one says so). */
export function ouvrirVersions(n: EtatNote): void {
  tache(async () => {
    await n.vider();
    const liste = await n.depot.versions(n.noteId);
    // The notice led here: it would only cover the list now.
    retirerToast(t('versions.avis'));
    const { sheet, fermer } = feuilleLibre(t('versions.titre'), 'sheet versions-note');
    sheet.append(h('p', { class: 'hint sheet-titre' }, t('versions.titre')));
    if (liste.length === 0) sheet.append(h('p', { class: 'hint versions-vide' }, t('versions.aucune')));
    else sheet.append(h('p', { class: 'hint' }, t('versions.aide')));
    for (const v of liste) {
      sheet.append(
        bouton(
          'btn wide version-ligne',
          '',
          () => {
            fermer();
            montrerVersion(n, v.id);
          },
          h('span', { class: 'version-quand' }, `${quand(v)} · ${appareilDe(v)}`),
          h('span', { class: 'version-raison' }, t('versions.' + v.raison)),
          h('span', { class: 'version-apercu' }, v.apercu || t('versions.sansTexte')),
        ),
      );
    }
    sheet.append(bouton('btn wide ghost', t('menuNote.fermer'), fermer));
  });
}

/** A card's texts and pictures, nothing editable. */
function carteLue(carte: Bloc, adresses: VersionLue['adresses']): HTMLElement {
  const el = h('div', { class: 'version-carte' + (carte.type === 'groupe' ? ' version-groupe' : '') });
  for (const p of parties(carte)) {
    const cle = typeof p.bloc.cle === 'string' ? p.bloc.cle : '';
    const adresse = cle ? adresses[cle] : null;
    if (p.genre === 'photo') {
      el.append(adresse ? h('img', { class: 'version-photo', src: adresse, alt: '' }) : h('p', { class: 'hint' }, t('menuNote.photoAbsente')));
    } else {
      const nom = String(p.bloc.nom ?? '');
      el.append(h('p', { class: 'hint' }, t(p.genre === 'pdf' ? 'menuNote.documentJoint' : 'menuNote.maquetteJointe', { nom })));
    }
  }
  const texte = String(carte.texte ?? '').trim();
  if (texte) el.append(h('p', { class: 'version-texte' }, texte));
  return el;
}

function montrerVersion(n: EtatNote, id: number): void {
  tache(async () => {
    const v = await n.depot.lireVersion(n.noteId, id);
    if (!v) return;
    const { sheet, fermer } = feuilleLibre(t('versions.titre'), 'sheet versions-note version-lue');
    const blocs = Array.isArray(v.note.blocs) ? v.note.blocs.filter((b) => b && typeof b === 'object') : [];
    sheet.append(
      h('p', { class: 'hint' }, t('versions.lecture', { date: quand(v) }) + ' · ' + appareilDe(v)),
      h('h2', { class: 'version-titre' }, String(v.note.titre ?? '').trim() || t('menuNote.sansTitre')),
      h('div', { class: 'version-cartes' }, blocs.length ? blocs.map((b) => carteLue(b, v.adresses)) : h('p', { class: 'hint' }, t('menuNote.noteVide'))),
      bouton('btn wide primary restaurer-version', t('versions.restaurer'), () => {
        fermer();
        tache(async () => {
          await n.vider();
          await n.depot.restaurerVersion(n.noteId, id);
          await n.recharger();
          toast(t('versions.restauree'));
        });
      }),
      bouton('btn wide', t('versions.toutes'), () => {
        fermer();
        ouvrirVersions(n);
      }),
      bouton('btn wide ghost', t('menuNote.fermer'), fermer),
    );
  });
}

/** Tells once, when the core says a merge replaced a recent edit of this device. */
export async function annoncerVersions(n: EtatNote): Promise<void> {
  const avis = await n.depot.avisVersions(n.noteId).catch(() => false);
  if (avis) toast(t('versions.avis'), { texte: t('versions.voir'), faire: () => ouvrirVersions(n) }, DUREE_ECHANGE);
}
