// Shared steps of the note-file and backup tests: the real catalogues, the
// toast and sheets on the page, and waiting for the bridge.

import { vi } from 'vitest';
import { CATALOGUES } from '../../../ui/src/common/catalogues';
import { initialiser, t } from '../../../ui/src/common/i18n';
import { attendre } from '../aides/faux-hote';

/** French texts, as the product shows them: a key missing from the catalogue shows itself. */
export const francais = () => initialiser('fr', [], CATALOGUES);

export { t };

export const texteToast = (): string | null => document.querySelector('.toast span')?.textContent ?? null;
export const feuilleOuverte = (): HTMLElement | null => document.querySelector('.sheet-backdrop');
export const texteFeuille = (): string => feuilleOuverte()?.textContent ?? '';
export const boutonsFeuille = (): string[] => Array.from(feuilleOuverte()?.querySelectorAll('button') ?? [], (b) => b.textContent ?? '');

/** Presses the sheet's button whose text is `texte`. */
export function repondre(texte: string): void {
  const bouton = Array.from(feuilleOuverte()?.querySelectorAll('button') ?? []).find((b) => b.textContent === texte);
  if (!bouton) throw new Error(`no button « ${texte} » in: ${boutonsFeuille().join(' | ')}`);
  bouton.click();
}

/** Polls until `condition` holds or 5 s passed. */
export async function jusqua(condition: () => boolean, ms = 5000): Promise<void> {
  const fin = Date.now() + ms;
  while (!condition() && Date.now() < fin) await attendre(5);
}

/** Lets answers of the fake bridge (microtasks) and short timers run under fake timers. */
export async function regler(): Promise<void> {
  for (let i = 0; i < 20; i++) await vi.advanceTimersByTimeAsync(0);
}

/** How long the shown toast stays, in ms, under fake timers (to the nearest second). */
export async function dureeToast(): Promise<number> {
  let ms = 0;
  while (texteToast() !== null && ms < 60_000) {
    await vi.advanceTimersByTimeAsync(1000);
    ms += 1000;
  }
  return ms;
}

export const mots = (s: string) => s.replace(/\s+/g, ' ').trim();

/** Records every toast shown from now on (a later screen may replace it before it is read). */
export function suivreToasts(): string[] {
  const vus: string[] = [];
  new MutationObserver((changements) => {
    for (const c of changements)
      for (const n of Array.from(c.addedNodes)) if (n instanceof HTMLElement && n.classList.contains('toast')) vus.push(n.firstElementChild?.textContent ?? '');
  }).observe(document.body, { childList: true });
  return vus;
}
