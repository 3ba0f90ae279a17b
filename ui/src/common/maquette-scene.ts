// Arithmetic of the viewer's scene, apart from the renderer: how geometry is
// bucketed, which element a triangle belongs to, and where the camera goes.

export interface Plage {
  premier: number;
  element: number;
}

/** Bucket of a placed geometry: its storey and its colour's components to two decimals. */
export function cleSeau(etage: number, couleur: { x: number; y: number; z: number; w: number }): string {
  return [etage, couleur.x.toFixed(2), couleur.y.toFixed(2), couleur.z.toFixed(2), couleur.w.toFixed(2)].join('|');
}

/** Index of the range holding triangle `triangle`: the last range whose first triangle is not above it; -1 when none. */
export function indicePlage(plages: readonly { premier: number }[], triangle: number): number {
  let bas = 0;
  let haut = plages.length - 1;
  let trouve = -1;
  while (bas <= haut) {
    const milieu = (bas + haut) >> 1;
    if (plages[milieu].premier <= triangle) {
      trouve = milieu;
      bas = milieu + 1;
    } else haut = milieu - 1;
  }
  return trouve;
}

/** Element owning triangle `triangle`. */
export function elementDuTriangle(plages: readonly Plage[], triangle: number): number | null {
  const trouve = indicePlage(plages, triangle);
  return trouve < 0 ? null : plages[trouve].element;
}

/** Triangles [début, fin) of each range of `element` in a mesh of `triangles` triangles. */
export function trianglesDe(plages: readonly Plage[], element: number, triangles: number): [number, number][] {
  const sortie: [number, number][] = [];
  for (let i = 0; i < plages.length; i++) {
    if (plages[i].element !== element) continue;
    sortie.push([plages[i].premier, i + 1 < plages.length ? plages[i + 1].premier : triangles]);
  }
  return sortie;
}

export interface Cadrage {
  position: [number, number, number];
  cible: [number, number, number];
  proche: number;
  loin: number;
}

const DIRECTION = (() => {
  const n = Math.hypot(1, 0.8, 1.2);
  return [1 / n, 0.8 / n, 1.2 / n] as const;
})();

/**
 * Camera placement showing a sphere (centre, radius) whole, from above one of
 * its corners, with the vertical field of view `champ` (degrees) and `aspect`.
 */
export function cadrer(centre: [number, number, number], rayon: number, champ: number, aspect: number): Cadrage {
  const r = Math.max(rayon, 0.5);
  const demi = (champ / 2) * (Math.PI / 180);
  const horizontal = Math.atan(Math.tan(demi) * aspect);
  const a = Math.min(demi, horizontal);
  const d = (r / Math.sin(a)) * 1.05;
  return {
    position: [centre[0] + d * DIRECTION[0], centre[1] + d * DIRECTION[1], centre[2] + d * DIRECTION[2]],
    cible: centre,
    proche: Math.max(d / 1000, 0.01),
    loin: d * 20,
  };
}

/** A press released within 8 px and 600 ms is a click; anything else moved the camera. */
export function estClic(dx: number, dy: number, duree: number): boolean {
  return Math.hypot(dx, dy) <= 8 && duree <= 600;
}

/** Error shown on the stage: out-of-memory conditions get their own text. */
export function estManqueMemoire(e: unknown): boolean {
  if (e instanceof RangeError) return true;
  const message = e instanceof Error ? e.message : String(e ?? '');
  return /memory|alloc/i.test(message);
}

/**
 * Inverse transpose of the upper 3×3 of a column-major 4×4 placement (the
 * cofactors over the determinant), written column-major: normals taken through
 * it stay perpendicular to the placed faces.
 */
export function matriceNormale(m: ArrayLike<number>, sortie: Float64Array): void {
  const a = m[0], b = m[1], c = m[2];
  const d = m[4], e = m[5], f = m[6];
  const g = m[8], h = m[9], i = m[10];
  const c00 = e * i - f * h;
  const c10 = -(d * i - f * g);
  const c20 = d * h - e * g;
  const det = a * c00 + b * c10 + c * c20 || 1;
  sortie[0] = c00 / det;
  sortie[1] = c10 / det;
  sortie[2] = c20 / det;
  sortie[3] = -(b * i - c * h) / det;
  sortie[4] = (a * i - c * g) / det;
  sortie[5] = -(a * h - b * g) / det;
  sortie[6] = (b * f - c * e) / det;
  sortie[7] = -(a * f - c * d) / det;
  sortie[8] = (a * e - b * d) / det;
}
