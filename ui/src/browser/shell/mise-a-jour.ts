// The update offer: a banner just before the root element when the platform
// reports a newer version. The check and the installation belong to the
// host's updater; the program starts again in the new version once installed.

import { h } from '../dom';
import { t } from '../../common/i18n';
import { toast } from '../toast';
import type { Plateforme } from '../../common/plateforme';

export const PREMIERE_OFFRE_MS = 5000;
export const INTERVALLE_OFFRE_MS = 86_400_000;

/**
 * The fraction of the package received, for a <progress> value; null while
 * the size is unknown (the element then shows an indeterminate bar).
 */
export function fractionTelechargee(recu: number, total: number): number | null {
  if (!(total > 0) || !Number.isFinite(total) || !Number.isFinite(recu)) return null;
  return Math.min(1, Math.max(0, recu / total));
}

export async function offrirMiseAJour(racine: HTMLElement, plateforme: Plateforme): Promise<void> {
  const disponible = await plateforme.miseAJour().catch(() => null);
  if (!disponible || document.querySelector('.bandeau-maj')) return;
  const bouton = h('button', { class: 'btn primary', type: 'button' }, t('miseAJour.installer'));
  bouton.addEventListener('click', async () => {
    bouton.disabled = true;
    bouton.textContent = t('miseAJour.enCours');
    // Indeterminate (no value) until the host knows the package's size.
    const progression = h('progress', { max: '1', 'aria-label': t('miseAJour.progression') });
    bouton.after(progression);
    try {
      await disponible.lancer((recu, total) => {
        const fraction = fractionTelechargee(recu, total);
        if (fraction === null) progression.removeAttribute('value');
        else progression.value = fraction;
      });
    } catch (e) {
      console.error(e);
      progression.remove();
      bouton.disabled = false;
      bouton.textContent = t('miseAJour.installer');
      toast(t('miseAJour.echec'));
    }
  });
  const bandeau = h('div', { class: 'bandeau-maj', role: 'status' }, h('span', null, t('miseAJour.texte', { version: disponible.version })), bouton);
  racine.before(bandeau);
}

/** First offer after 5 s, then every 24 h; returns the function that stops the timers. */
export function planifierMiseAJour(racine: HTMLElement, plateforme: Plateforme): () => void {
  const offrir = () => void offrirMiseAJour(racine, plateforme).catch((e) => console.error(e));
  let intervalle: ReturnType<typeof setInterval> | undefined;
  const premier = setTimeout(() => {
    offrir();
    intervalle = setInterval(offrir, INTERVALLE_OFFRE_MS);
  }, PREMIERE_OFFRE_MS);
  return () => {
    clearTimeout(premier);
    if (intervalle) clearInterval(intervalle);
  };
}
