// Painting a picture and its strokes on a canvas, on screen (at the screen's
// pixel density) and for saving (at the picture's full size), and encoding
// the saved picture.

import type { Trait } from '../../common/dessin-traits';

/** A decoded picture: the tool only needs its size and to draw it. */
export type ImageDessin = CanvasImageSource & { readonly width: number; readonly height: number };

export const QUALITE_DESSIN = 0.85;

/** A one-point stroke is drawn as a line this long, in picture pixels, so it shows as a dot. */
const POINT_SEUL = 0.1;

/** Paints at `k` canvas pixels per picture pixel: strokes get their width times k too. */
export function peindre(g: CanvasRenderingContext2D, image: ImageDessin, traits: readonly Trait[], k: number): void {
  g.setTransform(1, 0, 0, 1, 0, 0);
  g.clearRect(0, 0, g.canvas.width, g.canvas.height);
  g.drawImage(image, 0, 0, image.width * k, image.height * k);
  g.setTransform(k, 0, 0, k, 0, 0);
  g.lineCap = 'round';
  g.lineJoin = 'round';
  for (const trait of traits) {
    const [premier, ...suite] = trait.points;
    if (!premier) continue;
    g.strokeStyle = trait.couleur;
    g.lineWidth = trait.largeur;
    g.beginPath();
    g.moveTo(premier[0], premier[1]);
    if (suite.length === 0) g.lineTo(premier[0] + POINT_SEUL, premier[1]);
    for (const [x, y] of suite) g.lineTo(x, y);
    g.stroke();
  }
  g.setTransform(1, 0, 0, 1, 0, 0);
}

function base64De(blob: Blob): Promise<string> {
  return new Promise((resoudre, rejeter) => {
    const lecteur = new FileReader();
    lecteur.onload = () => resoudre(String(lecteur.result).replace(/^[^,]*,/, ''));
    lecteur.onerror = () => rejeter(lecteur.error ?? new Error('reading the picture failed'));
    lecteur.readAsDataURL(blob);
  });
}

/** The picture with its strokes burnt in, at its full pixel size, as base64 JPEG. */
export async function encoderDessin(image: ImageDessin, traits: readonly Trait[]): Promise<string> {
  const surface = document.createElement('canvas');
  surface.width = image.width;
  surface.height = image.height;
  try {
    const g = surface.getContext('2d');
    if (!g) throw new Error('no 2D context');
    peindre(g, image, traits, 1);
    const blob = await new Promise<Blob | null>((resoudre) => surface.toBlob(resoudre, 'image/jpeg', QUALITE_DESSIN));
    if (!blob || blob.size === 0) throw new Error('the JPEG encoder produced nothing');
    return await base64De(blob);
  } finally {
    // A full-size surface is large: give its memory back at once.
    surface.width = 0;
    surface.height = 0;
  }
}
