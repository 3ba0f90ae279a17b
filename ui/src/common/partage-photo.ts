// Sharing a picture as a file: its kind read from its first bytes (a picture
// from another device may not be a JPEG) and the file name made from the
// note's title, safe on every file system the user may save to.

export interface GenrePhoto {
  type: 'image/jpeg' | 'image/png' | 'image/webp' | 'image/heic';
  extension: 'jpg' | 'png' | 'webp' | 'heic';
}

/** Bytes needed to tell the kinds apart. */
export const OCTETS_GENRE = 12;

const MARQUES_HEIC = ['heic', 'heix', 'mif1', 'msf1'];

const ascii = (o: Uint8Array, debut: number, longueur: number): string =>
  o.length < debut + longueur ? '' : String.fromCharCode(...o.subarray(debut, debut + longueur));

export function genrePhoto(octets: Uint8Array): GenrePhoto {
  if (octets[0] === 0x89 && octets[1] === 0x50) return { type: 'image/png', extension: 'png' };
  if (ascii(octets, 0, 4) === 'RIFF' && ascii(octets, 8, 4) === 'WEBP') return { type: 'image/webp', extension: 'webp' };
  if (ascii(octets, 4, 4) === 'ftyp' && MARQUES_HEIC.includes(ascii(octets, 8, 4))) {
    return { type: 'image/heic', extension: 'heic' };
  }
  return { type: 'image/jpeg', extension: 'jpg' };
}

/** Characters no file system takes (Windows' set, the strictest), each run made one underscore. */
const INTERDITS = /[\\/:*?"<>|\u0000-\u001f]+/g;
export const LONGUEUR_NOM = 80;

/** "Visite: 12/05" → "Visite_ 12_05.jpg"; a blank title takes `defaut`. */
export function nomPartage(titre: string, extension: string, defaut: string): string {
  const base = titre.trim() || defaut;
  // Cut by code points, so that an emoji is never split into half a pair.
  const coupe = Array.from(base.replace(INTERDITS, '_')).slice(0, LONGUEUR_NOM).join('');
  return `${coupe}.${extension}`;
}
