// Draws the program icon (a white leaf on a blue rounded square, the same
// shape as static/icon.svg) into PNG and ICO files, with no image library:
// coverage is sampled 4×4 per pixel and written through zlib.

import { deflateSync } from 'node:zlib';

const BLEU = [0x1f, 0x6f, 0xeb];
const BLANC = [0xff, 0xff, 0xff];

// Shapes in the 64-unit square of the SVG.
function dansCarre(x, y, rayon) {
  const cx = Math.min(Math.max(x, rayon), 64 - rayon);
  const cy = Math.min(Math.max(y, rayon), 64 - rayon);
  return (x - cx) ** 2 + (y - cy) ** 2 <= rayon * rayon && x >= 0 && y >= 0 && x <= 64 && y <= 64;
}

// The leaf: the lens between two circles through (14,50) and (50,14).
function dansFeuille(x, y) {
  const r = 36;
  return (x - 50) ** 2 + (y - 50) ** 2 <= r * r && (x - 14) ** 2 + (y - 14) ** 2 <= r * r;
}

function dansNervure(x, y) {
  // Segment (19,45)–(40,24), 3.5 wide.
  const ax = 19, ay = 45, bx = 40, by = 24;
  const t = Math.max(0, Math.min(1, ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) ** 2 + (by - ay) ** 2)));
  const px = ax + t * (bx - ax), py = ay + t * (by - ay);
  return (x - px) ** 2 + (y - py) ** 2 <= 1.75 ** 2;
}

/** RGBA pixels of the icon at `taille`; `plein` fills the square (maskable safe zone). */
export function dessiner(taille, plein = false) {
  const px = new Uint8Array(taille * taille * 4);
  const n = 4;
  const marge = plein ? 0.1 : 0; // maskable: the leaf inside the inner 80 %
  for (let j = 0; j < taille; j++) {
    for (let i = 0; i < taille; i++) {
      let fond = 0, feuille = 0;
      for (let a = 0; a < n; a++) {
        for (let b = 0; b < n; b++) {
          const x = ((i + (a + 0.5) / n) / taille) * 64;
          const y = ((j + (b + 0.5) / n) / taille) * 64;
          if (plein || dansCarre(x, y, 14)) fond++;
          const lx = (x - 32) / (1 - 2 * marge) + 32, ly = (y - 32) / (1 - 2 * marge) + 32;
          if (dansFeuille(lx, ly) && !dansNervure(lx, ly)) feuille++;
        }
      }
      const a = fond / (n * n), f = feuille / (n * n);
      const k = (j * taille + i) * 4;
      for (let c = 0; c < 3; c++) px[k + c] = Math.round(BLEU[c] * (1 - f) + BLANC[c] * f);
      px[k + 3] = Math.round(255 * Math.max(a, f));
    }
  }
  return px;
}

const TABLE_CRC = new Int32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c;
});

function crc32(octets) {
  let c = -1;
  for (const o of octets) c = TABLE_CRC[(c ^ o) & 0xff] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
}

function morceau(type, donnees) {
  const tete = Buffer.alloc(8);
  tete.writeUInt32BE(donnees.length, 0);
  tete.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([tete.subarray(4), donnees])), 0);
  return Buffer.concat([tete, donnees, crc]);
}

export function png(taille, plein = false) {
  const px = dessiner(taille, plein);
  const brut = Buffer.alloc((taille * 4 + 1) * taille);
  for (let j = 0; j < taille; j++) {
    brut[j * (taille * 4 + 1)] = 0;
    Buffer.from(px.buffer, j * taille * 4, taille * 4).copy(brut, j * (taille * 4 + 1) + 1);
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(taille, 0);
  ihdr.writeUInt32BE(taille, 4);
  ihdr[8] = 8; // bit depth
  ihdr[9] = 6; // RGBA
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    morceau('IHDR', ihdr),
    morceau('IDAT', deflateSync(brut, { level: 9 })),
    morceau('IEND', Buffer.alloc(0)),
  ]);
}

/** An ICO holding PNG images (accepted by every current system). */
export function ico(tailles) {
  const images = tailles.map((t) => png(t));
  const tete = Buffer.alloc(6 + 16 * images.length);
  tete.writeUInt16LE(0, 0);
  tete.writeUInt16LE(1, 2);
  tete.writeUInt16LE(images.length, 4);
  let decalage = tete.length;
  images.forEach((img, k) => {
    const o = 6 + 16 * k;
    tete[o] = tailles[k] >= 256 ? 0 : tailles[k];
    tete[o + 1] = tailles[k] >= 256 ? 0 : tailles[k];
    tete.writeUInt16LE(1, o + 4);
    tete.writeUInt16LE(32, o + 6);
    tete.writeUInt32LE(img.length, o + 8);
    tete.writeUInt32LE(decalage, o + 12);
    decalage += img.length;
  });
  return Buffer.concat([tete, ...images]);
}
