import { describe, expect, it } from 'vitest';
import { cleCategorie, libelleCategorie } from '../../../ui/src/common/maquette-types';
import { decoderStep, formaterValeur, texteVue, valeurPropriete } from '../../../ui/src/common/maquette-valeurs';
import { nomFichierMaquette } from '../../../ui/src/common/maquettes';
import { cadrer, cleSeau, elementDuTriangle, estClic, estManqueMemoire, matriceNormale, trianglesDe } from '../../../ui/src/common/maquette-scene';

const texte = (cle: string) => `[${cle}]`;

describe('category of an entity', () => {
  it.each([
    ['IFCWALLSTANDARDCASE', '[maquette.types.mur]'],
    ['IfcWall', '[maquette.types.mur]'],
    ['IFCFURNITURE', '[maquette.types.mobilier]'],
    ['IFCBUILDINGSTOREY', '[maquette.types.etage]'],
    ['IfcTendon', 'Tendon'],
    ['IFCTENDON', 'TENDON'],
    ['ifc', '[maquette.types.element]'],
    ['', '[maquette.types.element]'],
  ])('%s → %s', (classe, attendu) => expect(libelleCategorie(classe, texte)).toBe(attendu));

  it('knows no key for an unlisted class', () => expect(cleCategorie('IFCTENDON')).toBeNull());
});

describe('STEP string decoding', () => {
  it.each([
    ['plain text untouched', 'Mur extérieur', 'Mur extérieur'],
    ['one UTF-16 unit', 'Entr\\X2\\00E9\\X0\\e', 'Entrée'],
    ['several units in one group', '\\X2\\00C900E9\\X0\\t\\X2\\00E9\\X0\\', 'Éété'],
    ['a surrogate pair', '\\X2\\D83DDE00\\X0\\', '😀'],
    ['an 8-bit code', 'caf\\X\\E9', 'café'],
    ['a shifted character', 'caf\\S\\i', 'café'],
    ['escapes in order: \\X2\\ first, then \\X\\, then \\S\\', '\\X2\\0041\\X0\\\\X\\42\\S\\C', 'ABÃ'],
    ['an unfinished escape kept', 'a\\X2\\00E', 'a\\X2\\00E'],
  ])('%s', (_, entree, attendu) => expect(decoderStep(entree)).toBe(attendu));
});

describe('formatting a value read from the model', () => {
  it.each([
    ['nothing', null, 'fr', ''],
    ['undefined', undefined, 'fr', ''],
    ['a wrapped whole number', { type: 4, value: 12 }, 'fr', '12'],
    ['a doubly wrapped value', { value: { value: 'x' } }, 'fr', 'x'],
    ['a decimal on a French system', 2.34567, 'fr', '2,346'],
    ['a decimal on an English system', { value: 2.34567 }, 'en', '2.346'],
    ['a large decimal has no grouping', 12345.5, 'fr', '12345,5'],
    ['a negative decimal', -0.12367, 'en', '-0.124'],
    ['true', true, 'fr', 'Oui'],
    ['false', { value: false }, 'fr', 'Non'],
    ['.T.', '.T.', 'fr', 'Oui'],
    ['T', 'T', 'fr', 'Oui'],
    ['.F.', { value: '.F.' }, 'fr', 'Non'],
    ['F', 'F', 'fr', 'Non'],
    ['an escaped text', 'B\\X2\\00E9\\X0\\ton', 'fr', 'Béton'],
    ['an object that is no value', { autre: 1 }, 'fr', ''],
  ])('%s', (_, valeur, langue, attendu) => expect(formaterValeur(valeur, langue, 'Oui', 'Non')).toBe(attendu));

  it.each([
    ['nominal value first', { NominalValue: { value: 1 }, LengthValue: { value: 2 } }, { value: 1 }],
    ['an area quantity', { AreaValue: { value: 3.5 } }, { value: 3.5 }],
    ['a null nominal value skipped', { NominalValue: null, CountValue: { value: 4 } }, { value: 4 }],
    ['a time value last', { TimeValue: { value: 9 } }, { value: 9 }],
    ['none', { Name: { value: 'x' } }, null],
  ])('property value: %s', (_, p, attendu) => expect(valeurPropriete(p)).toEqual(attendu));
});

describe('texts built from the model', () => {
  it.each([
    ['Vue de la maquette maison.ifc', 'RDC', 'Vue de la maquette maison.ifc · RDC'],
    ['Vue de la maquette ', '', 'Vue de la maquette'],
    ['  ', 'Étage 2', 'Étage 2'],
  ])('photo text of %j and %j', (vue, etage, attendu) => expect(texteVue(vue, etage)).toBe(attendu));

  it.each([
    ['maison.ifc', 'maison.ifc'],
    ['MAISON.IFC', 'MAISON.IFC'],
    ['maison.ifczip', 'maison.ifczip.ifc'],
    ['plan', 'plan.ifc'],
    ['', 'maquette.ifc'],
  ])('shared file name of %j', (nom, attendu) => expect(nomFichierMaquette(nom)).toBe(attendu));
});

describe('buckets and ranges', () => {
  it('keys a bucket by storey and colour to two decimals', () => {
    expect(cleSeau(12, { x: 0.8, y: 0.123, z: 0.127, w: 1 })).toBe('12|0.80|0.12|0.13|1.00');
    expect(cleSeau(0, { x: 0.8, y: 0.12, z: 0.13, w: 1 })).toBe(cleSeau(0, { x: 0.801, y: 0.1201, z: 0.1299, w: 0.999 }));
    expect(cleSeau(1, { x: 0, y: 0, z: 0, w: 1 })).not.toBe(cleSeau(2, { x: 0, y: 0, z: 0, w: 1 }));
  });

  const plages = [
    { premier: 0, element: 10 },
    { premier: 4, element: 11 },
    { premier: 5, element: 10 },
    { premier: 9, element: 12 },
  ];
  it.each([
    [0, 10],
    [3, 10],
    [4, 11],
    [5, 10],
    [8, 10],
    [9, 12],
    [500, 12],
  ])('triangle %i belongs to element %i', (triangle, element) => expect(elementDuTriangle(plages, triangle)).toBe(element));

  it('finds nothing in an empty mesh or before the first range', () => {
    expect(elementDuTriangle([], 0)).toBeNull();
    expect(elementDuTriangle([{ premier: 2, element: 1 }], 1)).toBeNull();
  });

  it('agrees with a linear scan on a long list', () => {
    const longues = Array.from({ length: 1000 }, (_, i) => ({ premier: i * 8 + (i % 7), element: i }));
    for (let t = 0; t < 8100; t += 13) {
      const attendu = [...longues].reverse().find((p) => p.premier <= t)?.element ?? null;
      expect(elementDuTriangle(longues, t)).toBe(attendu);
    }
  });

  it('lists the triangles of every range of an element, the last running to the end', () => {
    expect(trianglesDe(plages, 10, 12)).toEqual([
      [0, 4],
      [5, 9],
    ]);
    expect(trianglesDe(plages, 12, 12)).toEqual([[9, 12]]);
    expect(trianglesDe(plages, 99, 12)).toEqual([]);
  });
});

describe('framing', () => {
  it('places the camera along (1, 0.8, 1.2) at r / sin(a) × 1.05', () => {
    const c = cadrer([1, 2, 3], 10, 45, 2);
    const d = (10 / Math.sin((22.5 * Math.PI) / 180)) * 1.05;
    const n = Math.hypot(1, 0.8, 1.2);
    expect(c.position[0]).toBeCloseTo(1 + (d * 1) / n, 9);
    expect(c.position[1]).toBeCloseTo(2 + (d * 0.8) / n, 9);
    expect(c.position[2]).toBeCloseTo(3 + (d * 1.2) / n, 9);
    expect(c.cible).toEqual([1, 2, 3]);
    expect(c.proche).toBeCloseTo(d / 1000, 9);
    expect(c.loin).toBeCloseTo(d * 20, 9);
  });

  it('uses the horizontal half angle on a narrow window', () => {
    const c = cadrer([0, 0, 0], 10, 45, 0.5);
    const a = Math.atan(Math.tan((22.5 * Math.PI) / 180) * 0.5);
    expect(Math.hypot(...c.position)).toBeCloseTo((10 / Math.sin(a)) * 1.05, 9);
  });

  it('keeps at least half a unit of radius and a near plane of 0.01', () => {
    const c = cadrer([0, 0, 0], 0, 45, 1);
    expect(Math.hypot(...c.position)).toBeCloseTo((0.5 / Math.sin((22.5 * Math.PI) / 180)) * 1.05, 9);
    expect(c.proche).toBe(0.01);
  });
});

describe('click or camera move', () => {
  it.each([
    [0, 0, 0, true],
    [8, 0, 600, true],
    [6, 6, 100, false],
    [0, 0, 601, false],
    [9, 0, 10, false],
  ])('moved (%i, %i) for %i ms → click %s', (dx, dy, duree, attendu) => expect(estClic(dx, dy, duree)).toBe(attendu));
});

describe('out-of-memory failures', () => {
  it.each([
    ['a range error', new RangeError('Array buffer allocation failed'), true],
    ['a message about memory', new Error('Out of memory'), true],
    ['a message about allocation', new Error('Cannot allocate'), true],
    ['a plain string', 'memory access out of bounds', true],
    ['an unreadable file', new Error('Fichier IFC illisible'), false],
    ['nothing', null, false],
  ])('%s', (_, e, attendu) => expect(estManqueMemoire(e)).toBe(attendu));
});

describe('normals through a placement', () => {
  // Column-major 4×4 placements: rotation about Z by 30° after a non-uniform scale, and a plain move.
  const c = Math.cos(Math.PI / 6);
  const s = Math.sin(Math.PI / 6);
  const placements: [string, number[]][] = [
    ['rotation and non-uniform scale', [2 * c, 2 * s, 0, 0, -s, c, 0, 0, 0, 0, 3, 0, 5, 6, 7, 1]],
    ['a move only', [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, -2, 4, 1]],
    ['a mirror', [-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]],
  ];
  const appliquer3 = (m: number[], v: number[]) => [0, 1, 2].map((r) => m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2]);
  const normale = (n: Float64Array, v: number[]) => [0, 1, 2].map((r) => n[r] * v[0] + n[3 + r] * v[1] + n[6 + r] * v[2]);
  const produit = (a: number[], b: number[]) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];

  it.each(placements)('%s keeps normals perpendicular to the placed faces', (_, m) => {
    const n = new Float64Array(9);
    matriceNormale(m, n);
    // A slanted face: two edges and its normal.
    const a = [1, 1, 0];
    const b = [0, 1, 1];
    const nf = [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
    const np = normale(n, nf);
    expect(produit(np, appliquer3(m, a))).toBeCloseTo(0, 9);
    expect(produit(np, appliquer3(m, b))).toBeCloseTo(0, 9);
    // and it still points to the same side of the face
    const ap = appliquer3(m, a);
    const bp = appliquer3(m, b);
    const croix = [ap[1] * bp[2] - ap[2] * bp[1], ap[2] * bp[0] - ap[0] * bp[2], ap[0] * bp[1] - ap[1] * bp[0]];
    const det = produit(appliquer3(m, [1, 0, 0]), [0, 1, 2].map((k) => appliquer3(m, [0, 1, 0])[(k + 1) % 3] * appliquer3(m, [0, 0, 1])[(k + 2) % 3] - appliquer3(m, [0, 1, 0])[(k + 2) % 3] * appliquer3(m, [0, 0, 1])[(k + 1) % 3]));
    expect(Math.sign(produit(np, croix))).toBe(Math.sign(det));
  });
});
