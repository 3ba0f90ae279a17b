// Decoding a stored picture for the drawing tool: its bytes decoded into a
// bitmap, which (unlike an image element on the app's scheme) never taints
// the canvas the drawing is saved from.

import { lireOctets } from '../octets';
import type { ImageDessin } from './dessin-rendu';

/** The decoded picture; close() it when done. Rejects when it cannot be read or decoded. */
export async function chargerImage(adresse: string): Promise<ImageDessin & { close(): void }> {
  const octets = await lireOctets(adresse);
  if (!octets) throw new Error(`cannot read ${adresse}`);
  // The bytes come from an ordinary ArrayBuffer, never a shared one.
  const image = await createImageBitmap(new Blob([octets as Uint8Array<ArrayBuffer>]));
  if (image.width === 0 || image.height === 0) {
    image.close();
    throw new Error('empty picture');
  }
  return image;
}
