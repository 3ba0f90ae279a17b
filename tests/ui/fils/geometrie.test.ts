import { describe, expect, test } from 'vitest';
import { accrocher, contourFace, type Arete, type Projection, type Triangles } from '../../../ui/src/common/fils-geometrie';
import type { Point3 } from '../../../ui/src/common/fils-longueurs';

// A wall 4 m wide and 2.5 m high in the plane z = 0, made of two triangles
// that share the diagonal (0,0,0)–(4,2.5,0); the floor (y = 0) meets it along
// its bottom edge. Looking along -z, one metre is 100 px.

const mur: Point3[] = [[0, 0, 0], [4, 0, 0], [4, 2.5, 0], [0, 2.5, 0]];

function maillage(triangles: Point3[][], indexe = true): Triangles {
  const positions: number[] = [];
  const index: number[] = [];
  for (const t of triangles) for (const p of t) {
    index.push(positions.length / 3);
    positions.push(...p);
  }
  return { positions: new Float32Array(positions), index: indexe ? new Uint32Array(index) : null };
}

const bas: Point3[] = [mur[0], mur[1], mur[2]];
const haut: Point3[] = [mur[0], mur[2], mur[3]];
const sol: Point3[] = [[0, 0, 0], [0, 0, 3], [4, 0, 0]];
const projeter: Projection = (p) => [p[0] * 100, 400 - p[1] * 100];

const cle = ([p, q]: Arete) => [p, q].map((v) => v.join(',')).sort().join(' ');

describe('face outline', () => {
  test.each([
    ['indexed', true],
    ['not indexed', false],
  ])('the diagonal of a flat rectangle is dropped (%s)', (_, indexe) => {
    const m = maillage([bas, haut, sol], indexe);
    const aretes = contourFace(m, 0, 0, 3).map(cle);
    expect(aretes.sort()).toEqual([cle([mur[0], mur[1]]), cle([mur[1], mur[2]])].sort());
  });

  test('an edge shared with a face at an angle stays; triangles outside the range are not looked at', () => {
    // The diagonal's twin lies in another element's range: here it is not seen.
    const m = maillage([bas, sol, haut]);
    expect(contourFace(m, 0, 0, 2)).toHaveLength(3);
    expect(contourFace(m, 0, 0, 3)).toHaveLength(2);
  });

  test('corners a little apart are still shared; beyond 0.0001 they are not', () => {
    const decale = (d: number): Point3[] => [[d, 0, 0], [4, 2.5 + d, 0], [0, 2.5, 0]];
    expect(contourFace(maillage([bas, decale(0.00005)]), 0, 0, 2)).toHaveLength(2);
    expect(contourFace(maillage([bas, decale(0.001)]), 0, 0, 2)).toHaveLength(3);
  });

  test('the search stops 20 000 triangles after the start of the range', () => {
    const loin: Point3[] = [[9, 9, 9], [9, 9.5, 9], [9.5, 9, 9]];
    const remplissage = Array.from({ length: 20000 }, () => loin);
    // The hit triangle is the first of the 20 000 looked at.
    expect(contourFace(maillage([bas, ...remplissage.slice(2), haut]), 0, 0, 20001)).toHaveLength(2);
    expect(contourFace(maillage([bas, ...remplissage.slice(1), haut]), 0, 0, 20001)).toHaveLength(3);
  });
});

describe('catching', () => {
  const aretes = contourFace(maillage([bas, haut]), 0, 0, 2);
  const sous = (x: number, y: number): Point3 => [x / 100, (400 - y) / 100, 0];

  test.each([
    ['near a corner', [405, 392], 'angle', [4, 0, 0]],
    ['exactly 14 px from a corner', [414, 400], 'angle', [4, 0, 0]],
    ['near the middle of the bottom edge', [200, 395], 'arete', [2, 0, 0]],
    ['near the right edge', [393, 250], 'arete', [4, 1.5, 0]],
    ['on the diagonal, far from the outline', [200, 275], 'libre', [2, 1.25, 0]],
    ['in the middle of nowhere', [100, 300], 'libre', [1, 1, 0]],
  ])('%s', (_, ecran, prise, point) => {
    const [x, y] = ecran as [number, number];
    const r = accrocher([x, y], sous(x, y), aretes, projeter);
    expect(r.prise).toBe(prise);
    r.point.forEach((v, i) => expect(v).toBeCloseTo((point as number[])[i], 6));
  });

  test('a corner behind the camera is skipped with its edges, and an edge shorter than 1 px on screen too', () => {
    const cache: Projection = (p) => (p[0] === 4 && p[1] === 0 ? null : projeter(p));
    expect(accrocher([405, 398], sous(405, 398), aretes, cache).prise).toBe('libre');
    expect(accrocher([393, 250], sous(393, 250), aretes, cache).prise).toBe('libre');
    expect(accrocher([2, 250], sous(2, 250), [...aretes, [mur[3], mur[0]]], cache).prise).toBe('arete');
    const vuDeFace: Projection = () => [0, 0];
    expect(accrocher([3, 3], [1, 1, 1], [[[0, 0, 0], [0, 0, 5]]], vuDeFace).prise).toBe('angle');
    expect(accrocher([0, 20], [1, 1, 1], [[[0, 0, 0], [0, 0, 5]]], vuDeFace).prise).toBe('libre');
  });
});
