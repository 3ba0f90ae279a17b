// The photo viewer on the real program: opening from a thumbnail, zoom and pan
// with the mouse and the wheel (limits, double click, a drag that must not
// close), closing, the keys (previous and next photo, zoom), the lower bar
// by mouse and keyboard and a swipe past the edge, nothing cut in the viewer
// and the drawing tool at three window widths, and the original toggle and
// drawing removal of a drawn photo.
// One program for the whole file; each test makes its own note through the
// bridge and opens it from the list.

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { attendreFichier, demarrer } from './fieldleaf.mjs';
import { image } from './images.mjs';
import { texte } from './textes.mjs';


const ATTENTE = { timeout: 20_000 };
const CAPTURE = process.env.FIELDLEAF_CAPTURES ?? '/tmp/shots';
let app;
let page;

before(async () => {
  app = await demarrer();
  await app.choisirLangue('fr');
  page = app.page;
});

after(async () => {
  await app?.arreter();
});

// ---- notes made through the bridge ----

async function nouvelleNote(titre) {
  const note = await app.appeler('creer', { dossierId: null });
  await app.appeler('titre', { noteId: note.id, texte: titre });
  return note.id;
}

/** A JPEG drawn in the page: a colour, a grid (to see where a zoom went) and a word, as base64. */
const jpeg = (fond, mot, largeur = 800, hauteur = 600) => image(page, { fond, mot, largeur, hauteur, grille: true });

async function cartePhoto(noteId, couleur, mot, { groupe = null, largeur, hauteur } = {}) {
  return app.appeler('ajouterPhoto', { noteId, base64: await jpeg(couleur, mot, largeur, hauteur), groupe });
}

const lire = (id) => app.appeler('lire', { id });
const partie = async (noteId, partId) => {
  for (const carte of (await lire(noteId)).blocs) {
    for (const p of [carte, ...(carte.suite ?? [])]) if (p.id === partId) return p;
  }
  return null;
};

// ---- screens ----

/** Clicks a part's thumbnail and waits for the viewer's picture to be laid out. */
async function ouvrirVisionneuse(partId) {
  await page.click(`[data-partie="${partId}"] .vignette`);
  await attendrePhoto();
}

const attendrePhoto = () =>
  page.waitForFunction(() => {
    const img = document.querySelector('.lightbox .lightbox-photo');
    return img?.complete && img.naturalWidth > 0 && parseFloat(img.style.width) > 0;
  }, ATTENTE);

/** What the viewer shows: its scale, the picture's box on screen, the area's box, the hash shown. */
function etat() {
  return page.evaluate(() => {
    const boites = document.querySelectorAll('.lightbox');
    const zone = document.querySelector('.lightbox-img');
    const img = document.querySelector('.lightbox-photo');
    if (!zone || !img) return { ouvertes: boites.length };
    const r = (el) => {
      const b = el.getBoundingClientRect();
      return { gauche: b.left, haut: b.top, droite: b.right, bas: b.bottom, largeur: b.width, hauteur: b.height };
    };
    return {
      ouvertes: boites.length,
      echelle: Number(zone.dataset.echelle),
      zoomee: zone.classList.contains('zoomed'),
      transform: img.style.transform,
      transition: img.style.transition,
      photo: r(img),
      zone: r(zone),
      hash: img.src.split('/').pop(),
      defilement: document.body.style.overflow,
    };
  });
}

const centre = (b) => ({ x: (b.gauche + b.droite) / 2, y: (b.haut + b.bas) / 2 });

async function doubleClic(x, y) {
  await page.mouse.click(x, y);
  await page.mouse.click(x, y);
  await pose();
}

/** Waits until the viewer's scale is `echelle` (when given) and its 0.2 s transition has ended. */
async function pose(echelle) {
  await app.auRepos();
  if (echelle !== undefined) {
    await page.waitForFunction((e) => Number(document.querySelector('.lightbox-img')?.dataset.echelle) === e, ATTENTE, echelle);
  }
  await app.attendreImmobile('.lightbox-photo');
}

async function glisser(de, vers) {
  await page.mouse.move(de.x, de.y);
  await page.mouse.down();
  await page.mouse.move(vers.x, vers.y, { steps: 8 });
  await page.mouse.up();
}

const fermee = () => page.waitForFunction(() => !document.querySelector('.lightbox'), ATTENTE);

/** Waits for the viewer to show the picture `hash`, laid out. */
async function montre(hash) {
  await page.waitForFunction((h) => document.querySelector('.lightbox-photo')?.src.endsWith(h), ATTENTE, hash);
  await attendrePhoto();
}

/** The window's size, emulated for `faire`, then back to the window's own. */
async function aLaLargeur(largeur, faire) {
  const cdp = await page.createCDPSession();
  try {
    await cdp.send('Emulation.setDeviceMetricsOverride', { width: largeur, height: 800, deviceScaleFactor: 1, mobile: false });
    await page.waitForFunction((l) => window.innerWidth === l, ATTENTE, largeur);
    await faire();
  } finally {
    await cdp.send('Emulation.clearDeviceMetricsOverride');
    await cdp.detach();
  }
}

/**
 * Controls matched by `selecteur` that are cut: their box not inside the
 * container `conteneur` or the window, or a point just inside each of their
 * edges not reaching them (something painted over them).
 */
function coupes(selecteur, conteneur) {
  return page.evaluate(
    (selecteur, conteneur) => {
      const fautes = [];
      const dedans = (a, b) => a.left >= b.left - 0.5 && a.right <= b.right + 0.5 && a.top >= b.top - 0.5 && a.bottom <= b.bottom + 0.5;
      const fenetre = { left: 0, top: 0, right: window.innerWidth, bottom: window.innerHeight };
      for (const el of document.querySelectorAll(selecteur)) {
        const r = el.getBoundingClientRect();
        const nom = `${el.className || el.tagName} "${el.getAttribute('aria-label') ?? el.textContent}"`;
        const boite = `[${Math.round(r.left)}, ${Math.round(r.top)}, ${Math.round(r.right)}, ${Math.round(r.bottom)}]`;
        const parent = el.closest(conteneur);
        if (!parent || !dedans(r, parent.getBoundingClientRect())) fautes.push(`${nom} ${boite} outside ${conteneur}`);
        if (!dedans(r, fenetre)) fautes.push(`${nom} ${boite} outside the window ${window.innerWidth}×${window.innerHeight}`);
        const mx = (r.left + r.right) / 2;
        const my = (r.top + r.bottom) / 2;
        for (const [x, y] of [[r.left + 3, my], [r.right - 3, my], [mx, r.top + 3], [mx, r.bottom - 3]]) {
          if (!el.contains(document.elementFromPoint(x, y))) fautes.push(`${nom} ${boite} covered at (${Math.round(x)}, ${Math.round(y)})`);
        }
      }
      return fautes;
    },
    selecteur,
    conteneur,
  );
}

// ---- tests ----

describe('viewer', () => {
  test('opens on a thumbnail; wheel, double click and drag stay within the limits; closing rules', async () => {
    const id = await nouvelleNote('Visite du lot C');
    const p = await cartePhoto(id, '#3a6ea5', 'A', { largeur: 1200, hauteur: 900 });
    await app.ouvrirNote(id);
    const vignette = await page.$eval(`[data-partie="${p}"] .vignette`, (i) => i.src);
    await ouvrirVisionneuse(p);

    let e = await etat();
    assert.equal(e.ouvertes, 1);
    assert.equal(e.hash, vignette.split('/').pop());
    assert.equal(e.echelle, 1);
    assert.equal(e.transform, '');
    assert.equal(e.defilement, 'hidden');
    // Fitted and centred: one side touches the area, the other is centred in it.
    assert.ok(Math.abs(e.photo.hauteur - e.zone.hauteur) < 1 || Math.abs(e.photo.largeur - e.zone.largeur) < 1);
    assert.ok(Math.abs(centre(e.photo).x - centre(e.zone).x) < 1 && Math.abs(centre(e.photo).y - centre(e.zone).y) < 1);
    assert.equal(await page.$eval('.lightbox-photo', (i) => i.draggable), false);
    assert.equal(await page.$eval('.lightbox-photo', (i) => i.alt), texte('dessin.photo'));
    // A photo never drawn and without text: close, share and draw only.
    assert.deepEqual(
      await page.$$eval('.lightbox-bar button', (bs) => bs.map((b) => [b.textContent, b.getAttribute('aria-label'), b.title])),
      [
        ['✕', texte('dessin.fermer'), texte('dessin.fermer')],
        ['📤', texte('dessin.partager'), texte('dessin.partager')],
        ['✏️', texte('dessin.dessiner'), texte('dessin.dessiner')],
      ],
    );
    assert.equal(await page.$('.lightbox input[type="checkbox"]'), null);

    // The wheel zooms about the pointer, never beyond 5 nor below 1.
    const c = centre(e.zone);
    const pointeur = { x: c.x + 120, y: c.y - 80 };
    await page.mouse.move(pointeur.x, pointeur.y);
    await page.mouse.wheel({ deltaY: -150 });
    e = await etat();
    assert.ok(e.echelle > 1.2 && e.echelle < 1.5, `scale ${e.echelle}`);
    assert.equal(e.zoomee, true);
    for (let i = 0; i < 20; i++) await page.mouse.wheel({ deltaY: -400 });
    e = await etat();
    assert.equal(e.echelle, 5);
    assert.ok(Math.abs(e.photo.largeur - 5 * parseFloat(await page.$eval('.lightbox-photo', (i) => i.style.width))) < 1);
    for (let i = 0; i < 20; i++) await page.mouse.wheel({ deltaY: 400 });
    e = await etat();
    assert.equal(e.echelle, 1);
    assert.equal(e.transform, '');
    assert.equal(e.zoomee, false);

    // Double click: 2.5 about the point clicked, with the short transition; again: back to fitted.
    const avant = e.photo;
    const fraction = { x: (pointeur.x - avant.gauche) / avant.largeur, y: (pointeur.y - avant.haut) / avant.hauteur };
    await doubleClic(pointeur.x, pointeur.y);
    e = await etat();
    assert.equal(e.echelle, 2.5);
    assert.match(e.transition, /transform 0\.2s/);
    assert.ok(Math.abs(e.photo.gauche + fraction.x * e.photo.largeur - pointeur.x) < 1.5, 'the point clicked stays under the pointer');
    assert.ok(Math.abs(e.photo.haut + fraction.y * e.photo.hauteur - pointeur.y) < 1.5);
    mkdirSync(CAPTURE, { recursive: true });
    await page.screenshot({ path: path.join(CAPTURE, 'visionneuse-zoom.png') });

    // Dragging far never uncovers more than the picture allows, and the click that ends it does not close.
    await glisser(c, { x: c.x + 3000, y: c.y + 3000 });
    e = await etat();
    assert.equal(e.ouvertes, 1);
    assert.ok(e.photo.gauche <= e.zone.gauche + 0.5 && e.photo.haut <= e.zone.haut + 0.5, JSON.stringify(e));
    assert.ok(Math.abs(e.photo.gauche - e.zone.gauche) < 1 || Math.abs(e.photo.haut - e.zone.haut) < 1);
    await glisser(c, { x: c.x - 3000, y: c.y - 3000 });
    e = await etat();
    assert.ok(e.photo.droite >= e.zone.droite - 0.5 && e.photo.bas >= e.zone.bas - 0.5, JSON.stringify(e));

    // Back to fitted by a double click where the fitted picture leaves a margin: its click does not close.
    const marge = { x: e.zone.gauche + 5, y: c.y };
    await doubleClic(marge.x, marge.y);
    e = await etat();
    assert.equal(e.ouvertes, 1);
    assert.equal(e.echelle, 1);
    assert.equal(e.transform, '');
    assert.ok(e.photo.gauche > marge.x + 10, 'the fitted picture leaves a margin at the sides');

    // A drag that starts on the picture and ends on the black margin does not close either.
    await glisser(c, marge);
    assert.equal((await etat()).ouvertes, 1);

    // A plain click on the picture keeps it open; on the margin it closes, and the page scrolls again.
    await page.mouse.click(c.x, c.y);
    await app.auRepos();
    assert.equal((await etat()).ouvertes, 1);
    await page.mouse.click(marge.x, marge.y);
    await fermee();
    assert.equal(await page.evaluate(() => document.body.style.overflow), '');

    // ✕ and Escape close it too; Escape leaves the note screen where it is.
    await ouvrirVisionneuse(p);
    await page.click('.lightbox-btn.fermer');
    await fermee();
    await ouvrirVisionneuse(p);
    await page.keyboard.press('Escape');
    await fermee();
    assert.ok(await page.$('.ecran-note'));
    await app.retourListe();
  });

  test('touch: a pinch stays within 1 … 5, two fingers pan, a double tap zooms to 2.5 and back, a swipe turns the photo', async () => {
    const id = await nouvelleNote('Tactile');
    const p = await cartePhoto(id, '#3a6ea5', 'T');
    const suivante = await cartePhoto(id, '#a5573a', 'U');
    await app.ouvrirNote(id);
    await ouvrirVisionneuse(p);
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    const toucher = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map(([x, y], i) => ({ x, y, id: i + 1 })) });
    const c = centre((await etat()).zone);
    /** Two fingers from ±50 px around the centre to ±`ecart` px, the middle moved by `decalage`. */
    const pincer = async (ecart, decalage = 0) => {
      await toucher('touchStart', [[c.x - 50, c.y], [c.x + 50, c.y]]);
      for (let i = 1; i <= 8; i++) {
        const d = 50 + ((ecart - 50) * i) / 8;
        const m = (decalage * i) / 8;
        await toucher('touchMove', [[c.x - d + m, c.y + m], [c.x + d + m, c.y + m]]);
      }
      await toucher('touchEnd', []);
    };
    try {
      await pincer(400);
      let e = await etat();
      assert.equal(e.echelle, 5);
      assert.equal(e.ouvertes, 1);
      // Two fingers moved together far away: the picture still covers the area.
      await pincer(50, 2000);
      e = await etat();
      assert.ok(e.photo.gauche <= e.zone.gauche + 0.5 && e.photo.haut <= e.zone.haut + 0.5, JSON.stringify(e));
      await pincer(5);
      await pincer(5);
      e = await etat();
      assert.equal(e.echelle, 1);
      assert.equal(e.transform, '');

      const tapoter = async () => {
        await toucher('touchStart', [[c.x + 40, c.y + 30]]);
        await toucher('touchEnd', []);
      };
      await tapoter();
      await tapoter();
      await pose(2.5);
      assert.equal((await etat()).echelle, 2.5);
      // Past the double-tap delay, a real duration: the next two taps are a new pair.
      await new Promise((r) => setTimeout(r, 400));
      await tapoter();
      await tapoter();
      await pose(1);
      e = await etat();
      assert.equal(e.echelle, 1);
      assert.equal(e.ouvertes, 1);

      // One finger across the fitted picture, to the left: the next photo.
      await toucher('touchStart', [[c.x + 150, c.y]]);
      for (let i = 1; i <= 6; i++) await toucher('touchMove', [[c.x + 150 - 50 * i, c.y + 5]]);
      await toucher('touchEnd', []);
      await montre((await partie(id, suivante)).cle);
      assert.equal((await etat()).ouvertes, 1);
    } finally {
      await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: false });
      await cdp.detach();
    }
    await page.keyboard.press('Escape');
    await fermee();
    await app.retourListe();
  });

  test('← and → go through the photo parts of the note in screen order; + and − zoom about the centre', async () => {
    const id = await nouvelleNote('Parcours');
    const a = await cartePhoto(id, '#a5573a', '1');
    const b = await cartePhoto(id, '#3aa557', '2');
    await app.appeler('ajouterTexte', { noteId: id, groupe: null });
    const groupe = await app.appeler('grouper', { noteId: id, ids: [], options: { titre: 'Salon' } });
    const c = await cartePhoto(id, '#573aa5', '3', { groupe });
    // a and b become one card with two parts.
    await app.appeler('fusionner', { noteId: id, ids: [a, b] });
    const hash = async (partId) => (await partie(id, partId)).cle;
    const ordre = [await hash(a), await hash(b), await hash(c)];
    await app.ouvrirNote(id);
    await ouvrirVisionneuse(a);

    const touche = async (nom, attendu) => {
      await page.keyboard.press(nom);
      await page.waitForFunction((h) => document.querySelector('.lightbox-photo')?.src.endsWith(h), ATTENTE, attendu);
      await attendrePhoto();
      assert.equal((await etat()).ouvertes, 1);
    };
    await touche('ArrowRight', ordre[1]);
    await touche('ArrowRight', ordre[2]);
    await touche('ArrowRight', ordre[2]); // the last one stays
    await app.auRepos();
    assert.equal((await etat()).hash, ordre[2]);
    await touche('ArrowLeft', ordre[1]);
    await touche('ArrowLeft', ordre[0]);

    const depart = await etat();
    await page.keyboard.press('+');
    await pose(1.5);
    let e = await etat();
    assert.equal(e.echelle, 1.5);
    assert.ok(Math.abs(centre(e.photo).x - centre(depart.photo).x) < 1 && Math.abs(centre(e.photo).y - centre(depart.photo).y) < 1);
    await page.keyboard.press('=');
    await page.keyboard.press('-');
    await page.keyboard.press('-');
    await pose(1);
    e = await etat();
    assert.equal(e.echelle, 1);
    assert.equal(e.transform, '');

    // A window resize returns to the fitted picture, fitted to the new area.
    await page.keyboard.press('+');
    const cdp = await page.createCDPSession();
    try {
      await cdp.send('Emulation.setDeviceMetricsOverride', { width: 700, height: 500, deviceScaleFactor: 1, mobile: false });
      await page.waitForFunction(() => document.querySelector('.lightbox-img').clientWidth === 700, ATTENTE);
      e = await etat();
      assert.equal(e.echelle, 1);
      assert.ok(Math.abs(e.photo.largeur - e.zone.largeur) < 1 || Math.abs(e.photo.hauteur - e.zone.hauteur) < 1, JSON.stringify(e));
    } finally {
      await cdp.send('Emulation.clearDeviceMetricsOverride');
      await cdp.detach();
    }
    await page.keyboard.press('Escape');
    await fermee();
    await app.retourListe();
  });
});

describe('lower bar', () => {
  test('previous, "2 / 3" and next, zoom out, fit and zoom in, by mouse and keyboard; a swipe past the edge changes photo', async () => {
    const id = await nouvelleNote('Barre du bas');
    const ids = [];
    for (const [couleur, mot] of [['#a5573a', '1'], ['#3aa557', '2'], ['#573aa5', '3']]) ids.push(await cartePhoto(id, couleur, mot));
    const hashes = [];
    for (const p of ids) hashes.push((await partie(id, p)).cle);
    await app.ouvrirNote(id);
    await ouvrirVisionneuse(ids[0]);

    /** The lower bar: each button's name and whether it is dimmed, the count and its name. */
    const pied = () =>
      page.$$eval('.lightbox-pied button, .lightbox-compte', (els) =>
        els.map((e) => (e.matches('button') ? [e.getAttribute('aria-label'), e.getAttribute('aria-disabled')] : [e.textContent, e.getAttribute('aria-label')])),
      );
    assert.deepEqual(await pied(), [
      [texte('visionneuse.precedente'), 'true'],
      ['1 / 3', texte('visionneuse.position', { n: 1, nombre: 3 })],
      [texte('visionneuse.suivante'), 'false'],
      [texte('visionneuse.reduire'), 'true'],
      [texte('visionneuse.ajuster'), 'true'],
      [texte('visionneuse.agrandir'), 'false'],
    ]);
    const compte = () => page.$eval('.lightbox-compte', (c) => c.textContent);

    // By mouse.
    await page.click('.lightbox-btn.suivante');
    await montre(hashes[1]);
    assert.equal(await compte(), '2 / 3');
    await page.click('.lightbox-btn.precedente');
    await montre(hashes[0]);
    await page.click('.lightbox-btn.agrandir');
    await pose(1.5);
    await page.click('.lightbox-btn.agrandir');
    await pose(2.25);
    await page.click('.lightbox-btn.reduire');
    await pose(1.5);
    await page.click('.lightbox-btn.ajuster');
    await pose(1);
    assert.equal((await etat()).transform, '');

    // By keyboard: every control in order from the top bar to the lower one, Enter and Space press them.
    await page.evaluate(() => document.querySelector('.lightbox').focus());
    const ordre = [];
    for (let i = 0; i < 8; i++) {
      await page.keyboard.press('Tab');
      ordre.push(await page.evaluate(() => document.activeElement?.dataset.action ?? document.activeElement?.className));
    }
    assert.deepEqual(ordre, ['fermer', 'partager', 'dessiner', 'precedente', 'suivante', 'reduire', 'ajuster', 'agrandir']);
    // Tab stays in the viewer: past the last control back to the first, and the other way.
    const focalise = () => page.evaluate(() => document.activeElement?.dataset.action);
    await page.keyboard.press('Tab');
    assert.equal(await focalise(), 'fermer');
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    assert.equal(await focalise(), 'agrandir');
    await page.keyboard.press('Enter');
    await pose(1.5);
    await page.keyboard.press('0');
    await pose(1);
    await page.keyboard.down('Shift');
    for (let i = 0; i < 3; i++) await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    await page.keyboard.press('Enter');
    await montre(hashes[1]);
    // The new photo's viewer keeps the focus on "next": Space goes on.
    assert.equal(await focalise(), 'suivante');
    await page.keyboard.press(' ');
    await montre(hashes[2]);
    assert.equal(await compte(), '3 / 3');
    assert.equal(await page.$eval('.lightbox-btn.suivante', (b) => b.getAttribute('aria-disabled')), 'true');
    await page.keyboard.press(' ');
    await app.auRepos();
    assert.equal((await etat()).hash, hashes[2]);

    // A drag of the fitted picture: to the right the previous photo, to the left the next; the viewer stays open.
    const c = centre((await etat()).zone);
    await glisser(c, { x: c.x + 200, y: c.y + 20 });
    await montre(hashes[1]);
    await glisser(c, { x: c.x - 200, y: c.y });
    await montre(hashes[2]);
    assert.equal((await etat()).ouvertes, 1);
    // Zoomed in the middle, the same drag only pans.
    await page.keyboard.press('ArrowLeft');
    await montre(hashes[1]);
    await page.keyboard.press('+');
    await page.keyboard.press('+');
    await pose(2.25);
    const avant = (await etat()).photo;
    await glisser(c, { x: c.x - 100, y: c.y });
    await app.auRepos();
    const e = await etat();
    assert.equal(e.hash, hashes[1]);
    assert.equal(e.echelle, 2.25);
    assert.ok(Math.abs(e.photo.gauche - (avant.gauche - 100)) < 1, 'panned by the drag');
    await page.keyboard.press('Escape');
    await fermee();
    await app.retourListe();
  });

  test('nothing cut in the viewer and the drawing tool at 800, 1100 and 1400 px', async () => {
    const id = await nouvelleNote('Largeurs');
    const p = await cartePhoto(id, '#777777', 'L');
    await cartePhoto(id, '#3a6ea5', 'M');
    await app.appeler('enregistrerDessin', { noteId: id, partId: p, base64: await jpeg('#aa2222', 'D'), traits: [{ c: '#e5383b', w: 9.6, p: [100, 100, 400, 300] }] });
    await app.ouvrirNote(id);
    for (const largeur of [800, 1100, 1400]) {
      await aLaLargeur(largeur, async () => {
        await ouvrirVisionneuse(p);
        // The most crowded bars: a drawn photo (🧽 and the original toggle) of two.
        const vue = [
          ...(await coupes('.lightbox-bar button, .lightbox-origine', '.lightbox-ligne')),
          ...(await coupes('.lightbox-pied button, .lightbox-compte', '.lightbox-pied')),
        ];
        assert.deepEqual(vue, [], `viewer at ${largeur} px`);
        if (largeur === 1100) {
          mkdirSync(CAPTURE, { recursive: true });
          await page.screenshot({ path: path.join(CAPTURE, 'visionneuse-1100.png') });
        }
        await page.click('.lightbox-btn.dessiner');
        await page.waitForSelector('.draw .draw-canvas', ATTENTE);
        const outil = [...(await coupes('.draw-bar button', '.draw-bar')), ...(await coupes('.draw-tools button', '.draw-tools'))];
        assert.deepEqual(outil, [], `drawing tool at ${largeur} px`);
        await page.keyboard.press('Escape');
        await page.waitForFunction(() => !document.querySelector('.draw'), ATTENTE);
        await page.keyboard.press('Escape');
        await fermee();
      });
    }
    await app.retourListe();
  });
});

describe('drawn photo', () => {
  test('the original toggle shows the photo as taken, in the viewer and on the card; removing the drawing reopens on the original', async () => {
    const id = await nouvelleNote('Fissure');
    const p = await cartePhoto(id, '#777777', 'F');
    const prise = (await partie(id, p)).cle;
    const traits = [{ c: '#e5383b', w: 9.6, p: [100, 100, 400, 300] }];
    await app.appeler('enregistrerDessin', { noteId: id, partId: p, base64: await jpeg('#aa2222', 'D'), traits });
    const dessinee = await partie(id, p);
    assert.equal(dessinee.origine, prise);
    await app.ouvrirNote(id);
    const vignette = () => page.$eval(`[data-partie="${p}"] .vignette`, (i) => i.src.split('/').pop());
    assert.equal(await vignette(), dessinee.cle);

    await ouvrirVisionneuse(p);
    assert.equal((await etat()).hash, dessinee.cle);
    assert.deepEqual(
      await page.$$eval('.lightbox-bar button', (bs) => bs.map((b) => b.textContent)),
      ['✕', '📤', '🧽', '✏️'],
    );
    assert.equal(await page.$eval('.lightbox-origine', (l) => l.textContent), texte('dessin.photoOrigine'));
    assert.equal(await page.$eval('.lightbox-origine input', (i) => i.checked), false);

    // Ticked: the viewer and the card's thumbnail show the photo as taken.
    await page.click('.lightbox-origine input');
    await page.waitForFunction((h) => document.querySelector('.lightbox-photo').src.endsWith(h), ATTENTE, prise);
    await page.waitForFunction((p, h) => document.querySelector(`[data-partie="${p}"] .vignette`).src.endsWith(h), ATTENTE, p, prise);
    // Closed and opened again, the box remembers the choice.
    await page.keyboard.press('Escape');
    await fermee();
    await ouvrirVisionneuse(p);
    assert.equal((await etat()).hash, prise);
    assert.equal(await page.$eval('.lightbox-origine input', (i) => i.checked), true);
    await page.click('.lightbox-origine input');
    await page.waitForFunction((h) => document.querySelector('.lightbox-photo').src.endsWith(h), ATTENTE, dessinee.cle);
    await page.waitForFunction((p, h) => document.querySelector(`[data-partie="${p}"] .vignette`).src.endsWith(h), ATTENTE, p, dessinee.cle);

    // 🧽 asks first; cancelling keeps the drawing.
    await page.click('.lightbox-btn.supprimer-dessin');
    await page.waitForSelector('.sheet-backdrop', ATTENTE);
    assert.equal(await page.$eval('.sheet-backdrop .hint', (h) => h.textContent), texte('dessin.confirmerSuppression'));
    // Escape closes the question, not the viewer beneath it.
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('.sheet-backdrop'), ATTENTE);
    assert.equal((await etat()).ouvertes, 1);
    assert.equal((await partie(id, p)).origine, prise);

    await page.click('.lightbox-btn.supprimer-dessin');
    await page.waitForSelector('.sheet-backdrop .btn.danger', ATTENTE);
    assert.equal(await page.$eval('.sheet-backdrop .btn.danger', (b) => b.textContent), texte('dessin.supprimerDessin'));
    await page.click('.sheet-backdrop .btn.danger');
    // Reopened on the part, now the photo as taken, with nothing drawn to toggle or remove.
    await page.waitForFunction(
      (h) => document.querySelector('.lightbox-photo')?.src.endsWith(h) && !document.querySelector('.lightbox-origine'),
      ATTENTE,
      prise,
    );
    assert.deepEqual(await page.$$eval('.lightbox-bar button', (bs) => bs.map((b) => b.textContent)), ['✕', '📤', '✏️']);
    assert.equal((await etat()).ouvertes, 1);
    const apres = await partie(id, p);
    assert.equal(apres.cle, prise);
    assert.equal(apres.origine, undefined);
    assert.equal(apres.traits, undefined);
    await page.waitForFunction((p, h) => document.querySelector(`[data-partie="${p}"] .vignette`).src.endsWith(h), ATTENTE, p, prise);
    await page.keyboard.press('Escape');
    await fermee();
    await app.retourListe();
  });
});

describe('sharing', () => {
  test('📤 proposes the title as a safe name with its extension and writes the picture where the user chose', async () => {
    const id = await nouvelleNote('Visite: 12/05');
    const p = await cartePhoto(id, '#3a6ea5', 'S');
    await app.ouvrirNote(id);
    await ouvrirVisionneuse(p);
    // The host's save dialog, answered as the user would; the picture lands where it pointed.
    const dossier = mkdtempSync(path.join(tmpdir(), 'fieldleaf-partage-'));
    const copie = path.join(dossier, 'visite.jpg');
    await app.suivreDialogues();
    await page.click('.lightbox-btn.partager');
    await app.choisirDansDialogue(copie);
    await attendreFichier(copie);
    assert.deepEqual(await app.dialoguesDemandes(), [{ operation: 'dialogue_enregistrer', args: { nom: 'Visite_ 12_05.jpg' } }]);
    assert.equal(readFileSync(copie).subarray(0, 3).toString('hex'), 'ffd8ff');
    rmSync(dossier, { recursive: true, force: true });
    assert.equal((await etat()).ouvertes, 1);
    await page.keyboard.press('Escape');
    await fermee();
    await app.retourListe();
  });
});
