// Light and dark colours on the real program: the device's preference under
// "auto" (as the web view reports it, and from the desktop's GTK theme), the settings' choice stored and kept across a restart, and every
// screen readable in dark (text against the background it actually sits on).
// Captures of the dark theme go to /tmp/shots/theme-sombre-*.png.

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { demarrer } from './fieldleaf.mjs';
import { image } from './images.mjs';

const ATTENTE = { timeout: 20_000 };
const CAPTURES = '/tmp/shots';
const SOMBRE = { bg: 'rgb(17, 19, 23)', texte: 'rgb(233, 235, 239)', surface: 'rgb(27, 30, 36)' };
const CLAIR = { bg: 'rgb(245, 246, 248)', texte: 'rgb(22, 24, 29)', surface: 'rgb(255, 255, 255)' };

let app;
let page;

before(async () => {
  mkdirSync(CAPTURES, { recursive: true });
  app = await demarrer();
  await app.choisirLangue('fr');
  page = app.page;
  await page.setViewport({ width: 1100, height: 800 });
  await page.waitForSelector('.ecran.liste', ATTENTE);
});

after(async () => {
  await app?.arreter();
});

const couleurs = () =>
  page.evaluate(() => ({
    theme: document.documentElement.dataset.theme,
    bg: getComputedStyle(document.body).backgroundColor,
    texte: getComputedStyle(document.body).color,
  }));

async function systeme(valeur) {
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: valeur }]);
}

async function ouvrirReglages() {
  await page.click('.menu-btn');
  await page.waitForSelector('.sheet .btn', ATTENTE);
  await page.evaluate(() => [...document.querySelectorAll('.sheet .btn')].find((b) => b.textContent.startsWith('⚙️')).click());
  await page.waitForSelector('.ecran-reglages select.theme', ATTENTE);
}

/** Picks a fixed theme in the settings; the page shows it once it is stored. */
async function choisirTheme(valeur) {
  await page.select('.ecran-reglages select.theme', valeur);
  await page.waitForFunction((v) => document.documentElement.dataset.theme === v, ATTENTE, valeur);
}

async function retourListe() {
  await page.evaluate(() => [...document.querySelectorAll('button')].find((b) => b.textContent.trim().startsWith('‹'))?.click());
  await page.waitForSelector('.ecran.liste', ATTENTE);
}

/**
 * Text elements on screen whose text is too faint against the first opaque
 * background behind them (contrast ratio below 3, the floor for large text
 * and controls). Answers their descriptions.
 */
function peuLisibles() {
  return page.evaluate(() => {
    const rgb = (c) => (c.match(/[\d.]+/g) ?? []).map(Number);
    const lum = ([r, g, b]) => {
      const l = (v) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
      return 0.2126 * l(r) + 0.7152 * l(g) + 0.0722 * l(b);
    };
    const fond = (el) => {
      for (let e = el; e; e = e.parentElement) {
        const c = rgb(getComputedStyle(e).backgroundColor);
        if (c.length >= 3 && (c[3] ?? 1) > 0.9) return c.slice(0, 3);
      }
      return rgb(getComputedStyle(document.documentElement).backgroundColor).slice(0, 3);
    };
    const fautes = [];
    for (const el of document.querySelectorAll('body *')) {
      const texte = [...el.childNodes].filter((n) => n.nodeType === 3).map((n) => n.textContent).join('').trim();
      if (!texte || /^[\p{Extended_Pictographic}\uFE0F\s]+$/u.test(texte)) continue;
      const r = el.getBoundingClientRect();
      const s = getComputedStyle(el);
      if (!r.width || !r.height || r.bottom < 0 || r.top > innerHeight || s.visibility === 'hidden' || el.closest('[hidden], [disabled]')) continue;
      const [a, b] = [lum(rgb(s.color)), lum(fond(el))];
      const ratio = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
      if (ratio < 3) fautes.push(`${el.tagName.toLowerCase()}.${el.className} "${texte.slice(0, 30)}" ${s.color} on ${fond(el)}: ${ratio.toFixed(2)}`);
    }
    return fautes;
  });
}

describe('theme', () => {
  test('"auto" follows the device preference as the web view reports it, both ways', async () => {
    assert.equal(await app.appeler('lireMeta', { cle: 'theme', defaut: 'absent' }), 'absent');
    await systeme('dark');
    await page.waitForFunction(() => document.documentElement.dataset.theme === 'sombre', ATTENTE);
    assert.deepEqual(await couleurs(), { theme: 'sombre', bg: SOMBRE.bg, texte: SOMBRE.texte });
    await systeme('light');
    await page.waitForFunction(() => document.documentElement.dataset.theme === 'clair', ATTENTE);
    assert.deepEqual(await couleurs(), { theme: 'clair', bg: CLAIR.bg, texte: CLAIR.texte });
  });

  test('the settings choice overrides the device, is stored, and survives a restart', async () => {
    await ouvrirReglages();
    assert.equal(await page.$eval('select.theme', (s) => s.value), 'auto');
    await choisirTheme('sombre');
    assert.equal(await app.appeler('lireMeta', { cle: 'theme', defaut: null }), 'sombre');
    assert.deepEqual(await couleurs(), { theme: 'sombre', bg: SOMBRE.bg, texte: SOMBRE.texte });
    assert.equal(await page.$eval('.champ select.theme', (s) => getComputedStyle(s).backgroundColor), SOMBRE.surface);
    assert.deepEqual(await peuLisibles(), []);
    await page.screenshot({ path: `${CAPTURES}/theme-sombre-reglages.png` });

    await app.redemarrer();
    page = app.page;
    await page.setViewport({ width: 1100, height: 800 });
    await page.waitForSelector('.ecran.liste', ATTENTE);
    assert.deepEqual(await couleurs(), { theme: 'sombre', bg: SOMBRE.bg, texte: SOMBRE.texte });
  });

  test('every screen is readable in dark: list, sheet, note and its editor bar, viewer, drawing tool, toast', async () => {
    const dossier = await app.appeler('creerDossier', { nom: 'Chantier B' });
    const note = await app.appeler('creer', { dossierId: dossier });
    await app.appeler('titre', { noteId: note.id, texte: 'Relevé du local technique' });
    const carte = await app.appeler('ajouterTexte', { noteId: note.id, groupe: null });
    await app.appeler('texte', { noteId: note.id, carteId: carte, texte: '⬜ Tableau électrique\n✅ Prises du couloir\nVoir la photo du compteur.' });
    const base64 = await image(page, { largeur: 640, hauteur: 480, fond: '#7b8f6a', qualite: 0.9 });
    const photo = await app.appeler('ajouterPhoto', { noteId: note.id, base64, groupe: null });
    const autre = await app.appeler('creer', { dossierId: null });
    await app.appeler('titre', { noteId: autre.id, texte: 'Visite de chantier' });
    await page.reload();
    await page.waitForSelector(`.swipe[data-id="${note.id}"] .card`, ATTENTE);

    assert.deepEqual(await peuLisibles(), [], 'list');
    await page.screenshot({ path: `${CAPTURES}/theme-sombre-liste.png` });

    await page.click('.menu-btn');
    await page.waitForSelector('.sheet .btn', ATTENTE);
    assert.equal(await page.$eval('.sheet', (s) => getComputedStyle(s).backgroundColor), SOMBRE.surface);
    assert.deepEqual(await peuLisibles(), [], 'sheet');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('.sheet-backdrop'), ATTENTE);

    await page.click(`.swipe[data-id="${note.id}"] .card`);
    await page.waitForSelector('.ecran-note .blocks[data-rendus]:not([data-rendus="0"])', ATTENTE);
    await page.evaluate(() => {
      const t = document.createTreeWalker(document.querySelector('.ecran-note .rich'), NodeFilter.SHOW_TEXT).nextNode();
      const r = document.createRange();
      r.setStart(t, 2);
      r.setEnd(t, 9);
      getSelection().removeAllRanges();
      getSelection().addRange(r);
    });
    await page.waitForSelector('.format-bar:not([hidden])', ATTENTE);
    assert.equal(await page.$eval('.format-bar', (b) => getComputedStyle(b).backgroundColor), SOMBRE.surface);
    assert.deepEqual(await peuLisibles(), [], 'note');
    await page.screenshot({ path: `${CAPTURES}/theme-sombre-note.png` });


    // The photo viewer and the drawing tool stay black whatever the theme.
    await page.click(`[data-id="${photo}"] img.vignette`);
    await page.waitForSelector('.lightbox', ATTENTE);
    assert.deepEqual(await peuLisibles(), [], 'viewer');
    await page.click('.lightbox button[aria-label="Dessiner"]');
    await page.waitForSelector('.draw .draw-canvas', ATTENTE);
    assert.deepEqual(await peuLisibles(), [], 'drawing tool');
    await page.screenshot({ path: `${CAPTURES}/theme-sombre-dessin.png` });
    while (await page.$('.draw, .lightbox')) await page.keyboard.press('Escape');

    // A toast keeps its own dark colours; on the dark page an edge sets it apart.
    await page.evaluate(() => {
      const t = document.createElement('div');
      t.className = 'toast';
      t.textContent = 'Note déplacée';
      document.body.append(t);
    });
    assert.deepEqual(await peuLisibles(), [], 'toast');
    assert.equal(await page.$eval('.toast', (t) => getComputedStyle(t).borderTopStyle), 'solid');
    await page.evaluate(() => document.querySelector('.toast').remove());
  });

  test('back to light from the settings', async () => {
    await retourListe();
    await ouvrirReglages();
    await choisirTheme('clair');
    assert.deepEqual(await couleurs(), { theme: 'clair', bg: CLAIR.bg, texte: CLAIR.texte });
    assert.equal(await page.$eval('.champ select.theme', (s) => getComputedStyle(s).backgroundColor), CLAIR.surface);
  });

  test('a desktop that prefers dark starts the page dark under "auto"', async () => {
    await app.appeler('ecrireMeta', { cle: 'theme', valeur: 'auto' });
    await app.arreter();
    app = await demarrer({ env: { GTK_THEME: 'Adwaita:dark' } });
    page = app.page;
    await page.waitForSelector('html[data-pret]', ATTENTE);
    assert.deepEqual(await couleurs(), { theme: 'sombre', bg: SOMBRE.bg, texte: SOMBRE.texte });
  });
});
