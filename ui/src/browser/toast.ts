// One transient message at a time, with an optional action button.

import { h } from './dom';

export const DUREE_TOAST = 5000;
export const DUREE_ANNULER = 6000;
export const DUREE_ECHANGE = 8000;

export interface ActionToast {
  texte: string;
  faire: () => void;
}

let courant: { el: HTMLElement; minuterie: ReturnType<typeof setTimeout> } | null = null;

function retirerCourant(): void {
  if (!courant) return;
  clearTimeout(courant.minuterie);
  courant.el.remove();
  courant = null;
}

export function toast(texte: string, action?: ActionToast | null, duree = DUREE_TOAST): void {
  retirerCourant();
  const el = h(
    'div',
    { class: 'toast', role: 'status' },
    h('span', null, texte),
    action &&
      h(
        'button',
        {
          class: 'link',
          type: 'button',
          onclick: () => {
            if (courant?.el === el) retirerCourant();
            else el.remove();
            action.faire();
          },
        },
        action.texte,
      ),
  );
  document.body.appendChild(el);
  const minuterie = setTimeout(() => {
    if (courant?.el === el) retirerCourant();
  }, duree);
  courant = { el, minuterie };
}

/** Removes the message on screen; with `texte`, only when that is the one shown. */
export function retirerToast(texte?: string): void {
  if (!courant) return;
  if (texte !== undefined && courant.el.firstElementChild?.textContent !== texte) return;
  retirerCourant();
}
