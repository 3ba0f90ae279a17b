import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { dessinerPhoto } from '../../../ui/src/browser/photos/dessin';
import { chargerImage } from '../../../ui/src/browser/photos/dessin-image';
import { ouvrirOutilDessin } from '../../../ui/src/browser/photos/dessin-ecran';
import type { ContexteMedia } from '../../../ui/src/browser/contexte-media';
import { Depot } from '../../../ui/src/common/depot';
import type { Bloc } from '../../../ui/src/common/types';
import { fauxHote, type FauxHote } from '../aides/faux-hote';

// The entry the viewer's "✏️" calls: which bytes the tool opens on, and what
// it stores. The tool and the decoder are stand-ins here.

vi.mock('../../../ui/src/browser/photos/dessin-image', () => ({ chargerImage: vi.fn() }));
vi.mock('../../../ui/src/browser/photos/dessin-ecran', () => ({ ouvrirOutilDessin: vi.fn() }));

let hote: FauxHote;
let vidages = 0;
const image = { width: 4, height: 3, close: vi.fn() };

function contexte(carte: Bloc): ContexteMedia {
  hote = fauxHote({
    lire: () => ({ id: 'n1', titre: '', blocs: [carte] }),
    urlFichier: ({ hash }) => (hash.startsWith('absent') ? null : `fieldleaf://app/f/${hash}`),
    enregistrerDessin: () => null,
  });
  return {
    depot: new Depot(hote.pont),
    plateforme: null as never,
    noteId: 'n1',
    vider: async () => void vidages++,
    recharger: async () => {},
  };
}

beforeEach(() => {
  vidages = 0;
  vi.mocked(chargerImage).mockResolvedValue(image as never);
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => document.body.replaceChildren());

describe('opening on the right picture', () => {
  test.each([
    ['never drawn on: its picture, no strokes', { cle: 'h1' }, 'h1', []],
    [
      'drawn on before: the photo as taken with its strokes',
      { cle: 'h2', origine: 'h1', traits: [{ c: '#111111', w: 9.6, p: [1, 2, 3, 4] }] },
      'h1',
      [{ couleur: '#111111', largeur: 9.6, points: [[1, 2], [3, 4]] }],
    ],
  ])('%s', async (_cas, champs, hash, traits) => {
    vi.mocked(ouvrirOutilDessin).mockResolvedValue(false);
    const ctx = contexte({ id: 'p', type: 'photo', texte: '', ...champs });
    expect(await dessinerPhoto(ctx, { id: 'p', type: 'photo' })).toBe(false);
    expect(vidages).toBe(1);
    expect(chargerImage).toHaveBeenLastCalledWith(`fieldleaf://app/f/${hash}`);
    expect(vi.mocked(ouvrirOutilDessin).mock.lastCall?.[0]).toMatchObject({ image, traits });
  });

  test('a part of a merged card is found in its suite', async () => {
    vi.mocked(ouvrirOutilDessin).mockResolvedValue(false);
    const ctx = contexte({ id: 'p', type: 'photo', cle: 'h0', suite: [{ id: 's', cle: 'h9' }] });
    await dessinerPhoto(ctx, { id: 's', type: 'photo' });
    expect(chargerImage).toHaveBeenLastCalledWith('fieldleaf://app/f/h9');
  });

  test('what the tool reports is stored for the part', async () => {
    vi.mocked(ouvrirOutilDessin).mockImplementation(async (o) => {
      await o.enregistrer({ base64: 'QUJD', traits: [{ c: '#e5383b', w: 9.6, p: [1, 1] }] });
      return true;
    });
    const ctx = contexte({ id: 'p', type: 'photo', cle: 'h1' });
    expect(await dessinerPhoto(ctx, { id: 'p', type: 'photo' })).toBe(true);
    expect(hote.appels.find((a) => a.operation === 'enregistrerDessin')?.args).toEqual({
      noteId: 'n1',
      partId: 'p',
      base64: 'QUJD',
      traits: [{ c: '#e5383b', w: 9.6, p: [1, 1] }],
    });
  });
});

describe('when it cannot open', () => {
  test.each([
    ['the original has not arrived', { cle: 'h2', origine: 'absent1' }, 'dessin.origineAbsente'],
    ['the picture has no bytes here', { cle: 'absent2' }, 'dessin.photoIllisible'],
  ])('%s: message, no tool', async (_cas, champs, message) => {
    vi.mocked(ouvrirOutilDessin).mockClear();
    const ctx = contexte({ id: 'p', type: 'photo', ...champs });
    expect(await dessinerPhoto(ctx, { id: 'p', type: 'photo' })).toBe(false);
    expect(document.querySelector('.toast')?.textContent).toBe(message);
    expect(ouvrirOutilDessin).not.toHaveBeenCalled();
  });

  test('a picture that does not decode: message, no tool', async () => {
    vi.mocked(ouvrirOutilDessin).mockClear();
    vi.mocked(chargerImage).mockRejectedValue(new Error('bad'));
    const ctx = contexte({ id: 'p', type: 'photo', cle: 'h1' });
    expect(await dessinerPhoto(ctx, { id: 'p', type: 'photo' })).toBe(false);
    expect(document.querySelector('.toast')?.textContent).toBe('dessin.photoIllisible');
    expect(ouvrirOutilDessin).not.toHaveBeenCalled();
  });
});
