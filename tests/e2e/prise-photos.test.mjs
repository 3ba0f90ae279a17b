// Photo intake on the real program, from the picture dialog to the stored
// picture: a 12-megapixel photo stored at 1600 × 1200, a photo whose pixels
// lie sideways with an orientation tag stored upright, and a HEIC picture
// taken in. The system's dialog is answered with chosen paths through the
// real bridge; decoding and storing are the core's.

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { demarrer } from './fieldleaf.mjs';
import { imageOctets } from './images.mjs';

let app;
let page;
let dossier;
let noteId;

before(async () => {
  app = await demarrer();
  await app.choisirLangue('fr');
  page = app.page;
  dossier = mkdtempSync(path.join(tmpdir(), 'fieldleaf-prise-'));
  noteId = await app.ouvrirNouvelleNote('Prises');
});

after(async () => {
  await app?.arreter();
  if (dossier) rmSync(dossier, { recursive: true, force: true });
});

/** A JPEG drawn in the page: grey, with a red square in its top-left corner. */
const jpeg = (largeur, hauteur) => imageOctets(page, { largeur, hauteur, fond: '#808080', coin: '#ff0000', qualite: 0.9 });

/** The JPEG with an Exif orientation tag inserted after its start marker. */
function avecOrientation(octets, orientation) {
  const tiff = Buffer.from([
    0x4d, 0x4d, 0x00, 0x2a, 0x00, 0x00, 0x00, 0x08, // big-endian header, first IFD at 8
    0x00, 0x01, // one entry
    0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, orientation, 0x00, 0x00, // Orientation, SHORT
    0x00, 0x00, 0x00, 0x00, // no next IFD
  ]);
  const charge = Buffer.concat([Buffer.from('Exif\0\0', 'latin1'), tiff]);
  const longueur = Buffer.alloc(2);
  longueur.writeUInt16BE(charge.length + 2);
  return Buffer.concat([octets.subarray(0, 2), Buffer.from([0xff, 0xe1]), longueur, charge, octets.subarray(2)]);
}

/** Picks one file from the gallery button; answers the stored picture's size and its corner colours. */
async function prendre(nom, octets) {
  const chemin = path.join(dossier, nom);
  writeFileSync(chemin, octets);
  const avant = (await app.appeler('lire', { id: noteId })).blocs.length;
  await app.choisirAuProchainDialogue([chemin]);
  await page.click('.ajout-galerie');
  await app.attendre((avant) => document.querySelectorAll('.photo-block img.vignette').length > avant, avant);
  const blocs = (await app.appeler('lire', { id: noteId })).blocs;
  assert.equal(blocs.length, avant + 1);
  const cle = blocs[blocs.length - 1].cle;
  const adresse = await app.appeler('urlFichier', { hash: cle });
  const fichier = (await app.appeler('listerFichiers')).find((f) => f.hash === cle);
  assert.equal(fichier.type, 'jpeg');
  return page.evaluate(async (adresse) => {
    const img = new Image();
    img.src = adresse;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.naturalWidth;
    c.height = img.naturalHeight;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const rouge = (x, y) => {
      const [r, v] = g.getImageData(x, y, 1, 1).data;
      return r > 200 && v < 80;
    };
    const l = img.naturalWidth;
    const h = img.naturalHeight;
    return { l, h, hautGauche: rouge(4, 4), hautDroite: rouge(l - 5, 4) };
  }, adresse);
}

test('a 12-megapixel photo is stored at 1600 × 1200', async () => {
  const r = await prendre('grande.jpg', await jpeg(4000, 3000));
  assert.deepEqual([r.l, r.h, r.hautGauche], [1600, 1200, true]);
});

test('a photo whose pixels lie sideways with an orientation tag is stored upright', async () => {
  // Orientation 6: shown turned a quarter clockwise, so the stored top-left goes top-right.
  const r = await prendre('debout.jpg', avecOrientation(await jpeg(400, 300), 6));
  assert.deepEqual(r, { l: 300, h: 400, hautGauche: false, hautDroite: true });
});

test('a HEIC picture is taken in as a JPEG', async () => {
  const png = path.join(dossier, 'source.png');
  writeFileSync(png, await jpeg(320, 240));
  const heic = path.join(dossier, 'photo.heic');
  const vips = spawnSync('vips', ['copy', png, heic]);
  assert.equal(vips.status, 0, String(vips.stderr));
  const r = await prendre('iphone.heic', readFileSync(heic));
  assert.deepEqual([r.l, r.h, r.hautGauche], [320, 240, true]);
});
