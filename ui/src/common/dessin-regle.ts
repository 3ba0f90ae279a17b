// The ruler of the drawing tool, in screen pixels of the drawing area: its
// position and angle, the strokes that run along its edges, and the
// gestures that move and turn it. The unit vector along the ruler is
// (cos a, sin a); its normal (−sin a, cos a) points "below" at angle 0.

import type { Point } from './dessin-traits';

export const HAUTEUR_REGLE = 72;
/** A stroke that starts this close to the centre line follows the ruler. */
export const PORTEE_REGLE = 72;
/** Distance from the centre to the turning knob, along the ruler. */
export const BRAS_BOUTON = 120;

const PAS_AIMANT = Math.PI / 4;
const TOLERANCE_AIMANT = (2 * Math.PI) / 180;

export interface Regle {
  x: number;
  y: number;
  angle: number;
}

/** To the nearest multiple of 45° when within 2° of it: level and diagonal lines are easy to hit. */
export function aimanter(angle: number): number {
  const proche = Math.round(angle / PAS_AIMANT) * PAS_AIMANT;
  return Math.abs(angle - proche) <= TOLERANCE_AIMANT ? proche : angle;
}

/** Whole degrees from 0 to 179: a ruler turned half a turn looks the same. */
export function libelleAngle(angle: number): string {
  const degres = Math.round((angle * 180) / Math.PI);
  return `${(((degres % 180) + 180) % 180) + 0}°`;
}

/** Signed distance of a point from the centre line, positive on the normal's side. */
export function ecartLigne(r: Regle, p: Point): number {
  return (p[0] - r.x) * -Math.sin(r.angle) + (p[1] - r.y) * Math.cos(r.angle);
}

/** Position of a point along the ruler, from its centre. */
export function abscisse(r: Regle, p: Point): number {
  return (p[0] - r.x) * Math.cos(r.angle) + (p[1] - r.y) * Math.sin(r.angle);
}

/**
 * The offset line a stroke starting at `p` follows: just outside the band
 * (half its height plus half the stroke's screen width) on the pointer's
 * side, the positive one when exactly on the line; null when too far away.
 */
export function decalageTrait(r: Regle, p: Point, largeurEcran: number): number | null {
  const ecart = ecartLigne(r, p);
  if (Math.abs(ecart) > PORTEE_REGLE) return null;
  const distance = HAUTEUR_REGLE / 2 + largeurEcran / 2;
  return ecart < 0 ? -distance : distance;
}

/** The point of the offset line at the pointer's position along the ruler. */
export function surDecalage(r: Regle, decalage: number, p: Point): Point {
  const t = abscisse(r, p);
  const c = Math.cos(r.angle);
  const s = Math.sin(r.angle);
  return [r.x + t * c - decalage * s, r.y + t * s + decalage * c];
}

export function centreDans(r: Regle, largeur: number, hauteur: number): Regle {
  return {
    x: Math.min(Math.max(r.x, 0), Math.max(largeur, 0)),
    y: Math.min(Math.max(r.y, 0), Math.max(hauteur, 0)),
    angle: r.angle,
  };
}

/** Twice the area's diagonal: the band crosses the whole area at any position and angle. */
export function longueurRegle(largeur: number, hauteur: number): number {
  return 2 * Math.hypot(largeur, hauteur);
}

export function positionBouton(r: Regle): Point {
  return [r.x + BRAS_BOUTON * Math.cos(r.angle), r.y + BRAS_BOUTON * Math.sin(r.angle)];
}

/** The ruler and its pointers when the set of pointers last changed. */
export interface Instantane {
  regle: Regle;
  pointeurs: Point[];
}

/** The knob turns the ruler to face the pointer. */
export function tournerVers(r: Regle, p: Point): Regle {
  return { x: r.x, y: r.y, angle: aimanter(Math.atan2(p[1] - r.y, p[0] - r.x)) };
}

/** One pointer drags the ruler. */
export function glisser(depart: Instantane, p: Point): Regle {
  const [x0, y0] = depart.pointeurs[0];
  return { x: depart.regle.x + p[0] - x0, y: depart.regle.y + p[1] - y0, angle: depart.regle.angle };
}

/** Two pointers drag it by their midpoint and turn it as the line through them turns. */
export function glisserTourner(depart: Instantane, a: Point, b: Point): Regle {
  const [a0, b0] = depart.pointeurs;
  const milieu0: Point = [(a0[0] + b0[0]) / 2, (a0[1] + b0[1]) / 2];
  const milieu: Point = [(a[0] + b[0]) / 2, (a[1] + b[1]) / 2];
  const direction0 = Math.atan2(b0[1] - a0[1], b0[0] - a0[0]);
  const direction = Math.atan2(b[1] - a[1], b[0] - a[0]);
  return {
    x: depart.regle.x + milieu[0] - milieu0[0],
    y: depart.regle.y + milieu[1] - milieu0[1],
    angle: aimanter(depart.regle.angle + direction - direction0),
  };
}
