// The automatic backup card: the chosen folder, choosing or changing it (which
// makes a backup at once), stopping.

import { h } from '../dom';
import { t } from '../../common/i18n';
import type { Depot, EssaiSauvegardeAuto } from '../../common/depot';
import type { Plateforme } from '../../common/plateforme';
import { toast } from '../toast';

export const DUREE_AUTO_FAITE = 6000;
export const DUREE_AUTO_ERREUR = 10000;

export interface DossierAuto {
  id: string;
  nom: string;
}

/** A stored choice as the card can show it; anything else counts as none. */
export function dossierLu(valeur: unknown): DossierAuto | null {
  if (!valeur || typeof valeur !== 'object') return null;
  const { id, nom } = valeur as { id?: unknown; nom?: unknown };
  return typeof id === 'string' && id && typeof nom === 'string' ? { id, nom } : null;
}

/** The toast an attempt gives; "rien" (no note yet) says nothing. */
export function annoncerEssai(essai: EssaiSauvegardeAuto, nom: string): void {
  if (essai.resultat === 'faite') toast(t('sauvegarde.autoFaite', { dossier: nom }), null, DUREE_AUTO_FAITE);
  else if (essai.resultat === 'erreur') {
    console.error('automatic backup:', essai.message ?? '');
    toast(t('sauvegarde.autoErreur', { dossier: nom }), null, DUREE_AUTO_ERREUR);
  }
}

/** `derniere` is told the instant of a backup this card made (the section's last-backup line). */
export function carteSauvegardeAuto(depot: Depot, plateforme: Plateforme, derniere: (iso: string) => void): HTMLElement {
  const ligne = h('p', { class: 'muted dossier-auto' });
  const choisir = h('button', { class: 'btn wide choisir-auto', type: 'button' });
  const arreter = h('button', { class: 'btn wide ghost arreter-auto', type: 'button' }, t('sauvegarde.autoArreter'));

  const montrer = (dossier: DossierAuto | null) => {
    ligne.textContent = dossier ? t('sauvegarde.autoDossier', { dossier: dossier.nom }) : t('sauvegarde.autoAucun');
    choisir.textContent = '☁️ ' + t(dossier ? 'sauvegarde.autoChanger' : 'sauvegarde.autoChoisir');
    arreter.hidden = !dossier;
  };
  montrer(null);
  depot
    .lireMeta<unknown>('sauvegarde_auto', null)
    .then((v) => montrer(dossierLu(v)))
    .catch((e) => console.error(e));

  choisir.addEventListener('click', async () => {
    const dossier = await plateforme.sauvegardeAuto.choisirDossier().catch((e) => (console.error(e), null));
    if (!dossier) return;
    try {
      await depot.ecrireMeta('sauvegarde_auto', dossier);
    } catch (e) {
      console.error(e);
      return;
    }
    montrer(dossier);
    choisir.disabled = true;
    let essai: EssaiSauvegardeAuto;
    try {
      essai = await depot.tenterSauvegardeAuto({ force: true });
    } catch (e) {
      essai = { resultat: 'erreur', dossier: dossier.nom, message: String(e) };
    } finally {
      choisir.disabled = false;
    }
    if (essai.resultat === 'faite') derniere(essai.derniere ?? new Date().toISOString());
    annoncerEssai(essai, dossier.nom);
  });
  arreter.addEventListener('click', async () => {
    try {
      await depot.ecrireMeta('sauvegarde_auto', null);
      montrer(null);
    } catch (e) {
      console.error(e);
    }
  });

  return h(
    'div',
    { class: 'carte-bloc' },
    h('h3', null, t('sauvegarde.autoTitre')),
    h('p', null, t('sauvegarde.autoTexte')),
    ligne,
    choisir,
    arreter,
  );
}
