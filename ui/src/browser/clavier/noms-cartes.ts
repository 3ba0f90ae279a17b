// Names that say which card a control acts on: a screen reader or a keyboard
// user hears "Sélectionner la carte 3", not ten times "Sélectionner".

import { t } from '../../common/i18n';

/** Numbers the cards of `blocks` in page order (group members included) and names their controls and pictures. */
export function nommerCartes(blocks: HTMLElement): void {
  const cartes = blocks.querySelectorAll<HTMLElement>('.block[data-id]');
  cartes.forEach((carte, i) => {
    const n = i + 1;
    const rail = carte.querySelector(':scope > .rail');
    rail?.querySelector('.select-dot')?.setAttribute('aria-label', t('note.cocherCarte', { n }));
    rail?.querySelector('.trash')?.setAttribute('aria-label', t('note.poubelleCarte', { n }));
    // A photo is described by its comment, when it has one.
    const commentaire = carte.querySelector<HTMLElement>('.rich.caption')?.textContent?.trim();
    if (commentaire) for (const img of carte.querySelectorAll('img.vignette')) img.setAttribute('alt', commentaire);
  });
}
