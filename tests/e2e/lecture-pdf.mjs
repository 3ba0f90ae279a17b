// What a PDF the program wrote holds, read with poppler's tools as a user's
// viewer would see it: its text, its fonts, the words' boxes and the ink a
// rendered page has inside them, and the bytes of its pictures.
//
//   textePdf(f)              the text layer (pdftotext)
//   policesPdf(f)            [{ nom, type, integree }] (pdffonts)
//   encreDesMots(f, mots)    { mot: dark pixels of its box, page 1 } (pdftotext -bbox, pdftoppm)
//   imagesPdf(f)             SHA-256 of each picture as embedded (pdfimages -all)

import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

const RESOLUTION = 144; // pixels per inch of the rendered page: 2 per point
const SEUIL_SOMBRE = 128;

export const textePdf = (fichier) => execFileSync('pdftotext', [fichier, '-'], { encoding: 'utf8' });

/** The fonts pdffonts lists: name, type and whether the file carries it. */
export function policesPdf(fichier) {
  const lignes = execFileSync('pdffonts', [fichier], { encoding: 'utf8' }).trim().split('\n').slice(2);
  return lignes.map((l) => {
    const champs = l.trim().split(/\s+/);
    // name type... encoding emb sub uni object-number generation
    const [emb] = champs.slice(-5);
    return { nom: champs[0], type: champs.slice(1, -6).join(' '), integree: emb === 'yes' };
  });
}

/** Boxes (in points) of the first page's words, in reading order. */
function motsPage1(fichier) {
  const html = execFileSync('pdftotext', ['-bbox', '-f', '1', '-l', '1', fichier, '-'], { encoding: 'utf8' });
  return Array.from(html.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g), (m) => ({
    x0: Number(m[1]),
    y0: Number(m[2]),
    x1: Number(m[3]),
    y1: Number(m[4]),
    mot: m[5],
  }));
}

/** The first page rendered in grey: { largeur, hauteur, gris: one byte a pixel }. */
function pageGrise(fichier) {
  const pgm = execFileSync('pdftoppm', ['-gray', '-r', String(RESOLUTION), '-f', '1', '-l', '1', fichier], { maxBuffer: 64 << 20 });
  // P5 header: magic, width, height, maximum, each followed by one white space.
  const entete = pgm.subarray(0, 64).toString('latin1').match(/^P5\s+(\d+)\s+(\d+)\s+(\d+)\s/);
  if (!entete) throw new Error('pdftoppm gave no PGM');
  const [texte, largeur, hauteur] = entete;
  return { largeur: Number(largeur), hauteur: Number(hauteur), gris: pgm.subarray(texte.length) };
}

/**
 * Dark pixels inside the box of the first word of page 1 that is each of
 * `mots` (a mark or an icon is a word of its own), as rendered: a character
 * the fonts cannot draw leaves its box white.
 */
export function encreDesMots(fichier, mots) {
  const boites = motsPage1(fichier);
  const { largeur, gris } = pageGrise(fichier);
  const echelle = RESOLUTION / 72;
  const encre = {};
  for (const mot of mots) {
    const b = boites.find((w) => w.mot === mot);
    if (!b) throw new Error(`"${mot}" is not a word of page 1: ${boites.map((w) => w.mot).join(' ')}`);
    let sombres = 0;
    for (let y = Math.floor(b.y0 * echelle); y < Math.ceil(b.y1 * echelle); y++)
      for (let x = Math.floor(b.x0 * echelle); x < Math.ceil(b.x1 * echelle); x++) if (gris[y * largeur + x] < SEUIL_SOMBRE) sombres++;
    encre[mot] = sombres;
  }
  return encre;
}

/** SHA-256 (hex) of each picture's bytes as the PDF embeds them, in page order. */
export function imagesPdf(fichier) {
  const dossier = mkdtempSync(path.join(tmpdir(), 'fieldleaf-images-pdf-'));
  try {
    execFileSync('pdfimages', ['-all', fichier, path.join(dossier, 'i')]);
    return readdirSync(dossier)
      .sort()
      .map((f) => createHash('sha256').update(readFileSync(path.join(dossier, f))).digest('hex'));
  } finally {
    rmSync(dossier, { recursive: true, force: true });
  }
}
