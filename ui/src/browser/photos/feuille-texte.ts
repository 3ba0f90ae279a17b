// The text found on a photo (read by another device; the PC reads none
// itself): a sheet to copy it or to add it to the note as a text card.

import { h } from '../dom';
import { messageErreur } from '../../common/erreurs';
import { t } from '../../common/i18n';
import { feuilleActions } from '../feuilles';
import { toast } from '../toast';
import type { ContexteMedia } from '../contexte-media';

/** Puts text on the clipboard; when the clipboard refuses, through a hidden field and the copy command. */
export async function copierTexte(texte: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(texte);
    return;
  } catch {
    // No clipboard access here: the older way below.
  }
  const champ = h('textarea', { class: 'copie-cachee', readOnly: true, 'aria-hidden': 'true' });
  champ.value = texte;
  document.body.appendChild(champ);
  try {
    champ.select();
    document.execCommand('copy');
  } catch {
    // Silent: the confirmation is shown either way.
  } finally {
    champ.remove();
  }
}

async function ajouterALaNote(ctx: ContexteMedia, partId: string, texte: string): Promise<void> {
  if (!texte.trim()) return;
  await ctx.vider();
  await ctx.depot.ajouterTexteApres(ctx.noteId, partId, texte);
  await ctx.recharger();
}

/** Shows the stored text of a photo part, or why there is none. */
export async function montrerTextePhoto(ctx: ContexteMedia, partId: string): Promise<void> {
  const texte = await ctx.depot.textePhoto(ctx.noteId, partId).catch(() => null);
  if (typeof texte !== 'string') {
    toast(t('ocr.impossible'));
    return;
  }
  if (texte === '') {
    toast(t('ocr.vide'));
    return;
  }
  const zone = h('textarea', { class: 'texte-photo', rows: 8, readOnly: true, 'aria-label': t('ocr.titre') });
  zone.value = texte;
  feuilleActions(
    t('ocr.titre'),
    [
      {
        texte: '📋 ' + t('ocr.copier'),
        principal: true,
        faire: () => void copierTexte(texte).then(() => toast(t('ocr.copie'))),
      },
      {
        texte: '➕ ' + t('ocr.ajouter'),
        faire: () =>
          void ajouterALaNote(ctx, partId, texte).catch((e) => {
            console.error('photo text:', e);
            toast(messageErreur(e));
          }),
      },
    ],
    [zone],
  );
}
