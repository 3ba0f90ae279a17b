import { describe, expect, test } from 'vitest';
import { cleAffichee, offresVisionneuse, photosDeNote, rangPhoto, suivantes, trouverPhoto } from '../../../ui/src/common/photos-note';
import type { Bloc } from '../../../ui/src/common/types';

const photo = (id: string, extra: Partial<Bloc> = {}): Bloc => ({ id, type: 'photo', cle: 'h' + id, texte: '', ...extra });

describe('picture shown for a photo part', () => {
  const dessinee = photo('p', { cle: 'dessin', origine: 'prise' });
  test.each([
    ['drawn, original not asked', dessinee, [], 'dessin'],
    ['drawn, original asked', dessinee, ['p'], 'prise'],
    ['never drawn, asked anyway', photo('p'), ['p'], 'hp'],
    ['another part asked', dessinee, ['q'], 'dessin'],
    ['empty original', photo('p', { origine: '' }), ['p'], 'hp'],
    ['no picture at all', { id: 'p', type: 'photo' }, [], ''],
  ])('%s', (_, partie, origines, attendu) => {
    expect(cleAffichee(partie, new Set(origines))).toBe(attendu);
  });
});

describe('what the viewer offers', () => {
  test.each([
    ['never drawn, no text', photo('p'), true, false, { origine: null, supprimerDessin: false, texte: false }],
    ['drawn, original here', photo('p', { origine: 'o' }), true, false, { origine: { coche: false }, supprimerDessin: true, texte: false }],
    ['drawn, original shown', photo('p', { origine: 'o' }), true, true, { origine: { coche: true }, supprimerDessin: true, texte: false }],
    ['drawn, original not arrived', photo('p', { origine: 'o' }), false, false, { origine: null, supprimerDessin: true, texte: false }],
    ['text found', photo('p', { ocr: 'TABLEAU 3' }), true, false, { origine: null, supprimerDessin: false, texte: true }],
    ['read, nothing found', photo('p', { ocr: '' }), true, false, { origine: null, supprimerDessin: false, texte: false }],
  ])('%s', (_, partie, origineLa, montre, attendu) => {
    expect(offresVisionneuse(partie, origineLa, montre)).toEqual(attendu);
  });
});

describe('photo parts in screen order', () => {
  // A group whose member stands before its header (as another device may
  // write it), a card with a suite mixing a PDF, a text card.
  const blocs: Bloc[] = [
    photo('a'),
    { ...photo('m2'), groupe: 'g' },
    { id: 't', type: 'texte', texte: 'x' },
    { id: 'g', type: 'groupe', texte: 'Salon' },
    { ...photo('m1'), groupe: 'g' },
    photo('b', { suite: [{ id: 'b-pdf', type: 'pdf', cle: 'f' }, { id: 'b2', cle: 'hb2' }] }),
    { id: 'd', type: 'pdf', cle: 'f', suite: [{ id: 'd2', type: 'photo', cle: 'hd2' }] },
    { ...photo('perdu'), groupe: 'inconnu' },
  ];

  test('cards in order, group members under their header, every photo part of a card', () => {
    expect(photosDeNote(blocs).map((p) => p.id)).toEqual(['a', 'm2', 'm1', 'b', 'b2', 'd2', 'perdu']);
    expect(trouverPhoto(blocs, 'b2')?.cle).toBe('hb2');
    expect(trouverPhoto(blocs, 'b-pdf')).toBeNull();
    expect(trouverPhoto(blocs, 't')).toBeNull();
  });

  test.each([
    ['a', 1, ['m2', 'm1', 'b', 'b2', 'd2', 'perdu']],
    ['b', -1, ['m1', 'm2', 'a']],
    ['a', -1, []],
    ['perdu', 1, []],
    ['absent', 1, []],
  ] as const)('from %s towards %i', (id, sens, attendu) => {
    expect(suivantes(blocs, id, sens)).toEqual(attendu);
  });

  test.each([
    ['a', { rang: 1, total: 7 }],
    ['m1', { rang: 3, total: 7 }],
    ['b2', { rang: 5, total: 7 }],
    ['perdu', { rang: 7, total: 7 }],
    ['b-pdf', { rang: 0, total: 7 }],
  ] as const)('%s stands at %j', (id, attendu) => {
    expect(rangPhoto(blocs, id)).toEqual(attendu);
  });
});
