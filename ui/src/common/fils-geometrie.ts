// Where a click on the model puts a wire point: the outline of the face that
// was hit (the diagonals splitting a flat face into triangles are not edges),
// then its corners and edges caught within a few pixels on screen.

import { distance, type Point3 } from './fils-longueurs';
import { indicePlage } from './maquette-scene';

export const ANGLE_PX = 14;
export const ARETE_PX = 9;
/** How far into an element's triangles the outline search looks. */
export const TRIANGLES_MAX = 20000;
const PROCHE = 0.0001;
const PARALLELE = 0.999;

export type Arete = [Point3, Point3];

/** A mesh's triangles as the renderer holds them: xyz positions and an optional index. */
export interface Triangles {
  positions: ArrayLike<number>;
  index: ArrayLike<number> | null;
}

export function nombreTriangles(m: Triangles): number {
  return Math.floor((m.index ? m.index.length : m.positions.length / 3) / 3);
}

export function coins(m: Triangles, triangle: number): [Point3, Point3, Point3] {
  const sommet = (k: number): Point3 => {
    const i = m.index ? m.index[3 * triangle + k] : 3 * triangle + k;
    return [m.positions[3 * i], m.positions[3 * i + 1], m.positions[3 * i + 2]];
  };
  return [sommet(0), sommet(1), sommet(2)];
}

function normale([a, b, c]: [Point3, Point3, Point3]): Point3 | null {
  const u = [b[0] - a[0], b[1] - a[1], b[2] - a[2]];
  const v = [c[0] - a[0], c[1] - a[1], c[2] - a[2]];
  const n: Point3 = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]];
  const l = Math.hypot(n[0], n[1], n[2]);
  return l > 0 ? [n[0] / l, n[1] / l, n[2] / l] : null;
}

/**
 * The edges of triangle `triangle` that outline its face. `debut`..`fin` is its
 * element's range of triangles; an edge that another coplanar triangle of the
 * range shares is a diagonal inside the face and is left out.
 */
export function contourFace(m: Triangles, triangle: number, debut: number, fin: number): Arete[] {
  const touche = coins(m, triangle);
  const n = normale(touche);
  const aretes: Arete[] = [
    [touche[0], touche[1]],
    [touche[1], touche[2]],
    [touche[2], touche[0]],
  ];
  if (!n) return aretes;
  const dernier = Math.min(fin, debut + TRIANGLES_MAX, nombreTriangles(m));
  const partagee = aretes.map(() => false);
  for (let u = debut; u < dernier; u++) {
    if (u === triangle) continue;
    const autre = coins(m, u);
    const nu = normale(autre);
    if (!nu || Math.abs(nu[0] * n[0] + nu[1] * n[1] + nu[2] * n[2]) <= PARALLELE) continue;
    const pres = (p: Point3) => autre.some((q) => distance(p, q) <= PROCHE);
    aretes.forEach(([p, q], i) => {
      if (!partagee[i] && pres(p) && pres(q)) partagee[i] = true;
    });
    if (partagee.every(Boolean)) break;
  }
  return aretes.filter((_, i) => !partagee[i]);
}

export type Prise = 'angle' | 'arete' | 'libre';

export interface PointPlace {
  point: Point3;
  prise: Prise;
}

/** Screen position of a scene point, or null when it is behind the camera. */
export type Projection = (p: Point3) => [number, number] | null;

/** The point for a pointer at `ecran` whose ray hit the face at `touche`. */
export function accrocher(ecran: [number, number], touche: Point3, aretes: readonly Arete[], projeter: Projection): PointPlace {
  let meilleur: PointPlace | null = null;
  let ecart = ANGLE_PX;
  for (const arete of aretes) {
    for (const coin of arete) {
      const s = projeter(coin);
      if (!s) continue;
      const d = Math.hypot(s[0] - ecran[0], s[1] - ecran[1]);
      if (d <= ecart) {
        ecart = d;
        meilleur = { point: [...coin], prise: 'angle' };
      }
    }
  }
  if (meilleur) return meilleur;
  ecart = ARETE_PX;
  for (const [p, q] of aretes) {
    const a = projeter(p);
    const b = projeter(q);
    if (!a || !b) continue;
    const dx = b[0] - a[0];
    const dy = b[1] - a[1];
    const l2 = dx * dx + dy * dy;
    if (l2 < 1) continue;
    const k = Math.max(0, Math.min(1, ((ecran[0] - a[0]) * dx + (ecran[1] - a[1]) * dy) / l2));
    const d = Math.hypot(a[0] + k * dx - ecran[0], a[1] + k * dy - ecran[1]);
    if (d <= ecart) {
      ecart = d;
      meilleur = { point: [p[0] + k * (q[0] - p[0]), p[1] + k * (q[1] - p[1]), p[2] + k * (q[2] - p[2])], prise: 'arete' };
    }
  }
  return meilleur ?? { point: [...touche], prise: 'libre' };
}

/** Triangles [first, end) of the range holding `triangle`: the last range starting at or before it. */
export function plageDuTriangle(plages: readonly { premier: number }[], triangle: number, total: number): [number, number] | null {
  const trouve = indicePlage(plages, triangle);
  if (trouve < 0) return null;
  return [plages[trouve].premier, trouve + 1 < plages.length ? plages[trouve + 1].premier : total];
}
