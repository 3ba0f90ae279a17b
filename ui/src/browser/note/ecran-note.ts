// Interim note screen: the note's display title and a back button. The full
// note screen with its editor replaces this file.

import { h } from '../dom';
import { langue, t } from '../../common/i18n';
import type { Depot } from '../../common/depot';
import type { Plateforme } from '../../common/plateforme';
import type { Ecran } from '../ecran';

export interface ContexteNote {
  depot: Depot;
  plateforme: Plateforme;
  id: string;
  /** The shell's back action. */
  retour: () => Promise<void>;
}

export async function construireNote(ctx: ContexteNote): Promise<Ecran> {
  const titre = await ctx.depot.titreAffiche(ctx.id, langue()).catch(() => '');
  const element = h(
    'div',
    { class: 'ecran ecran-note' },
    h(
      'header',
      { class: 'top' },
      h('button', { class: 'icon-btn back', type: 'button', onclick: () => void ctx.retour() }, '‹ ' + t('note.retour')),
      h('h1', { class: 'titre-ecran' }, titre),
      h('span', { class: 'espace' }),
    ),
  );
  return {
    element,
    // A note left empty goes away when the screen is left.
    quitter: async () => {
      await ctx.depot.jeterSiVide(ctx.id).catch(() => false);
    },
  };
}
