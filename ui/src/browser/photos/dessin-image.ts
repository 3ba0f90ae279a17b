// Decoding a stored picture for the drawing tool. The bytes are read with XHR
// (the web view's fetch cannot load the app's scheme) and decoded into a
// bitmap, which never taints the canvas the drawing is saved from.

import type { ImageDessin } from './dessin-rendu';

function lireOctets(adresse: string): Promise<Blob> {
  return new Promise((resoudre, rejeter) => {
    const requete = new XMLHttpRequest();
    requete.open('GET', adresse);
    requete.responseType = 'blob';
    requete.onload = () =>
      requete.status === 200 || requete.status === 0
        ? resoudre(requete.response as Blob)
        : rejeter(new Error(`HTTP ${requete.status} for ${adresse}`));
    requete.onerror = () => rejeter(new Error(`cannot read ${adresse}`));
    requete.send();
  });
}

/** The decoded picture; close() it when done. Rejects when it cannot be read or decoded. */
export async function chargerImage(adresse: string): Promise<ImageDessin & { close(): void }> {
  const octets = await lireOctets(adresse);
  const image = await createImageBitmap(octets);
  if (image.width === 0 || image.height === 0) {
    image.close();
    throw new Error('empty picture');
  }
  return image;
}
