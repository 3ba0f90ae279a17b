import { beforeAll, describe, expect, test } from 'vitest';
import fr from '../../../i18n/fr.json';
import en from '../../../i18n/en.json';
import { changerLangue, initialiser } from '../../../ui/src/common/i18n';
import {
  COULEURS_FILS,
  lireReserve,
  longueurTotale,
  longueurTracee,
  nouveauFil,
  typesProposes,
  texteLongueur,
  texteRecap,
  totauxParType,
  type Fil,
  type Point3,
} from '../../../ui/src/common/fils-longueurs';

// Lengths the electrician reads off the panel and the summary card.

const piece: Point3[] = [[0, 0, 0], [4, 0, 0], [4, 0, 3]];

function fil(champs: Partial<Fil>): Fil {
  return { id: 'x', nom: '', type: '', couleur: '#e53935', reserve: 0, points: [], ...champs };
}

beforeAll(async () => {
  await initialiser('fr', [], { fr, en });
});

describe('lengths', () => {
  test.each([
    ['three corners of a 4 m × 3 m room', piece, 0, 7, 7],
    ['the same with a 0.5 m reserve', piece, 0.5, 7, 7.5],
    ['one point: the reserve alone counts nothing', [[1, 2, 3]] as Point3[], 2, 0, 0],
    ['no point', [] as Point3[], 1, 0, 0],
    ['a diagonal in space', [[0, 0, 0], [1, 2, 2]] as Point3[], 0, 3, 3],
    ['a negative reserve is not taken off', [[0, 0, 0], [3, 0, 0]] as Point3[], -1, 3, 3],
  ])('%s', (_, points, reserve, tracee, totale) => {
    expect(longueurTracee(points)).toBeCloseTo(tracee, 9);
    expect(longueurTotale(fil({ points, reserve }))).toBeCloseTo(totale, 9);
  });

  test('totals group trimmed types without case under the first spelling, in order met', () => {
    const fils = [
      fil({ type: '3G2,5', points: piece }),
      fil({ type: 'RJ45', points: [[0, 0, 0], [2, 0, 0]], reserve: 1 }),
      fil({ type: '3g2,5 ', points: [[0, 0, 0], [0, 1, 0]] }),
      fil({ type: 'RJ45', points: [[0, 0, 0]] }), // no length: not counted
      fil({ type: ' ', points: [[0, 0, 0], [0, 0, 2]] }),
    ];
    expect(totauxParType(fils)).toEqual([
      { type: '3G2,5', metres: 8, nombre: 2 },
      { type: 'RJ45', metres: 3, nombre: 1 },
      { type: '', metres: 2, nombre: 1 },
    ]);
  });

  test.each([
    ['fr', 12.5, '12,50 m'],
    ['fr', 7, '7,00 m'],
    ['en', 7.005, '7.01 m'],
    ['de', 0.5, '0,50 m'],
    ['en', 0, '0.00 m'],
  ])('length text in %s of %d is %s', (langue, metres, attendu) => {
    expect(texteLongueur(metres, langue)).toBe(attendu);
  });

  test.each([
    ['0,5', 0.5],
    ['1.25', 1.25],
    [' 2 ', 2],
    ['', 0],
    ['abc', 0],
    ['-3', 0],
    ['1,5m', 0],
  ])('reserve typed %j reads %d', (saisie, attendu) => {
    expect(lireReserve(saisie)).toBe(attendu);
  });
});

describe('new wire', () => {
  test('takes the next number and the next colour, and no type; the ninth reuses the first colour', () => {
    const fils: Fil[] = [];
    for (let i = 0; i < 9; i++) {
      const f = nouveauFil(fils, `id${i}`);
      if (i === 2) f.type = '3G1,5';
      fils.push(f);
    }
    expect(fils[0]).toEqual({ id: 'id0', nom: 'Fil 1', type: '', couleur: '#e53935', reserve: 0, points: [] });
    expect(fils.map((f) => f.couleur)).toEqual([...COULEURS_FILS, COULEURS_FILS[0]]);
    expect(fils[8].nom).toBe('Fil 9');
    // Typing into a field filled for the user gave "3G2.53G1.5".
    expect(fils[3].type).toBe('');
  });

  test.each([
    ['no wire: the suggestions', [], ['3G1,5', '3G2,5']],
    ['the last wire’s type first, each type once whatever its case or spaces', ['RJ45', ' 3g2,5 ', '', 'rj45'], ['rj45', '3g2,5', '3G1,5']],
  ])('the types offered: %s', (_, types, attendu) => {
    expect(typesProposes(types.map((type) => fil({ type })), ['3G1,5', '3G2,5'])).toEqual(attendu);
  });
});

describe('summary text', () => {
  const fils = [
    fil({ nom: 'Prises salon', type: '3G2,5', reserve: 0.5, points: piece }),
    fil({ nom: ' ', type: '', points: [[0, 0, 0], [0, 2, 0]] }),
    fil({ nom: 'Vide', type: '3G2,5', reserve: 3, points: [] }),
    fil({ nom: 'Cuisine', type: '3g2,5', points: [[0, 0, 0], [1, 0, 0]] }),
  ];

  test('in French: title, totals by type, the grand total over the model’s wires as its tile counts them, then each traced wire', () => {
    expect(texteRecap(fils, ' maison.ifc ', 'fr').split('\n')).toEqual([
      '〰️ Longueurs de fils – maison.ifc',
      '• 3G2,5 : 8,50 m (2 fils)',
      '• Sans type : 2,00 m (1 fil)',
      '= Total : 10,50 m (4 fils)',
      'Détail :',
      '– Prises salon (3G2,5) : 7,00 m + 0,50 m de réserve',
      '– Fil sans nom : 2,00 m',
      '– Cuisine (3g2,5) : 1,00 m',
    ]);
  });

  test('a model without a name, and nothing traced', async () => {
    expect(texteRecap([fil({ reserve: 1 })], '', 'fr')).toBe('〰️ Longueurs de fils – Maquette');
    await changerLangue('en', []);
    try {
      expect(texteRecap(fils.slice(1, 2), '', 'en').split('\n')).toEqual([
        `〰️ Wire lengths – ${en.note.maquette}`,
        '• No type : 2.00 m (1 wire)',
        '= Total: 2.00 m (1 wire)',
        'Details:',
        '– Unnamed wire : 2.00 m',
      ]);
    } finally {
      await changerLangue('fr', []);
    }
  });
});
