import { describe, expect, test } from 'vitest';
import { genrePhoto, nomPartage } from '../../../ui/src/common/partage-photo';

const octets = (...parties: Array<string | number[]>): Uint8Array =>
  new Uint8Array(parties.flatMap((p) => (typeof p === 'string' ? Array.from(p, (c) => c.charCodeAt(0)) : p)));

type Cas = [string, Uint8Array, string, string];

describe('kind of a picture from its first bytes', () => {
  test.each<Cas>([
    ['PNG', octets([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), 'image/png', 'png'],
    ['WebP', octets('RIFF', [0x24, 0, 0, 0], 'WEBPVP8 '), 'image/webp', 'webp'],
    ['RIFF that is not WebP (a WAV)', octets('RIFF', [0x24, 0, 0, 0], 'WAVEfmt '), 'image/jpeg', 'jpg'],
    ...['heic', 'heix', 'mif1', 'msf1'].map((marque) => [`HEIF brand ${marque}`, octets([0, 0, 0, 0x18], 'ftyp', marque), 'image/heic', 'heic'] as Cas),
    ['ISO box of another brand (an MP4)', octets([0, 0, 0, 0x18], 'ftyp', 'isom'), 'image/jpeg', 'jpg'],
    ['JPEG', octets([0xff, 0xd8, 0xff, 0xe0, 0, 0x10], 'JFIF'), 'image/jpeg', 'jpg'],
    ['too short to tell', octets('RIFF'), 'image/jpeg', 'jpg'],
    ['nothing', octets(), 'image/jpeg', 'jpg'],
  ])('%s', (_, o, type, extension) => {
    expect(genrePhoto(o)).toEqual({ type, extension });
  });
});

describe('file name from the note title', () => {
  test.each([
    ['Visite: 12/05', 'jpg', 'Visite_ 12_05.jpg'],
    ['  Relevé du lot B  ', 'jpg', 'Relevé du lot B.jpg'],
    ['a\\b*c?d"e<f>g|h', 'png', 'a_b_c_d_e_f_g_h.png'],
    ['runs: //: of ?* forbidden', 'jpg', 'runs_ _ of _ forbidden.jpg'],
    ['tab\there\nand\u0001control', 'jpg', 'tab_here_and_control.jpg'],
    ['', 'jpg', 'Photo.jpg'],
    ['   \t ', 'heic', 'Photo.heic'],
    ['x'.repeat(100), 'jpg', 'x'.repeat(80) + '.jpg'],
    // Cut after the replacement, by characters: an emoji counts once and is never halved.
    ['📷'.repeat(85), 'webp', '📷'.repeat(80) + '.webp'],
    ['/'.repeat(100) + 'fin', 'jpg', '_fin.jpg'],
  ])('%j → %s', (titre, extension, attendu) => {
    expect(nomPartage(titre, extension, 'Photo')).toBe(attendu);
  });
});
