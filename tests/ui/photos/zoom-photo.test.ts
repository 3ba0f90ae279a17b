import { describe, expect, test } from 'vitest';
import {
  ajuster,
  limiter,
  surPhoto,
  zoomAutour,
  ZoomPhoto,
  type Geometrie,
  type Point,
  type Vue,
} from '../../../ui/src/common/zoom-photo';

// A 1600 × 1200 picture in a 1000 × 600 area centred at (500, 400): fitted to 800 × 600.
const G: Geometrie = { centre: { x: 500, y: 400 }, zone: { largeur: 1000, hauteur: 600 }, photo: { largeur: 800, hauteur: 600 } };
const C = G.centre;

/** The picture point (in fitted pixels from its centre) under a point of the window. */
const pointPhoto = (p: Point, v: Vue): Point => ({ x: (p.x - C.x - v.x) / v.echelle, y: (p.y - C.y - v.y) / v.echelle });

const proche = (v: Vue, attendu: Vue) => {
  expect(v.echelle).toBeCloseTo(attendu.echelle, 6);
  expect(v.x).toBeCloseTo(attendu.x, 6);
  expect(v.y).toBeCloseTo(attendu.y, 6);
};

/** One tap of pointer `id` at `p` at time `t`. */
function tap(z: ZoomPhoto, p: Point, t: number, id = 1) {
  z.appuyer(id, p, true);
  return z.relacher(id, p, { instant: t });
}

describe('geometry', () => {
  test.each([
    [{ largeur: 1600, hauteur: 1200 }, { largeur: 1000, hauteur: 600 }, { largeur: 800, hauteur: 600 }],
    [{ largeur: 1200, hauteur: 1600 }, { largeur: 1000, hauteur: 600 }, { largeur: 450, hauteur: 600 }],
    [{ largeur: 400, hauteur: 100 }, { largeur: 1000, hauteur: 600 }, { largeur: 1000, hauteur: 250 }],
    [{ largeur: 0, hauteur: 0 }, { largeur: 1000, hauteur: 600 }, { largeur: 0, hauteur: 0 }],
  ])('%j fitted in %j is %j', (naturelle, zone, attendu) => {
    expect(ajuster(naturelle, zone)).toEqual(attendu);
  });

  test('zooming about a point keeps the picture point under it in place', () => {
    const base = { echelle: 2, x: 120, y: -40 };
    const p = { x: 730, y: 210 };
    for (const s of [1, 1.5, 3, 5]) {
      const apres = pointPhoto(p, zoomAutour(base, s, p, C));
      expect(apres.x).toBeCloseTo(pointPhoto(p, base).x, 9);
      expect(apres.y).toBeCloseTo(pointPhoto(p, base).y, 9);
    }
  });

  test.each([
    ['at or below 1.01 snaps to fitted, shift dropped', { echelle: 1.01, x: 50, y: 50 }, { echelle: 1, x: 0, y: 0 }],
    ['just above 1.01 stays zoomed; the width covered allows no horizontal shift', { echelle: 1.2, x: 50, y: 50 }, { echelle: 1.2, x: 0, y: 50 }],
    ['scale 2: ± (1600 − 1000) / 2 across, ± (1200 − 600) / 2 down', { echelle: 2, x: 900, y: -900 }, { echelle: 2, x: 300, y: -300 }],
    ['a shift within the margin is kept', { echelle: 2, x: -120, y: 80 }, { echelle: 2, x: -120, y: 80 }],
    ['never beyond 5', { echelle: 9, x: 0, y: 0 }, { echelle: 5, x: 0, y: 0 }],
  ])('limits: %s', (_, v, attendu) => {
    expect(limiter(v, G)).toEqual(attendu);
  });

  test('over the picture: the fitted picture leaves margins at the sides, a zoomed one covers more', () => {
    expect(surPhoto({ x: 500, y: 400 }, { echelle: 1, x: 0, y: 0 }, G)).toBe(true);
    expect(surPhoto({ x: 95, y: 400 }, { echelle: 1, x: 0, y: 0 }, G)).toBe(false);
    expect(surPhoto({ x: 95, y: 400 }, { echelle: 2, x: 0, y: 0 }, G)).toBe(true);
    expect(surPhoto({ x: 880, y: 400 }, { echelle: 1, x: 0, y: 0 }, G)).toBe(true);
  });
});

describe('taps', () => {
  test('a double tap zooms to 2.5 about the tap point with the transition; another returns to fitted', () => {
    const z = new ZoomPhoto(G);
    const p = { x: 300, y: 250 };
    expect(tap(z, p, 1000)).toBe('tap');
    expect(tap(z, { x: 310, y: 255 }, 1200)).toBe('double');
    proche(z.vue, zoomAutour({ echelle: 1, x: 0, y: 0 }, 2.5, { x: 310, y: 255 }, C));
    expect(z.anime).toBe(true);
    expect(tap(z, p, 2000)).toBe('tap');
    expect(tap(z, p, 2100)).toBe('double');
    expect(z.vue).toEqual({ echelle: 1, x: 0, y: 0 });
    // The pair was used up: a third tap soon after starts a new pair.
    expect(tap(z, p, 2200)).toBe('tap');
  });

  test('a double tap near an edge is held by the limits', () => {
    const z = new ZoomPhoto(G);
    // Near the top left corner: across, the area is wider than the picture and the margin would show.
    tap(z, { x: 101, y: 101 }, 0);
    tap(z, { x: 101, y: 101 }, 100);
    const v = z.vue;
    expect(v.echelle).toBe(2.5);
    expect(v.x).toBe((800 * 2.5 - 1000) / 2);
    expect(v.y).toBeCloseTo(1.5 * 299, 9);
  });

  test.each([
    ['too slow', { x: 300, y: 250 }, 300],
    ['too far', { x: 330, y: 250 }, 100],
  ])('two taps %s are not a double tap', (_, deuxieme, delai) => {
    const z = new ZoomPhoto(G);
    tap(z, { x: 300, y: 250 }, 1000);
    expect(tap(z, deuxieme, 1000 + delai)).toBe('tap');
    expect(z.vue.echelle).toBe(1);
  });

  test('releases on the margin, cancels and drags are not taps', () => {
    const z = new ZoomPhoto(G);
    expect(tap(z, { x: 50, y: 400 }, 0)).toBe('rien');
    expect(tap(z, { x: 50, y: 400 }, 100)).toBe('rien');

    z.appuyer(1, { x: 500, y: 400 });
    expect(z.relacher(1, { x: 500, y: 400 }, { instant: 200, annule: true })).toBe('rien');

    z.appuyer(1, { x: 500, y: 400 });
    z.bouger(1, { x: 509, y: 400 });
    expect(z.geste).toBe(true);
    expect(z.relacher(1, { x: 509, y: 400 }, { instant: 300 })).toBe('rien');
    // The next press starts afresh.
    z.appuyer(1, { x: 500, y: 400 });
    expect(z.geste).toBe(false);
    z.bouger(1, { x: 505, y: 406 });
    expect(z.geste).toBe(false);
  });
});

describe('drag and pinch', () => {
  test('a drag pans a zoomed picture up to the margin its scale allows, and does nothing fitted', () => {
    const z = new ZoomPhoto(G);
    z.appuyer(1, { x: 500, y: 400 }, true);
    expect(z.bouger(1, { x: 700, y: 500 })).toBe(false);
    z.relacher(1, { x: 700, y: 500 }, { instant: 0 });
    expect(z.vue).toEqual({ echelle: 1, x: 0, y: 0 });

    z.molette(-500 * Math.log(2), { x: 500, y: 400 });
    proche(z.vue, { echelle: 2, x: 0, y: 0 });
    z.appuyer(1, { x: 500, y: 400 }, true);
    z.bouger(1, { x: 504, y: 400 });
    expect(z.vue.x).toBe(0); // not a gesture yet
    z.bouger(1, { x: 600, y: 350 });
    proche(z.vue, { echelle: 2, x: 100, y: -50 });
    z.bouger(1, { x: 2000, y: -2000 });
    proche(z.vue, { echelle: 2, x: 300, y: -300 });
    expect(z.anime).toBe(false);
  });

  test('a pinch scales by the change of distance about the midpoint, between 1 and 5', () => {
    const z = new ZoomPhoto(G);
    z.appuyer(1, { x: 450, y: 400 });
    z.appuyer(2, { x: 550, y: 400 });
    expect(z.geste).toBe(true);
    z.bouger(2, { x: 650, y: 400 }); // distance 100 → 200, midpoint moves 50 to the right
    const attendu = zoomAutour({ echelle: 1, x: 0, y: 0 }, 2, { x: 500, y: 400 }, C);
    proche(z.vue, { echelle: 2, x: attendu.x + 50, y: attendu.y });
    z.bouger(2, { x: 5000, y: 400 });
    expect(z.vue.echelle).toBe(5);
    z.bouger(2, { x: 451, y: 400 });
    expect(z.vue).toEqual({ echelle: 1, x: 0, y: 0 });
  });

  test('lifting one finger of a pinch goes on from where the picture is, without a jump', () => {
    const z = new ZoomPhoto(G);
    z.appuyer(1, { x: 450, y: 400 });
    z.appuyer(2, { x: 550, y: 400 });
    z.bouger(2, { x: 750, y: 400 });
    const apresPincement = z.vue;
    expect(z.relacher(2, { x: 750, y: 400 }, { instant: 0 })).toBe('rien');
    z.bouger(1, { x: 450, y: 400 });
    expect(z.vue).toEqual(apresPincement);
    z.bouger(1, { x: 430, y: 390 });
    proche(z.vue, { ...apresPincement, x: apresPincement.x - 20, y: apresPincement.y - 10 });
    // Still the pinch's gesture: its last release is not a tap.
    expect(z.relacher(1, { x: 430, y: 390 }, { instant: 10 })).toBe('rien');
  });

  test('a mouse press forgets a pointer whose release was never seen', () => {
    const z = new ZoomPhoto(G);
    z.appuyer(7, { x: 100, y: 100 }, true);
    z.appuyer(8, { x: 500, y: 400 }, true);
    expect(z.nombrePointeurs).toBe(1);
    expect(z.geste).toBe(false);
    expect(z.relacher(8, { x: 500, y: 400 }, { instant: 0 })).toBe('tap');
  });
});

describe('swipe past the edge', () => {
  /** A view of scale 2 (margin ±300 px across) shifted by `x`, then one mouse drag by (dx, dy). */
  function glisser(vue: { echelle: number; x: number }, dx: number, dy: number, annule = false) {
    const z = new ZoomPhoto(G);
    if (vue.echelle > 1) {
      z.zoomer(vue.echelle);
      z.appuyer(1, { x: 500, y: 400 }, true);
      z.bouger(1, { x: 500 + vue.x, y: 400 });
      z.relacher(1, { x: 500 + vue.x, y: 400 }, { instant: 0 });
    }
    expect(z.vue.x).toBe(vue.x);
    const de = { x: 500, y: 400 };
    const vers = { x: 500 + dx, y: 400 + dy };
    z.appuyer(2, de, true);
    z.bouger(2, vers);
    return { fin: z.relacher(2, vers, { instant: 1000, annule }), vue: z.vue, geste: z.geste };
  }

  test.each([
    ['fitted, to the left', { echelle: 1, x: 0 }, -100, 10, 'suivante'],
    ['fitted, to the right', { echelle: 1, x: 0 }, 100, -10, 'precedente'],
    ['fitted, too short', { echelle: 1, x: 0 }, -50, 0, 'rien'],
    ['fitted, more down than across', { echelle: 1, x: 0 }, -100, 150, 'rien'],
    ['zoomed in the middle: a pan', { echelle: 2, x: 0 }, -100, 0, 'rien'],
    ['zoomed, right edge at the side, on to the left', { echelle: 2, x: -300 }, -100, 0, 'suivante'],
    ['zoomed, right edge at the side, back to the right: a pan', { echelle: 2, x: -300 }, 100, 0, 'rien'],
    ['zoomed, left edge at the side, on to the right', { echelle: 2, x: 300 }, 100, 0, 'precedente'],
  ] as const)('%s', (_nom, vue, dx, dy, attendu) => {
    const r = glisser(vue, dx, dy);
    expect(r.fin).toBe(attendu);
    // Its click must not close the viewer.
    expect(r.geste).toBe(true);
    if (attendu !== 'rien') expect(r.vue.x).toBe(vue.x);
  });

  test('a cancelled drag or one that had two pointers does not change photo', () => {
    expect(glisser({ echelle: 1, x: 0 }, -200, 0, true).fin).toBe('rien');
    const z = new ZoomPhoto(G);
    z.appuyer(1, { x: 450, y: 400 });
    z.appuyer(2, { x: 550, y: 400 });
    z.relacher(2, { x: 550, y: 400 }, { instant: 0 });
    z.bouger(1, { x: 250, y: 400 });
    expect(z.relacher(1, { x: 250, y: 400 }, { instant: 10 })).toBe('rien');
  });
});

describe('wheel and keys', () => {
  test('the wheel zooms about the pointer and stays within 1 … 5', () => {
    const z = new ZoomPhoto(G);
    const p = { x: 600, y: 350 };
    z.molette(-500, p);
    expect(z.vue.echelle).toBeCloseTo(Math.E, 9);
    expect(pointPhoto(p, z.vue).x).toBeCloseTo(100, 9);
    expect(pointPhoto(p, z.vue).y).toBeCloseTo(-50, 9);
    for (let i = 0; i < 50; i++) z.molette(-300, p);
    expect(z.vue.echelle).toBe(5);
    for (let i = 0; i < 50; i++) z.molette(300, p);
    expect(z.vue).toEqual({ echelle: 1, x: 0, y: 0 });
  });

  test('key zoom is about the centre, animated, and a new layout returns to fitted', () => {
    const z = new ZoomPhoto(G);
    z.zoomer(1.5);
    expect(z.vue).toEqual({ echelle: 1.5, x: 0, y: 0 });
    expect(z.anime).toBe(true);
    z.zoomer(1 / 1.5);
    expect(z.vue.echelle).toBe(1);
    z.zoomer(3);
    z.mesurer({ ...G, zone: { largeur: 500, hauteur: 300 }, photo: { largeur: 400, hauteur: 300 } });
    expect(z.vue).toEqual({ echelle: 1, x: 0, y: 0 });
  });

  test('fitting again returns from any zoom and pan, animated', () => {
    const z = new ZoomPhoto(G);
    z.molette(-400, { x: 900, y: 200 });
    expect(z.vue.x).not.toBe(0);
    z.recadrer();
    expect(z.vue).toEqual({ echelle: 1, x: 0, y: 0 });
    expect(z.anime).toBe(true);
  });
});
