// The formatting bar: main row (checklist, sizes, colours, four styles), and
// the size and colour rows it opens. Pressing on the bar never takes the focus
// or the selection away from the editor.

import { h } from '../dom';
import { t } from '../../common/i18n';
import { avecRaccourci, touches } from '../clavier/raccourcis';

/** Engine font sizes applied by the size row, in the row's order. */
export const TAILLES: ReadonlyArray<{ cle: string; valeur: string }> = [
  { cle: 'riche.petit', valeur: '2' },
  { cle: 'riche.normal', valeur: '3' },
  { cle: 'riche.grand', valeur: '5' },
  { cle: 'riche.titre', valeur: '6' },
];

/** The palette (reference values are what the sanitiser recognises). */
export const COULEURS: ReadonlyArray<{ cle: string; classe: string; valeur: string }> = [
  { cle: 'riche.rouge', classe: 'tc-r', valeur: '#d32f2f' },
  { cle: 'riche.orange', classe: 'tc-o', valeur: '#ef6c00' },
  { cle: 'riche.vert', classe: 'tc-v', valeur: '#2e7d32' },
  { cle: 'riche.bleu', classe: 'tc-b', valeur: '#1565c0' },
  { cle: 'riche.violet', classe: 'tc-m', valeur: '#7b1fa2' },
];

/** Not in the palette: the sanitiser drops it, so the text returns to the normal colour. */
export const COULEUR_NORMALE = '#010203';

export const STYLES = ['bold', 'italic', 'underline', 'strikeThrough'] as const;

export interface ActionsBarre {
  commande(nom: string, valeur?: string): void;
  basculerCase(): void;
}

export interface BarreFormat {
  element: HTMLElement;
  /** Shows the "on" state of the four style buttons from the engine's report. */
  rafraichir(): void;
  masquerRangees(): void;
}

function etatCommande(nom: string): boolean {
  try {
    return document.queryCommandState(nom);
  } catch {
    return false;
  }
}

export function construireBarre(actions: ActionsBarre): BarreFormat {
  // The name alone is read out; the tooltip adds the shortcut.
  const bouton = (f: string, face: Node | string, nom: string, action: () => void, raccourci?: string): HTMLButtonElement =>
    h('button', { type: 'button', class: 'tool', 'data-f': f, 'aria-label': nom, title: raccourci ? avecRaccourci(nom, raccourci) : nom, onclick: action }, face);
  const style = (f: string, face: Node, nom: string, raccourci: string): HTMLButtonElement => {
    const b = bouton(f, face, nom, () => actions.commande(f), raccourci);
    b.setAttribute('aria-pressed', 'false');
    return b;
  };

  const tailles = h(
    'div',
    { class: 'format-row format-sizes', hidden: true },
    TAILLES.map(({ cle, valeur }) =>
      h('button', {
        type: 'button',
        class: 'tool taille-' + valeur,
        'data-taille': valeur,
        onclick: () => {
          tailles.hidden = true;
          actions.commande('fontSize', valeur);
        },
      }, t(cle)),
    ),
  );
  const couleurs = h(
    'div',
    { class: 'format-row format-colors', hidden: true },
    h('button', {
      type: 'button',
      class: 'tool couleur-normale',
      'aria-label': t('riche.couleurNormale'),
      title: t('riche.couleurNormale'),
      onclick: () => {
        couleurs.hidden = true;
        actions.commande('foreColor', COULEUR_NORMALE);
      },
    }, 'A'),
    COULEURS.map(({ cle, classe, valeur }) =>
      h('button', {
        type: 'button',
        class: 'swatch ' + classe,
        'data-couleur': valeur,
        'aria-label': t(cle),
        title: t(cle),
        onclick: () => {
          couleurs.hidden = true;
          actions.commande('foreColor', valeur);
        },
      }),
    ),
  );

  const basculerRangee = (montrer: HTMLElement, cacher: HTMLElement): void => {
    cacher.hidden = true;
    montrer.hidden = !montrer.hidden;
  };

  const styles = {
    bold: style('bold', h('b', null, t('riche.lettreGras')), t('riche.gras'), touches('B')),
    italic: style('italic', h('i', null, t('riche.lettreItalique')), t('riche.italique'), touches('I')),
    underline: style('underline', h('u', null, t('riche.lettreSouligne')), t('riche.souligne'), touches('U')),
    strikeThrough: style('strikeThrough', h('s', null, t('riche.lettreBarre')), t('riche.barre'), touches('X', true)),
  };

  const principale = h(
    'div',
    { class: 'format-main' },
    bouton('box', '✅', t('riche.case'), () => actions.basculerCase(), touches('L', true)),
    bouton('sizes', 'Aa', t('riche.taille'), () => basculerRangee(tailles, couleurs)),
    bouton('colors', '🎨', t('riche.couleur'), () => basculerRangee(couleurs, tailles)),
    styles.bold,
    styles.italic,
    styles.underline,
    styles.strikeThrough,
  );

  const element = h('div', { class: 'format-bar', hidden: true }, tailles, couleurs, principale);
  // Keep the focus and the selection in the editor whatever is pressed on the bar.
  const garderFocus = (e: Event): void => e.preventDefault();
  element.addEventListener('mousedown', garderFocus);
  element.addEventListener('pointerdown', garderFocus);

  return {
    element,
    rafraichir() {
      for (const nom of STYLES) {
        const on = etatCommande(nom);
        styles[nom].classList.toggle('on', on);
        styles[nom].setAttribute('aria-pressed', on ? 'true' : 'false');
      }
    },
    masquerRangees() {
      tailles.hidden = true;
      couleurs.hidden = true;
    },
  };
}
