// The settings screen: language, theme, importing a note, the tutorial note
// (the core makes it again in the current language when it was deleted, or
// keeps the one there), backups, the PC synchronisation card, privacy and
// version lines.

import { h } from '../dom';
import { LANGUES, NOMS_LANGUES, langue, t } from '../../common/i18n';
import type { Depot } from '../../common/depot';
import type { Plateforme } from '../../common/plateforme';
import type { Ecran } from '../ecran';
import { carteSynchro, type Appairage } from './carte-synchro';
import { CHOIX_THEMES, changerTheme, choixTheme, type ChoixTheme } from '../theme';

export interface ContexteReglages {
  depot: Depot;
  plateforme: Plateforme;
  /** Setting `langue`: "auto" or a language code. */
  choixLangue: string;
  appairage: Appairage;
  retour: () => Promise<void>;
  /** Opens a note in place of the settings, so back returns to the list. */
  note: (id: string) => Promise<void>;
  langue: (choix: string) => Promise<void>;
  importer: () => Promise<void>;
  /** The backup section. */
  carteSauvegarde: () => HTMLElement;
}

const erreur = (e: unknown) => console.error(e);

export function construireReglages(ctx: ContexteReglages): Ecran {
  const options = [{ valeur: 'auto', texte: t('reglages.langueAuto') }, ...LANGUES.map((code) => ({ valeur: code, texte: NOMS_LANGUES[code] }))];
  const choix = h(
    'select',
    { class: 'langue', 'aria-label': t('reglages.langue'), onchange: () => void ctx.langue(choix.value).catch(erreur) },
    options.map((o) => h('option', { value: o.valeur }, o.texte)),
  );
  choix.value = ctx.choixLangue;

  const TEXTES_THEME: Record<ChoixTheme, string> = { auto: 'reglages.themeAuto', clair: 'reglages.themeClair', sombre: 'reglages.themeSombre' };
  const theme = h(
    'select',
    { class: 'theme', 'aria-label': t('reglages.theme'), onchange: () => void changerTheme(ctx.depot, theme.value as ChoixTheme).catch(erreur) },
    CHOIX_THEMES.map((c) => h('option', { value: c }, t(TEXTES_THEME[c]))),
  );
  theme.value = choixTheme();

  const element = h(
    'div',
    { class: 'ecran ecran-reglages' },
    h(
      'header',
      { class: 'top' },
      h('button', { class: 'icon-btn back', type: 'button', onclick: () => void ctx.retour().catch(erreur) }, '‹ ' + t('note.retour')),
      h('h1', { class: 'titre-ecran' }, t('reglages.titre')),
      h('span', { class: 'espace' }),
    ),
    h(
      'main',
      { class: 'reglages' },
      h('label', { class: 'champ' }, h('span', null, t('reglages.langue')), choix),
      h('label', { class: 'champ' }, h('span', null, t('reglages.theme')), theme),
      h('button', { class: 'btn wide', type: 'button', onclick: () => void ctx.importer().catch(erreur) }, '📥 ' + t('reglages.importer')),
      h(
        'button',
        {
          class: 'btn wide',
          type: 'button',
          onclick: async () => {
            const id = await ctx.depot.ajouterExemple(langue()).catch((e) => (erreur(e), null));
            if (id) await ctx.note(id);
          },
        },
        '👋 ' + t('reglages.noteExemple'),
      ),
      ctx.carteSauvegarde(),
      carteSynchro(ctx.appairage),
      h('p', { class: 'muted' }, t('reglages.confidentialite')),
      h('p', { class: 'muted' }, t('reglages.version', { version: ctx.plateforme.version })),
    ),
  );
  return { element };
}
