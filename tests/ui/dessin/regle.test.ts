import { describe, expect, test } from 'vitest';
import {
  aimanter,
  centreDans,
  decalageTrait,
  glisser,
  glisserTourner,
  libelleAngle,
  positionBouton,
  surDecalage,
  tournerVers,
  type Regle,
} from '../../../ui/src/common/dessin-regle';

const rad = (degres: number) => (degres * Math.PI) / 180;
const deg = (radians: number) => (radians * 180) / Math.PI;
const proche = (a: number[], b: number[]) => a.forEach((v, i) => expect(v).toBeCloseTo(b[i], 9));

describe('angle', () => {
  test.each([
    [44, 45, '45°'],
    [40, 40, '40°'],
    [183, 183, '3°'],
    [181, 180, '0°'],
    [-1.5, 0, '0°'],
    [-90, -90, '90°'],
    [-30, -30, '150°'],
    [136.6, 135, '135°'],
    [137.5, 137.5, '138°'],
    [179.6, 180, '0°'],
    [359, 360, '0°'],
  ])('turned to %s°: snapped to %s°, shows %s', (tourne, aimante, libelle) => {
    const a = aimanter(rad(tourne));
    expect(deg(a)).toBeCloseTo(aimante, 9);
    expect(libelleAngle(a)).toBe(libelle);
  });

  test('the knob turns the ruler towards the pointer, snapped', () => {
    const r: Regle = { x: 100, y: 100, angle: 0 };
    // 183° from the centre is read by atan2 as −177°: still shown as 3°.
    const vers = (degres: number): [number, number] => [100 + 50 * Math.cos(rad(degres)), 100 + 50 * Math.sin(rad(degres))];
    expect(libelleAngle(tournerVers(r, vers(183)).angle)).toBe('3°');
    expect(libelleAngle(tournerVers(r, vers(181)).angle)).toBe('0°');
    expect(deg(tournerVers(r, vers(44)).angle)).toBeCloseTo(45, 9);
    expect(tournerVers(r, vers(44))).toMatchObject({ x: 100, y: 100 });
    proche(positionBouton({ x: 10, y: 20, angle: rad(90) }), [10, 140]);
  });
});

describe('strokes along the ruler', () => {
  const r: Regle = { x: 400, y: 300, angle: 0 };

  test('a stroke started 50 px below the centre line runs along the lower edge, however the pointer wanders', () => {
    const largeurEcran = 4.8;
    const decalage = decalageTrait(r, [380, 350], largeurEcran)!;
    expect(decalage).toBe(36 + 2.4);
    expect(surDecalage(r, decalage, [380, 350])).toEqual([380, 338.4]);
    for (const p of [[500, 410], [250, 299], [620, 150]] as const) {
      expect(surDecalage(r, decalage, [p[0], p[1]])).toEqual([p[0], 338.4]);
    }
  });

  test.each([
    ['above', [400, 240], -40],
    ['exactly on the line', [520, 300], 40],
    ['at the reach', [0, 372], 40],
  ] as const)('a pointer %s follows the offset %s', (_cas, p, attendu) => {
    expect(decalageTrait(r, [p[0], p[1]], 8)).toBe(attendu);
  });

  test('beyond 72 px the stroke is free', () => {
    expect(decalageTrait(r, [400, 372.5], 8)).toBeNull();
    expect(decalageTrait(r, [400, 227], 8)).toBeNull();
  });

  test('on a turned ruler the offset is measured across it', () => {
    const tourne: Regle = { x: 0, y: 0, angle: rad(90) };
    // At 90° the positive side is towards −x.
    const decalage = decalageTrait(tourne, [-50, 30], 0)!;
    expect(decalage).toBe(36);
    proche(surDecalage(tourne, decalage, [-70, 80]), [-36, 80]);
  });
});

describe('moving the ruler', () => {
  test('its centre is kept inside the area', () => {
    expect(centreDans({ x: -20, y: 900, angle: 1 }, 800, 600)).toEqual({ x: 0, y: 600, angle: 1 });
    expect(centreDans({ x: 30, y: 40, angle: 0 }, 800, 600)).toEqual({ x: 30, y: 40, angle: 0 });
  });

  test('one pointer moves it by its displacement', () => {
    const depart = { regle: { x: 100, y: 100, angle: 0.3 }, pointeurs: [[10, 10]] as Array<[number, number]> };
    expect(glisser(depart, [25, 5])).toEqual({ x: 115, y: 95, angle: 0.3 });
  });

  test('two pointers move it by their midpoint and turn it with their line', () => {
    const depart = { regle: { x: 100, y: 100, angle: 0 }, pointeurs: [[0, 0], [100, 0]] as Array<[number, number]> };
    // The pair turns 30° about (50, 50) after moving by (0, 50).
    const c = Math.cos(rad(30)) * 50;
    const s = Math.sin(rad(30)) * 50;
    const r = glisserTourner(depart, [50 - c, 50 - s], [50 + c, 50 + s]);
    proche([r.x, r.y, deg(r.angle)], [100, 150, 30]);
    // Near 45° it snaps.
    const c2 = Math.cos(rad(46)) * 50;
    const s2 = Math.sin(rad(46)) * 50;
    expect(deg(glisserTourner(depart, [50 - c2, -s2], [50 + c2, s2]).angle)).toBeCloseTo(45, 9);
  });
});
