import { beforeAll, describe, expect, test } from 'vitest';
import fr from '../../../i18n/fr.json';
import en from '../../../i18n/en.json';
import { changerLangue, initialiser } from '../../../ui/src/common/i18n';
import { champCsv, formatCsv, texteCsv } from '../../../ui/src/common/fils-csv';
import { base64Utf8 } from '../../../ui/src/browser/maquette/stockage-fils';
import type { Fil } from '../../../ui/src/common/fils-longueurs';

// The wire list as a spreadsheet file: rows, totals, separators by language, quoting.

beforeAll(async () => {
  await initialiser('fr', [], { fr, en });
});

const fil = (champs: Partial<Fil>): Fil => ({ id: 'a', nom: '', type: '', couleur: '#e53935', reserve: 0, points: [], ...champs });
const fils = [
  fil({ id: 'a', nom: 'Prises cuisine', type: '3G2,5', reserve: 1.5, points: [[0, 0, 0], [4, 0, 0], [4, 0, 3.26]] }),
  fil({ id: 'b', nom: 'Éclairage "salon"', type: '3g2,5 ', points: [[0, 0, 0], [1, 0, 0]] }),
  fil({ id: 'c', nom: '', type: '', reserve: 0.25, points: [[0, 0, 0], [0, 2, 0]] }),
  fil({ id: 'd', nom: 'Pas tracé', type: 'RJ45', reserve: 3, points: [[1, 1, 1]] }),
];

describe('wire list file', () => {
  test('French: BOM, ";" and decimal comma, a row per wire, the totals by type and the grand total, CRLF', async () => {
    await changerLangue('fr', []);
    expect(texteCsv(fils, 'fr')).toBe(
      '\uFEFF' +
        [
          'Nom;Type;Longueur tracée (m);Réserve (m);Total (m)',
          'Prises cuisine;3G2,5;7,26;1,50;8,76',
          '"Éclairage ""salon""";3g2,5;1,00;0,00;1,00',
          'Fil sans nom;;2,00;0,25;2,25',
          'Pas tracé;RJ45;0,00;3,00;0,00',
          '',
          'Total par type;3G2,5;;;9,76',
          'Total par type;Sans type;;;2,25',
          'Total général;;;;12,01',
          '',
        ].join('\r\n'),
    );
  });

  test('English: "," and a decimal point; a type holding a comma is quoted', async () => {
    await changerLangue('en', []);
    const lignes = texteCsv(fils.slice(0, 1), 'en').replace('\uFEFF', '').split('\r\n');
    expect(lignes).toEqual(['Name,Type,Traced length (m),Reserve (m),Total (m)', 'Prises cuisine,"3G2,5",7.26,1.50,8.76', '', 'Total by type,"3G2,5",,,8.76', 'Grand total,,,,8.76', '']);
    await changerLangue('fr', []);
  });

  test('no wire: the header, then a grand total of zero', () => {
    expect(texteCsv([], 'es').split('\r\n').slice(-2)).toEqual([expect.stringMatching(/;;;;0,00$/), '']);
  });

  test.each([
    ['fr', ';', true],
    ['de', ';', true],
    ['es', ';', true],
    ['en', ',', false],
    ['en-GB', ',', false],
  ])('%s: separator %s, decimal comma %s', (langue, separateur, virgule) => expect(formatCsv(langue)).toEqual({ separateur, virgule }));

  test.each([
    ['plain', ';', 'plain'],
    ['a;b', ';', '"a;b"'],
    ['a,b', ';', 'a,b'],
    ['a,b', ',', '"a,b"'],
    ['dit "non"', ';', '"dit ""non"""'],
    ['deux\nlignes', ';', '"deux\nlignes"'],
    ['retour\r', ';', '"retour\r"'],
    ['', ';', ''],
  ])('field %j with %s is %j', (texte, separateur, attendu) => expect(champCsv(texte, separateur)).toBe(attendu));

  test('Base64 of the UTF-8 bytes, BOM and accents included', () => {
    expect(base64Utf8('\uFEFFé;Ω')).toBe(Buffer.from('\uFEFFé;Ω', 'utf8').toString('base64'));
    const long = 'é'.repeat(70_000);
    expect(Buffer.from(base64Utf8(long), 'base64').toString('utf8')).toBe(long);
  });
});
