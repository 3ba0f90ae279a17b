// Light or dark colours: setting `theme` is "auto" (follow the system's
// preference as the web view reports it), "clair" or "sombre". The page marks
// <html data-theme="clair|sombre">; the stylesheet keys its colours on that.

import type { Depot } from '../common/depot';

export const CHOIX_THEMES = ['auto', 'clair', 'sombre'] as const;
export type ChoixTheme = (typeof CHOIX_THEMES)[number];
export type Theme = 'clair' | 'sombre';

export const REQUETE_SOMBRE = '(prefers-color-scheme: dark)';
const CLE = 'theme';

/** A stored value read back: anything unknown counts as "auto". */
export function choixValide(valeur: unknown): ChoixTheme {
  return (CHOIX_THEMES as readonly unknown[]).includes(valeur) ? (valeur as ChoixTheme) : 'auto';
}

export function themeEffectif(choix: ChoixTheme, systemeSombre: boolean): Theme {
  if (choix === 'auto') return systemeSombre ? 'sombre' : 'clair';
  return choix;
}

let choixCourant: ChoixTheme = 'auto';
let media: MediaQueryList | null = null;

function systemeSombre(): boolean {
  return media?.matches ?? false;
}

function marquer(): void {
  document.documentElement.dataset.theme = themeEffectif(choixCourant, systemeSombre());
}

/** Applies a choice to the page; with "auto", later system changes follow. */
export function appliquerTheme(choix: ChoixTheme): void {
  choixCourant = choix;
  if (!media && typeof window.matchMedia === 'function') {
    media = window.matchMedia(REQUETE_SOMBRE);
    media.addEventListener('change', () => {
      if (choixCourant === 'auto') marquer();
    });
  }
  marquer();
}

export function choixTheme(): ChoixTheme {
  return choixCourant;
}

/** Start-up: the stored choice (the system's until it is read). */
export async function chargerTheme(depot: Depot): Promise<void> {
  appliquerTheme(choixValide(await depot.lireMeta<unknown>(CLE, 'auto')));
}

/** Settings: stores the choice, then shows it. */
export async function changerTheme(depot: Depot, choix: ChoixTheme): Promise<void> {
  await depot.ecrireMeta(CLE, choix);
  appliquerTheme(choix);
}
