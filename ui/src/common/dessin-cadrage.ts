// Fitting the picture into the drawing area: one scale for both sides (small
// pictures are enlarged too), centred, and the conversions between screen
// pixels of the area and pixels of the picture.

import type { Point } from './dessin-traits';

export interface Cadrage {
  echelle: number;
  /** Top left of the picture in the area, in screen pixels. */
  gauche: number;
  haut: number;
  largeur: number;
  hauteur: number;
}

export function cadrer(largeurZone: number, hauteurZone: number, largeurImage: number, hauteurImage: number): Cadrage {
  const echelle = Math.max(0, Math.min(largeurZone / largeurImage, hauteurZone / hauteurImage));
  const largeur = largeurImage * echelle;
  const hauteur = hauteurImage * echelle;
  return { echelle, gauche: (largeurZone - largeur) / 2, haut: (hauteurZone - hauteur) / 2, largeur, hauteur };
}

export function versImage(c: Cadrage, p: Point): Point {
  return [(p[0] - c.gauche) / c.echelle, (p[1] - c.haut) / c.echelle];
}

export function versEcran(c: Cadrage, p: Point): Point {
  return [c.gauche + p[0] * c.echelle, c.haut + p[1] * c.echelle];
}
