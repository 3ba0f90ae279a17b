// The automatic backup's schedule (at start, on return to view, every hour;
// the core keeps the one-day gap) and the reminder for those who never back up.

import { h } from '../dom';
import { dateCourte, t } from '../../common/i18n';
import type { Depot } from '../../common/depot';
import type { Plateforme } from '../../common/plateforme';
import { feuilleLibre } from '../feuilles';
import { toast } from '../toast';
import { DUREE_AUTO_ERREUR } from './carte-auto';
import { sauvegardeManuelle } from './manuelle';

export const PERIODE_ESSAIS = 3_600_000;

/** One scheduled attempt: only a failure is shown. */
async function essayer(depot: Depot): Promise<void> {
  const essai = await depot.tenterSauvegardeAuto();
  if (essai.resultat !== 'erreur') return;
  console.error('automatic backup:', essai.message ?? '');
  toast(t('sauvegarde.autoErreur', { dossier: essai.dossier ?? '' }), null, DUREE_AUTO_ERREUR);
}

/**
 * Starts the schedule and completes after the first attempt; answers the
 * function that stops it (the page lives as long as the window otherwise).
 */
export async function demarrerSauvegardeAuto(depot: Depot): Promise<() => void> {
  // Triggers that come while an attempt runs are dropped: that attempt is
  // the one they would have made.
  let enCours: Promise<void> | null = null;
  const lancer = (): Promise<void> => {
    if (enCours) return enCours;
    const essai = essayer(depot).finally(() => (enCours = null));
    enCours = essai;
    return essai;
  };
  const enFond = () => void lancer().catch((e) => console.error('automatic backup:', e));
  const surVisibilite = () => {
    if (document.visibilityState === 'visible') enFond();
  };
  document.addEventListener('visibilitychange', surVisibilite);
  const minuterie = setInterval(enFond, PERIODE_ESSAIS);
  const arreter = () => {
    document.removeEventListener('visibilitychange', surVisibilite);
    clearInterval(minuterie);
  };
  await lancer();
  return arreter;
}

/** Asks the core whether to remind; shows the sheet when it says so. Answers whether it was shown. */
export async function rappelSauvegarde(depot: Depot, plateforme: Plateforme, maintenant?: string): Promise<boolean> {
  const rappel = await depot.rappelSauvegarde(maintenant);
  if (!rappel.afficher) return false;
  const date = rappel.derniere ? dateCourte(rappel.derniere) : '';
  const texte = date ? t('sauvegarde.rappelTexte', { date }) : t('sauvegarde.rappelJamais');
  const titre = t('sauvegarde.rappelTitre');
  const { sheet, fermer } = feuilleLibre(titre, 'sheet rappel-sauvegarde');
  sheet.append(
    h('h2', { class: 'sheet-titre' }, titre),
    h('p', { class: 'sheet-texte' }, texte),
    h(
      'button',
      {
        class: 'btn wide primary',
        type: 'button',
        onclick: () => {
          fermer();
          void sauvegardeManuelle(depot, plateforme).catch((e) => console.error(e));
        },
      },
      '💾 ' + t('sauvegarde.sauvegarder'),
    ),
    h('button', { class: 'btn wide ghost', type: 'button', onclick: fermer }, t('sauvegarde.plusTard')),
  );
  return true;
}

/** After the first render: the schedule, then the reminder, which comes after the first attempt (it may have just made a backup). */
export async function demarrerSauvegardes(depot: Depot, plateforme: Plateforme): Promise<void> {
  await demarrerSauvegardeAuto(depot).catch((e) => console.error('automatic backup:', e));
  await rappelSauvegarde(depot, plateforme);
}
