import { describe, expect, test } from 'vitest';
import { CATALOGUES } from '../../../ui/src/common/catalogues';
import { initialiser } from '../../../ui/src/common/i18n';
import { texteTaille } from '../../../ui/src/common/taille-fichier';
import { nomUnique } from '../../../ui/src/common/nom-unique';
import { boutonsSelection, compteGroupe, faceDe, nombreParties, parties } from '../../../ui/src/common/cartes-note';
import { indexCible, pasDefilement } from '../../../ui/src/common/glisser-index';
import type { Bloc, VueNote } from '../../../ui/src/common/types';

describe('size text', () => {
  // Each language's units and decimal separator; the thresholds are the same.
  test.each([
    ['fr', 0, '1 ko'],
    ['fr', 100, '1 ko'],
    ['fr', 1536, '2 ko'],
    ['fr', 1_048_575, '1024 ko'],
    ['fr', 1_048_576, '1,0 Mo'],
    ['fr', 2_621_440, '2,5 Mo'],
    ['fr', 31_457_281, '30,0 Mo'],
    ['fr', 5_000_000_000, '4768,4 Mo'],
    ['en', 11_264, '11 KB'],
    ['en', 1_048_575, '1024 KB'],
    ['en', 2_621_440, '2.5 MB'],
    ['en', 5_000_000_000, '4768.4 MB'],
    ['es', 11_264, '11 KB'],
    ['es', 2_621_440, '2,5 MB'],
    ['de', 11_264, '11 KB'],
    ['de', 2_621_440, '2,5 MB'],
    ['de', 31_457_281, '30,0 MB'],
  ])('in %s, %i bytes → %s', async (code, octets, attendu) => {
    await initialiser(code, [], CATALOGUES);
    expect(texteTaille(octets)).toBe(attendu);
  });
});

describe('unique group name', () => {
  test.each([
    ['Salon', [], 'Salon'],
    ['Salon', ['Cuisine'], 'Salon'],
    ['Salon', ['salon', 'Salon 2'], 'Salon 3'],
    ['Salon', [' SALON ', 'salon 3'], 'Salon 2'],
    ['Entrée', ['entrée', 'Entrée 2', 'ENTRÉE 3'], 'Entrée 4'],
  ])('%s with groups %j → %s', (nom, titres, attendu) => {
    expect(nomUnique(nom, titres)).toBe(attendu);
  });
});

const photo = (id: string, extra: Partial<Bloc> = {}): Bloc => ({ id, type: 'photo', cle: 'h' + id, texte: '', ...extra });
const texte = (id: string): Bloc => ({ id, type: 'texte', texte: '' });
const pdf = (id: string, extra: Partial<Bloc> = {}): Bloc => ({ id, type: 'pdf', cle: 'p' + id, nom: id + '.pdf', texte: '', ...extra });
const maquette = (id: string): Bloc => ({ id, type: 'maquette', cle: 'm' + id, nom: id + '.ifc', texte: '' });

describe('card faces and parts', () => {
  test.each([
    ['text card', texte('t'), 'texte', 1],
    ['single photo', photo('p'), 'photo', 1],
    ['single PDF', pdf('d'), 'document', 1],
    ['single model', maquette('m'), 'document', 1],
    ['PDF with a suite', pdf('d', { suite: [{ id: 's', cle: 'x' }] }), 'photo', 2],
    ['photo with a PDF in its suite', photo('p', { suite: [{ id: 's', type: 'pdf', cle: 'x', nom: 'a.pdf' }, { id: 'u', cle: 'y' }] }), 'photo', 3],
    ['empty suite', photo('p', { suite: [] }), 'photo', 1],
  ])('%s', (_, carte, face, n) => {
    expect(faceDe(carte)).toBe(face);
    expect(nombreParties(carte)).toBe(n);
  });

  test('parts keep their kind: own media first, then suite entries', () => {
    const carte = pdf('d', { suite: [{ id: 's1', cle: 'x' }, { id: 's2', type: 'maquette', cle: 'y', nom: 'b.ifc' }] });
    expect(parties(carte).map((p) => [p.id, p.genre])).toEqual([
      ['d', 'pdf'],
      ['s1', 'photo'],
      ['s2', 'maquette'],
    ]);
    expect(parties(texte('t'))).toEqual([]);
  });
});

describe('group count', () => {
  test.each([
    ['three photo cards, one with two parts', [photo('a'), photo('b', { suite: [{ id: 'c', cle: 'z' }] }), photo('d')], 'note.nbPhotos', 4],
    ['three photo cards, one with a PDF part', [photo('a'), photo('b', { suite: [{ id: 'c', type: 'pdf', cle: 'z', nom: 'x' }] }), photo('d')], 'note.nbElements', 3],
    ['a text card among photos', [photo('a'), texte('t')], 'note.nbElements', 2],
    ['a PDF card', [pdf('d')], 'note.nbElements', 1],
    ['no member', [], 'note.nbPhotos', 0],
  ])('%s', (_, membres, cle, count) => {
    expect(compteGroupe(membres)).toEqual({ cle, count });
  });
});

describe('selection bar', () => {
  const vue: VueNote = {
    note: { id: 'n', titre: '', blocs: [], statut: 'a_traiter', cree_le: '', modifie_le: '' },
    titre: '',
    formes: {},
    plis: [],
    items: [
      { carte: photo('libre', { suite: [{ id: 's', cle: 'x' }] }) },
      { carte: texte('t') },
      { groupe: { id: 'g', type: 'groupe', texte: 'Salon' }, membres: [photo('m1'), photo('m2', { suite: [{ id: 's2', cle: 'y' }] })] },
    ],
  };
  test.each([
    [['t'], { fusionner: false, defusionner: false, sortir: false }],
    [['t', 'm1'], { fusionner: true, defusionner: false, sortir: true }],
    [['libre'], { fusionner: false, defusionner: true, sortir: false }],
    [['m2', 't', 'libre'], { fusionner: true, defusionner: true, sortir: true }],
  ])('%j', (ids, attendu) => {
    expect(boutonsSelection(vue, new Set(ids))).toEqual(attendu);
  });
});

describe('drag target index', () => {
  // Three siblings 100 px high with a 10 px gap at 0, 110, 220; the dragged one is the first (100 + 10 taken out).
  const apresPremier = [
    { haut: 110, hauteur: 100, apres: true },
    { haut: 220, hauteur: 100, apres: true },
  ];
  test.each([
    ['not moved', 0, 0],
    ['just short of the next one\'s middle', 49, 0],
    ['past the next one\'s middle', 51, 1],
    ['past the last one\'s middle', 161, 2],
    ['far below', 900, 2],
    ['above the top', -50, 0],
  ])('%s', (_, voulu, attendu) => {
    expect(indexCible(voulu, apresPremier, 110)).toBe(attendu);
  });

  test('tall siblings count from 80 px below their top, not from their middle', () => {
    const freres = [{ haut: 0, hauteur: 600, apres: false }];
    expect(indexCible(79, freres, 0)).toBe(0);
    expect(indexCible(81, freres, 0)).toBe(1);
  });

  test.each([
    [50, -12],
    [150, -12],
    [189, -12],
    [190, 0],
    [610, 0],
    [611, 12],
  ])('autoscroll with the pointer at %i in a band 100–700 → %i', (y, pas) => {
    expect(pasDefilement(y, 100, 700)).toBe(pas);
  });
});
