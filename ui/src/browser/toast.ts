// One transient message at a time, with an optional action button.

import { h } from './dom';
import { t } from '../common/i18n';

export const DUREE_TOAST = 5000;
export const DUREE_ANNULER = 6000;
export const DUREE_ECHANGE = 8000;

export interface ActionToast {
  texte: string;
  faire: () => void;
  /** An Undo, which Ctrl+Z outside a field also runs; by default when the button says `liste.annuler`. */
  annule?: boolean;
}

let courant: { el: HTMLElement; minuterie: ReturnType<typeof setTimeout>; annuler: (() => void) | null } | null = null;

function retirerCourant(): void {
  if (!courant) return;
  clearTimeout(courant.minuterie);
  courant.el.remove();
  courant = null;
}

export function toast(texte: string, action?: ActionToast | null, duree = DUREE_TOAST): void {
  retirerCourant();
  const agir = (): void => {
    if (courant?.el === el) retirerCourant();
    else el.remove();
    action?.faire();
  };
  const el = h(
    'div',
    { class: 'toast', role: 'status' },
    h('span', null, texte),
    action && h('button', { class: 'link', type: 'button', onclick: agir }, action.texte),
  );
  document.body.appendChild(el);
  const minuterie = setTimeout(() => {
    if (courant?.el === el) retirerCourant();
  }, duree);
  const annule = action ? (action.annule ?? action.texte === t('liste.annuler')) : false;
  courant = { el, minuterie, annuler: annule ? agir : null };
}

/** Ctrl+Z outside a field: the Undo of the message shown, when it offers one. True when it ran. */
export function annulerParToast(): boolean {
  const annuler = courant?.annuler;
  if (!annuler) return false;
  annuler();
  return true;
}

/** Removes the message on screen; with `texte`, only when that is the one shown. */
export function retirerToast(texte?: string): void {
  if (!courant) return;
  if (texte !== undefined && courant.el.firstElementChild?.textContent !== texte) return;
  retirerCourant();
}
