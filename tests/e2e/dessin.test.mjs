// Drawing on a photo on the real program, through the real screens: note →
// thumbnail → viewer → "✏️" → the tool. What gets stored (strokes, the
// drawn picture, the photo as taken), undoing back to the original, cancel.
// One program for the whole file; each test makes its own note.

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { demarrer } from './fieldleaf.mjs';
import { image } from './images.mjs';

const ATTENTE = { timeout: 20_000 };
const LARGEUR = 1200;
const HAUTEUR = 900;
let app;
let page;

before(async () => {
  app = await demarrer();
  await app.choisirLangue('fr');
  page = app.page;
  await page.setViewport({ width: 1100, height: 800 });
});

after(async () => {
  await app?.arreter();
});

/** A note holding one photo (a gradient, so any stroke changes its bytes); answers the ids. */
async function notePhoto(titre) {
  const base64 = await image(page, { largeur: LARGEUR, hauteur: HAUTEUR, fond: ['#35627f', '#c9d7a0'], qualite: 0.9 });
  const note = await app.appeler('creer', { dossierId: null });
  await app.appeler('titre', { noteId: note.id, texte: titre });
  const carte = await app.appeler('ajouterPhoto', { noteId: note.id, base64, groupe: null });
  return { noteId: note.id, partId: carte };
}

const partie = async ({ noteId, partId }) => (await app.appeler('lire', { id: noteId })).blocs.find((b) => b.id === partId);
const hashes = async () => (await app.appeler('listerFichiers')).map((f) => f.hash);

async function ouvrirNote(noteId) {
  if (await page.$('.ecran-note')) {
    // Back closes the layers above the note one at a time, then the note.
    while (await page.$('.draw, .lightbox, .sheet-backdrop')) await page.keyboard.press('Escape');
    await page.click('.note-haut .back');
    await page.waitForSelector('.ecran.liste', ATTENTE);
  }
  await page.waitForSelector(`.swipe[data-id="${noteId}"] .card`, ATTENTE);
  await page.click(`.swipe[data-id="${noteId}"] .card`);
  await page.waitForSelector('.ecran-note .blocks[data-rendus]:not([data-rendus="0"])', ATTENTE);
}

/** Thumbnail → viewer → ✏️; waits for the picture in the tool. */
async function ouvrirOutil(ids) {
  if (!(await page.$('.lightbox'))) {
    await page.click(`[data-id="${ids.partId}"] img.vignette`);
    await page.waitForSelector('.lightbox', ATTENTE);
  }
  await page.click('.lightbox button[aria-label="Dessiner"]');
  await page.waitForSelector('.draw .draw-canvas', ATTENTE);
  return page.$eval('.draw-canvas', (c) => {
    const r = c.getBoundingClientRect();
    return { x: r.left, y: r.top, largeur: r.width, hauteur: r.height, echelle: r.width / c.width };
  });
}

const bouton = (texte) => page.$$eval('.draw button', (bs, texte) => bs.findIndex((b) => b.textContent === texte), texte);
async function cliquer(texte) {
  const i = await bouton(texte);
  assert.ok(i >= 0, `no button ${texte}`);
  await page.evaluate((i) => document.querySelectorAll('.draw button')[i].click(), i);
}

const effacerDesactive = () =>
  page.$$eval('.draw button', (bs) => bs.find((b) => b.textContent === 'Effacer le dernier trait').disabled);

/** Saves and waits until the tool closed. */
async function enregistrer() {
  await cliquer('Enregistrer');
  await page.waitForFunction(() => !document.querySelector('.draw'), ATTENTE);
}

/** After a save the viewer opens again: waits until the one open shows that picture. */
function attendreVisionneuse(cle) {
  return page.waitForFunction(
    (cle) => {
      const boites = document.querySelectorAll('.lightbox');
      return boites.length === 1 && boites[0].querySelector(`img[src$="${cle}"]`);
    },
    ATTENTE,
    cle,
  );
}

async function trait(cadre, points) {
  const [premier, ...suite] = points.map(([fx, fy]) => [cadre.x + fx * cadre.largeur, cadre.y + fy * cadre.hauteur]);
  await page.mouse.move(...premier);
  await page.mouse.down();
  for (const p of suite) await page.mouse.move(...p, { steps: 4 });
  await page.mouse.up();
}

/** Size of a stored picture, decoded by the page. */
const tailleImage = (hash) =>
  page.evaluate(async (adresse) => {
    const img = new Image();
    img.src = adresse;
    await img.decode();
    return [img.naturalWidth, img.naturalHeight];
  }, `fieldleaf://app/f/${hash}`);

describe('drawing on a photo', () => {
  test('a one-click drawing, a second drawing, then undoing back to the photo as taken', async () => {
    const ids = await notePhoto('Dessin');
    const original = (await partie(ids)).cle;
    await ouvrirNote(ids.noteId);

    // One click: one stroke of one point, stored as two numbers.
    let cadre = await ouvrirOutil(ids);
    assert.equal(await page.$eval('.draw', (d) => d.getBoundingClientRect().width), 1100);
    await page.mouse.click(cadre.x + cadre.largeur / 2, cadre.y + cadre.hauteur / 2);
    await enregistrer();
    let p = await partie(ids);
    await attendreVisionneuse(p.cle);
    assert.equal(p.origine, original);
    assert.notEqual(p.cle, original);
    assert.equal(p.traits.length, 1);
    assert.deepEqual(p.traits[0], { c: '#e5383b', w: 7.2, p: [LARGEUR / 2, HAUTEUR / 2] });
    assert.deepEqual(await tailleImage(p.cle), [LARGEUR, HAUTEUR]);
    const premierDessin = p.cle;

    // Drawing again starts from the photo as taken with the stored stroke; origine stays the original.
    cadre = await ouvrirOutil(ids);
    assert.equal(await effacerDesactive(), false, 'the stored stroke can be undone');
    await trait(cadre, [[0.1, 0.1], [0.3, 0.2], [0.5, 0.1]]);
    await enregistrer();
    p = await partie(ids);
    await attendreVisionneuse(p.cle);
    assert.equal(p.origine, original);
    assert.notEqual(p.cle, premierDessin);
    assert.equal(p.traits.length, 2);
    assert.deepEqual(p.traits[0].p, [LARGEUR / 2, HAUTEUR / 2]);
    assert.ok(p.traits[1].p.length >= 6);
    const stockes = await hashes();
    assert.ok(stockes.includes(p.cle) && stockes.includes(original));
    assert.ok(!stockes.includes(premierDessin), 'the first drawn picture is no longer stored');

    // Undoing every stroke and saving restores the original and forgets the drawn picture.
    const dernier = p.cle;
    await ouvrirOutil(ids);
    await cliquer('Effacer le dernier trait');
    await page.keyboard.down('Control');
    await page.keyboard.press('z');
    await page.keyboard.up('Control');
    assert.equal(await effacerDesactive(), true);
    await enregistrer();
    await attendreVisionneuse(original);
    p = await partie(ids);
    assert.equal(p.cle, original);
    assert.equal('origine' in p, false);
    assert.equal('traits' in p, false);
    assert.ok(!(await hashes()).includes(dernier), 'the drawn picture is no longer stored');
  });

  test('Annuler, Escape and saving without a change store nothing; Escape leaves the viewer open', async () => {
    const ids = await notePhoto('Annuler');
    await ouvrirNote(ids.noteId);
    const avant = await app.appeler('lire', { id: ids.noteId });
    const fichiers = await hashes();

    let cadre = await ouvrirOutil(ids);
    await trait(cadre, [[0.2, 0.2], [0.6, 0.6]]);
    await cliquer('Annuler');
    await page.waitForFunction(() => !document.querySelector('.draw'), ATTENTE);

    cadre = await ouvrirOutil(ids);
    await trait(cadre, [[0.2, 0.6], [0.6, 0.2]]);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('.draw'), ATTENTE);
    assert.ok(await page.$('.lightbox'), 'the viewer is still open');

    await ouvrirOutil(ids);
    await enregistrer();

    assert.deepEqual(await app.appeler('lire', { id: ids.noteId }), avant);
    assert.deepEqual(await hashes(), fichiers);
    // The page scrolls again once the viewer is gone too.
    assert.equal(await page.evaluate(() => document.body.style.overflow), 'hidden');
  });

  test('the ruler: a stroke near it runs along its edge; screenshot of the tool', async () => {
    const ids = await notePhoto('Règle');
    await ouvrirNote(ids.noteId);
    const cadre = await ouvrirOutil(ids);
    await cliquer('📏 Règle');
    const zone = await page.$eval('.draw-stage', (z) => {
      const r = z.getBoundingClientRect();
      return { x: r.left, y: r.top, largeur: r.width, hauteur: r.height };
    });
    const cx = zone.x + zone.largeur / 2;
    const cy = zone.y + zone.hauteur / 2;
    assert.equal(await page.$eval('.ruler-angle', (e) => e.textContent), '0°');

    // 50 px below the centre line, wandering: a straight line 36 + half the width below it.
    await page.mouse.move(cx - 200, cy + 50);
    await page.mouse.down();
    await page.mouse.move(cx - 50, cy + 65, { steps: 5 });
    await page.mouse.move(cx + 150, cy + 40, { steps: 5 });
    await page.mouse.up();

    // Then turn it with the knob, a freehand stroke with the thick blue, and one with the highlighter.
    const knob = await page.$eval('.ruler-knob', (k) => {
      const r = k.getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2];
    });
    await page.mouse.move(...knob);
    await page.mouse.down();
    await page.mouse.move(cx + 120 * Math.cos(-0.5), cy + 120 * Math.sin(-0.5), { steps: 6 });
    await page.mouse.up();
    assert.equal(await page.$eval('.ruler-angle', (e) => e.textContent), '151°');
    await page.click('.draw-swatch[data-couleur="#2f80ed"]');
    await cliquer('Épais');
    await trait(cadre, [[0.6, 0.85], [0.68, 0.7], [0.78, 0.8], [0.85, 0.65]]);
    await cliquer('🖍️ Surligneur');
    await trait(cadre, [[0.1, 0.12], [0.4, 0.12]]);
    mkdirSync('/tmp/shots', { recursive: true });
    await page.screenshot({ path: '/tmp/shots/dessin-regle.png' });

    await enregistrer();
    await page.waitForSelector('.lightbox', ATTENTE);
    const [regle, libre, surligne] = (await partie(ids)).traits;
    const echelle = cadre.largeur / LARGEUR;
    const ecart = Math.round((cy - cadre.y + 36 + (7.2 * echelle) / 2) / echelle);
    assert.equal(regle.p.length, 4);
    assert.ok(Math.abs(regle.p[1] - ecart) <= 1 && Math.abs(regle.p[3] - ecart) <= 1, `${regle.p} along y = ${ecart}`);
    assert.ok(Math.abs(regle.p[2] - regle.p[0] - Math.round(350 / echelle)) <= 1);
    assert.deepEqual([libre.c, libre.w], ['#2f80ed', 19.2]);
    assert.deepEqual([surligne.c, surligne.w], ['#ffd60a66', 57.6]);
  });
});
