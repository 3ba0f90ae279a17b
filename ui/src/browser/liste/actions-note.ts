// The four row actions (status, file, export, delete) and moving a note to a
// folder, shared by the swipe, the hover bar, the sheets and drag-and-drop.

import { h } from '../dom';
import { t } from '../../common/i18n';
import type { LigneListe } from '../../common/types';
import { confirmer, feuilleActions, feuilleLibre, questionTexte } from '../feuilles';
import { DUREE_ANNULER, toast } from '../toast';
import type { Rendu } from './contexte';
import { supprimerAvecAnnuler } from '../corbeille/suppression';

export async function changerStatut(r: Rendu, ligne: LigneListe): Promise<void> {
  const avant = ligne.statut;
  const apres = avant === 'traite' ? 'a_traiter' : 'traite';
  await r.depot.statut(ligne.id, apres);
  const texte = apres === 'traite' ? '✓ ' + t('liste.passeeTraite', { titre: ligne.titre }) : '↩️ ' + t('liste.passeeATraiter', { titre: ligne.titre });
  toast(texte, { texte: t('liste.annuler'), annule: true, faire: () => void r.depot.statut(ligne.id, avant).catch((e) => console.error(e)) }, DUREE_ANNULER);
}

/** Moves the note to `cible` (a folder id, or null for none); the current folder does nothing. */
export async function deplacer(r: Rendu, ligne: LigneListe, cible: string | null, nomCible: string): Promise<void> {
  const avant = ligne.dossier ?? null;
  if (cible === avant) return;
  await r.depot.ranger(ligne.id, cible);
  const texte = cible ? '📁 ' + t('dossiers.rangee', { nom: nomCible }) : '📄 ' + t('dossiers.sortie');
  toast(texte, { texte: t('liste.annuler'), annule: true, faire: () => void r.depot.ranger(ligne.id, avant).catch((e) => console.error(e)) }, DUREE_ANNULER);
}

export function feuilleRanger(r: Rendu, ligne: LigneListe): void {
  const titre = t('dossiers.rangerDans', { titre: ligne.titre });
  const { sheet, fermer } = feuilleLibre(titre, 'sheet dossiers-sheet');
  const courant = ligne.dossier ?? null;
  const choix = (texte: string, on: boolean, faire: () => void) =>
    h('button', { class: on ? 'filtre on' : 'filtre', type: 'button', onclick: () => (fermer(), faire()) }, texte);
  const erreur = (e: unknown) => console.error(e);
  sheet.append(
    h('h2', { class: 'sheet-titre' }, titre),
    ...r.resultat.dossiers.map((d) =>
      choix((d.id === courant ? '✓ ' : '') + '📁 ' + d.nom, d.id === courant, () => void deplacer(r, ligne, d.id, d.nom).catch(erreur)),
    ),
    courant
      ? choix('📄 ' + t('dossiers.sortir'), false, () => void deplacer(r, ligne, null, '').catch(erreur))
      : choix('✓ 📄 ' + t('dossiers.sans'), true, () => undefined),
    h(
      'button',
      {
        class: 'btn wide',
        type: 'button',
        onclick: async () => {
          fermer();
          const nom = await questionTexte(t('dossiers.nomNouveau'));
          if (!nom) return;
          const id = await r.depot.creerDossier(nom);
          await deplacer(r, ligne, id, nom);
        },
      },
      '＋ ' + t('dossiers.nouveau'),
    ),
    h('button', { class: 'btn wide ghost', type: 'button', onclick: fermer }, t('dossiers.fermer')),
  );
}

export function exporter(r: Rendu, ligne: LigneListe): void {
  feuilleActions('« ' + ligne.titre + ' »', r.exportsNote({ noteId: ligne.id, cartes: null, photos: null }));
}

export async function supprimerNote(r: Rendu, ligne: LigneListe): Promise<void> {
  if (await confirmer(t('liste.supprimerNote', { titre: ligne.titre }), t('liste.supprimer'))) {
    await supprimerAvecAnnuler(r.depot, ligne.id, ligne.titre);
  }
}

/** The four row actions as a sheet, for the keyboard (context-menu key, Shift+F10) and a right click. */
export function feuilleActionsLigne(ligne: LigneListe, faire: Record<'statut' | 'ranger' | 'exporter' | 'supprimer', (id: string) => void>): void {
  const traitee = ligne.statut === 'traite';
  feuilleActions('« ' + ligne.titre + ' »', [
    { texte: (traitee ? '↩️ ' + t('liste.remettreATraiter') : '✓ ' + t('liste.marquerTraitee')), faire: () => faire.statut(ligne.id) },
    { texte: '📁 ' + t('liste.ranger'), faire: () => faire.ranger(ligne.id) },
    { texte: '📤 ' + t('liste.exporter'), faire: () => faire.exporter(ligne.id) },
    { texte: '🗑 ' + t('liste.supprimer'), danger: true, faire: () => faire.supprimer(ligne.id) },
  ]);
}
