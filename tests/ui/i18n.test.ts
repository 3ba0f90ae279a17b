import { beforeAll, describe, expect, test } from 'vitest';
import { changerLangue, dateCourte, initialiser, langue, resoudreLangue, t } from '../../ui/src/common/i18n';

const CATALOGUES = {
  fr: {
    app: { nom: 'Fieldleaf' },
    tri: { 'modif-recent': 'Modifiées récemment' },
    liste: { passeeTraite: '« {{titre}} » traitée', seulFr: 'Seulement en français' },
    note: { nbPhotos_one: '{{count}} photo', nbPhotos_other: '{{count}} photos' },
  },
  en: {
    tri: { 'modif-recent': 'Recently modified' },
    liste: { passeeTraite: '“{{titre}}” done' },
    note: { nbPhotos_one: '{{count}} photo', nbPhotos_other: '{{count}} photos' },
  },
  es: {},
  de: { note: { nbPhotos_one: '{{count}} Foto', nbPhotos_other: '{{count}} Fotos' } },
};

describe('resoudreLangue', () => {
  test.each([
    ['de', ['en-US'], 'de'],
    ['auto', ['de-CH', 'fr-FR'], 'de'],
    ['auto', ['it-IT', 'pt-BR'], 'en'],
    ['auto', ['FR'], 'fr'],
    ['auto', [], 'en'],
    ['xx', ['es-ES'], 'es'],
  ])('choice %s with system %j gives %s', (choix, systeme, attendu) => {
    expect(resoudreLangue(choix, systeme)).toBe(attendu);
  });
});

describe('messages', () => {
  beforeAll(async () => {
    await initialiser('fr', [], CATALOGUES);
  });

  test('keys with dashes and nested groups are found', async () => {
    await changerLangue('fr', []);
    expect(t('tri.modif-recent')).toBe('Modifiées récemment');
    expect(t('app.nom')).toBe('Fieldleaf');
  });

  test('placeholders are inserted without escaping markup', async () => {
    await changerLangue('fr', []);
    expect(t('liste.passeeTraite', { titre: '<b>R&D</b>' })).toBe('« <b>R&D</b> » traitée');
  });

  test.each([
    ['fr', 0, '0 photo'],
    ['fr', 1, '1 photo'],
    ['fr', 2, '2 photos'],
    ['en', 0, '0 photos'],
    ['en', 1, '1 photo'],
    ['de', 0, '0 Fotos'],
    ['de', 1, '1 Foto'],
  ])('plural in %s for %i: %s', async (code, count, attendu) => {
    await changerLangue(code, []);
    expect(t('note.nbPhotos', { count })).toBe(attendu);
  });

  test('a key missing in the language comes from French; missing everywhere shows the key', async () => {
    await changerLangue('es', []);
    expect(langue()).toBe('es');
    expect(t('liste.seulFr')).toBe('Seulement en français');
    expect(t('liste.inconnue')).toBe('liste.inconnue');
  });

  test('changing the language switches the texts at once', async () => {
    await changerLangue('en', []);
    expect(t('tri.modif-recent')).toBe('Recently modified');
    await changerLangue('auto', ['fr-CA']);
    expect(t('tri.modif-recent')).toBe('Modifiées récemment');
  });
});

describe('dates', () => {
  test.each([
    ['fr', /^3 mars 2025$/],
    ['en', /Mar 3, 2025/],
    ['de', /^3\. März 2025$/],
  ])('short date in %s', (code, forme) => {
    expect(dateCourte('2025-03-03T12:00:00.000Z', code)).toMatch(forme);
  });

  test('an unreadable instant gives no text', () => {
    expect(dateCourte('pas une date', 'fr')).toBe('');
  });
});
