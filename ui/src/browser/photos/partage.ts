// Sharing the picture a photo part shows: a save dialog proposing a name made
// from the note's title, with the extension of the picture's real kind.

import { t } from '../../common/i18n';
import { genrePhoto, nomPartage } from '../../common/partage-photo';
import type { ContexteMedia } from '../contexte-media';
import { lireOctets } from '../octets';

/** Shares the stored picture `hash`; nothing happens when its bytes are not on this device. */
export async function partagerPhoto(ctx: ContexteMedia, hash: string): Promise<void> {
  // The title may still be waiting to be saved.
  await ctx.vider();
  const [note, adresse] = await Promise.all([ctx.depot.lire(ctx.noteId), ctx.depot.urlFichier(hash)]);
  if (!adresse) return;
  const octets = await lireOctets(adresse);
  if (!octets) return;
  const nom = nomPartage(String(note?.titre ?? ''), genrePhoto(octets).extension, t('dessin.photo'));
  await ctx.plateforme.partager({ nom, hash });
}
