// The card that tells a phone how to reach this PC: its addresses and the pairing code.

import { h } from '../dom';
import { t } from '../../common/i18n';

export interface Appairage {
  cote: 'pc';
  adresses: string[];
  code: string;
}

/** A value the user copies in one gesture: one click selects all of it. */
function valeur(texte: string): HTMLElement {
  const el = h('strong', { class: 'valeur-synchro' }, texte);
  el.addEventListener('click', () => {
    const selection = window.getSelection();
    if (!selection) return;
    const plage = document.createRange();
    plage.selectNodeContents(el);
    selection.removeAllRanges();
    selection.addRange(plage);
  });
  return el;
}

export function carteSynchro(appairage: Appairage): HTMLElement {
  return h(
    'section',
    { class: 'carte-info' },
    h('h2', null, t('reglages.synchro')),
    h('p', null, t('reglages.synchroPcTexte')),
    h(
      'div',
      { class: 'champ' },
      h('span', null, t('reglages.adressesPc')),
      appairage.adresses.length ? appairage.adresses.map(valeur) : h('p', { class: 'muted' }, t('reglages.aucuneAdresse')),
    ),
    h('div', { class: 'champ' }, h('span', null, t('reglages.codeSynchro')), valeur(appairage.code)),
    h('p', { class: 'muted' }, t('reglages.synchroPcAide')),
  );
}
