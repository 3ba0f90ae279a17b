// Bottom sheets: the action sheet and its standard uses (confirmation, text
// question), and the free sheet that a screen fills itself.

import { h, remplir, type Enfant } from './dom';
import { t } from '../common/i18n';

export interface ActionFeuille {
  texte: string;
  faire: () => void;
  principal?: boolean;
  danger?: boolean;
}

export interface OptionsFeuille {
  fermerTexte?: string;
}

const SAISISSABLES = 'button:not([disabled]), [href], input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"]), [contenteditable="true"]';

/** What Tab can reach inside `el`, in order; hidden elements left out. */
export function saisissables(el: HTMLElement): HTMLElement[] {
  return Array.from(el.querySelectorAll<HTMLElement>(SAISISSABLES)).filter((x) => !x.hidden && !x.closest('[hidden]'));
}

// How each open sheet closes, so that Back closes it the same way (focus given back).
const fermetures = new WeakMap<Element, () => void>();

/** Closes the topmost sheet; false when none is open. */
export function fermerDerniereFeuille(): boolean {
  const feuilles = document.querySelectorAll('.sheet-backdrop');
  const derniere = feuilles[feuilles.length - 1];
  if (!derniere) return false;
  (fermetures.get(derniere) ?? (() => derniere.remove()))();
  return true;
}

function fond(libelle: string | null, classe: string): { fondEl: HTMLElement; panneau: HTMLElement; fermer: () => void } {
  // The panel takes the focus at once, so that keys never reach the page
  // behind (Enter would press again the button that opened the sheet).
  const panneau = h('div', { class: classe, tabindex: '-1' });
  const fondEl = h('div', { class: 'sheet-backdrop', role: 'dialog', 'aria-modal': 'true', 'aria-label': libelle }, panneau);
  const avant = document.activeElement instanceof HTMLElement ? document.activeElement : null;
  const fermer = () => {
    if (!fondEl.isConnected) return;
    const dedans = fondEl.contains(document.activeElement);
    fondEl.remove();
    // Given back to what opened it, unless the sheet's action moved the focus elsewhere.
    if ((dedans || document.activeElement === document.body) && avant?.isConnected) avant.focus({ preventScroll: true });
  };
  fermetures.set(fondEl, fermer);
  // Only a click on the darkened page itself closes, not one inside the panel.
  fondEl.addEventListener('click', (e) => {
    if (e.target === fondEl) fermer();
  });
  // Tab goes round the sheet's own controls.
  fondEl.addEventListener('keydown', (e) => {
    if (e.key !== 'Tab' || e.ctrlKey || e.altKey || e.metaKey) return;
    const liste = saisissables(panneau);
    if (!liste.length) {
      e.preventDefault();
      panneau.focus();
      return;
    }
    const i = liste.indexOf(document.activeElement as HTMLElement);
    const j = e.shiftKey ? (i <= 0 ? liste.length - 1 : i - 1) : i < 0 || i === liste.length - 1 ? 0 : i + 1;
    e.preventDefault();
    liste[j].focus();
  });
  document.body.appendChild(fondEl);
  panneau.focus({ preventScroll: true });
  // The caller fills a free sheet after this returns: its first control
  // (a harmless one, never a deleting button) gets the focus then, unless it took it itself.
  setTimeout(() => {
    if (!fondEl.isConnected || (document.activeElement !== panneau && fondEl.contains(document.activeElement))) return;
    const premier = saisissables(panneau).find((x) => !x.classList.contains('danger'));
    premier?.focus({ preventScroll: true });
  }, 0);
  return { fondEl, panneau, fermer };
}

/** Opens an action sheet; returns the function that closes it. */
export function feuilleActions(
  message: string | null,
  actions: ActionFeuille[],
  contenu: Enfant[] = [],
  options: OptionsFeuille = {},
): () => void {
  const { panneau, fermer } = fond(message, 'sheet');
  const classes = (a: ActionFeuille) => ['btn wide', a.principal && 'primary', a.danger && 'danger'].filter(Boolean).join(' ');
  remplir(
    panneau,
    [
      message !== null ? h('p', { class: 'hint' }, message) : null,
      h('div', { class: 'sheet-contenu' }, contenu),
      ...actions.map((a) =>
        h(
          'button',
          {
            class: classes(a),
            type: 'button',
            onclick: () => {
              fermer();
              a.faire();
            },
          },
          a.texte,
        ),
      ),
      h('button', { class: 'btn wide ghost', type: 'button', onclick: fermer }, options.fermerTexte ?? t('note.annuler')),
    ],
  );
  return fermer;
}

/** Resolves once no sheet is left on the page. */
function quandPlusDeFeuille(): Promise<void> {
  return new Promise((resoudre) => {
    const verifier = () => {
      if (!document.querySelector('.sheet-backdrop')) {
        observateur.disconnect();
        resoudre();
      }
    };
    const observateur = new MutationObserver(verifier);
    observateur.observe(document.body, { childList: true, subtree: true });
    verifier();
  });
}

/** True when the user pressed the button; false when the sheet went otherwise. */
export function confirmer(message: string, texteBouton: string, dangereux = true): Promise<boolean> {
  return new Promise((resoudre) => {
    let repondu = false;
    feuilleActions(message, [
      {
        texte: texteBouton,
        danger: dangereux,
        principal: !dangereux,
        faire: () => {
          if (repondu) return;
          repondu = true;
          resoudre(true);
        },
      },
    ]);
    void quandPlusDeFeuille().then(() => {
      if (!repondu) {
        repondu = true;
        resoudre(false);
      }
    });
  });
}

/** An empty sheet for a screen to fill. */
export function feuilleLibre(libelle: string, classe = 'sheet'): { sheet: HTMLElement; fermer: () => void } {
  const { panneau, fermer } = fond(libelle, classe);
  return { sheet: panneau, fermer };
}

/** A one-line question: the trimmed answer, or null for blank text or a sheet closed otherwise. */
export function questionTexte(message: string, initial = ''): Promise<string | null> {
  return new Promise((resoudre) => {
    let repondu = false;
    const repondre = (valeur: string | null) => {
      if (repondu) return;
      repondu = true;
      resoudre(valeur);
    };
    const lire = () => {
      const texte = champ.value.trim();
      return texte === '' ? null : texte;
    };
    const champ = h('input', {
      class: 'dossier-input',
      type: 'text',
      value: initial,
      'aria-label': message,
      autocomplete: 'off',
      spellcheck: false,
    });
    const fermer = feuilleActions(message, [{ texte: t('dossiers.ok'), principal: true, faire: () => repondre(lire()) }], [champ]);
    champ.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter') return;
      e.preventDefault();
      repondre(lire());
      fermer();
    });
    void quandPlusDeFeuille().then(() => repondre(null));
    champ.focus();
    champ.select();
  });
}
