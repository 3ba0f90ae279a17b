import { describe, expect, test } from 'vitest';
import { couleurTrait, depuisStocke, largeurTrait, versStocke, type Trait } from '../../../ui/src/common/dessin-traits';
import { cadrer, versEcran, versImage } from '../../../ui/src/common/dessin-cadrage';

describe('widths and colours', () => {
  test.each([
    ['fin', false, 9.6],
    ['epais', false, 25.6],
    ['fin', true, 28.8],
    ['epais', true, 76.8],
  ] as const)('%s, highlighter %s, on 1600 × 1200: %s picture pixels', (choix, surligneur, attendu) => {
    expect(largeurTrait(choix, 1600, 1200, surligneur)).toBeCloseTo(attendu, 9);
    // The longer side counts, whichever it is.
    expect(largeurTrait(choix, 1200, 1600, surligneur)).toBeCloseTo(attendu, 9);
  });

  test('the highlighter appends alpha 66 to the colour', () => {
    expect(couleurTrait('#ffd60a', true)).toBe('#ffd60a66');
    expect(couleurTrait('#ffd60a', false)).toBe('#ffd60a');
  });
});

describe('stored form', () => {
  const trait = (points: Array<[number, number]>, largeur = 9.6): Trait => ({ couleur: '#e5383b', largeur, points });

  test('a one-tap stroke stores two numbers', () => {
    expect(versStocke([trait([[10.4, 20.6]])])).toEqual([{ c: '#e5383b', w: 9.6, p: [10, 21] }]);
  });

  test('coordinates are rounded and a point equal to the one before it after rounding is dropped', () => {
    const [stocke] = versStocke([trait([[1.2, 1.4], [0.6, 1.49], [3, 4], [3.4, 3.6], [1, 1]], 28.799999)]);
    expect(stocke.p).toEqual([1, 1, 3, 4, 1, 1]);
    expect(stocke.w).toBe(28.8);
    // Negative halves round towards +∞ and never store −0.
    expect(Object.is(versStocke([trait([[-0.4, -0.2]])])[0].p[0], 0)).toBe(true);
  });

  test('reading pairs the flat list and ignores an odd last number', () => {
    expect(depuisStocke([{ c: '#111111', w: 25.6, p: [1, 2, 3, 4, 5] }])).toEqual([
      { couleur: '#111111', largeur: 25.6, points: [[1, 2], [3, 4]] },
    ]);
  });

  test('what is not a stroke is skipped when reading', () => {
    expect(depuisStocke(undefined)).toEqual([]);
    expect(depuisStocke([null, 3, { c: 1, w: 2, p: [] }, { c: '#fff', w: 2, p: [7] }, { c: '#fff', w: 2, p: [1, 2] }])).toEqual([
      { couleur: '#fff', largeur: 2, points: [[1, 2]] },
    ]);
  });

  test('stored strokes read back as they were', () => {
    const stockes = [
      { c: '#2f80ed', w: 9.6, p: [0, 0, 10, 10, 20, 5] },
      { c: '#ffd60a66', w: 76.8, p: [3, 3] },
    ];
    expect(versStocke(depuisStocke(stockes))).toEqual(stockes);
  });
});

describe('fitting', () => {
  test.each([
    // area, picture → scale, left, top
    [[1000, 600], [1600, 1200], 0.5, 100, 0],
    [[1000, 600], [1200, 1600], 0.375, 275, 0],
    [[800, 800], [200, 100], 4, 0, 200],
  ] as const)('area %j, picture %j: scale %s at (%s, %s)', ([zl, zh], [il, ih], echelle, gauche, haut) => {
    const c = cadrer(zl, zh, il, ih);
    expect(c).toEqual({ echelle, gauche, haut, largeur: il * echelle, hauteur: ih * echelle });
  });

  test('screen and picture pixels convert both ways', () => {
    const c = cadrer(1000, 600, 1600, 1200);
    expect(versImage(c, [100, 0])).toEqual([0, 0]);
    expect(versImage(c, [500, 300])).toEqual([800, 600]);
    expect(versEcran(c, versImage(c, [321, 123]))).toEqual([321, 123]);
  });
});
