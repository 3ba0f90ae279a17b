// The tutorial note on the real program: a brand-new data folder starts with
// it alone, in the to-do tab and in the system's language, with its pictures
// shown; deleted, it comes back from the settings' button in the language of
// the interface, opened, and Back leads to the list.

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { demarrer } from './fieldleaf.mjs';
import { texte } from './textes.mjs';

const ID = 'e9e7e000-0000-4000-8000-000000000001';
const TAMPON_FIXE = '000000000000000:00000:exemple';
const ATTENTE = { timeout: 30_000 };
const PHOTOS = '/tmp/shots';

let app;
let page;

before(async () => {
  mkdirSync(PHOTOS, { recursive: true });
  // A French system, and the first start as a user gets it.
  app = await demarrer({
    env: { FIELDLEAF_SANS_EXEMPLE: '', LANGUAGE: 'fr', LC_ALL: 'fr_FR.UTF-8', LANG: 'fr_FR.UTF-8' },
  });
  page = app.page;
  await page.waitForSelector('html[data-pret]', ATTENTE);
});

after(async () => {
  await app?.arreter();
});

async function cliquer(texte) {
  await page.waitForFunction((t) => [...document.querySelectorAll('button')].some((b) => b.textContent === t), ATTENTE, texte);
  await page.evaluate((t) => [...document.querySelectorAll('button')].find((b) => b.textContent === t).click(), texte);
}

/** Waits until every picture of the note screen is decoded, so a screenshot shows them. */
async function imagesChargees() {
  await page.waitForFunction(
    () => {
      const imgs = [...document.querySelectorAll('.ecran-note img.vignette')];
      return imgs.length > 0 && imgs.every((i) => i.complete && i.naturalWidth > 0);
    },
    ATTENTE,
  );
}

test('a brand-new folder lists the untouched tutorial alone, in the to-do tab, in the system language', async () => {
  const notes = await app.appeler('notes');
  assert.equal(notes.length, 1);
  assert.equal(notes[0].id, ID);
  assert.equal(notes[0].hlc, TAMPON_FIXE);
  assert.equal(notes[0].titre, texte('exemple.titre'));
  assert.equal(await page.$eval('html', (h) => h.lang), 'fr');

  await page.waitForSelector(`.swipe[data-id="${ID}"] .card`, ATTENTE);
  const onglet = await page.$eval('.vues .vue.on', (b) => ({ onglet: b.dataset.onglet, nb: b.querySelector('.nb').textContent }));
  assert.deepEqual(onglet, { onglet: 'a_traiter', nb: '1' });
  assert.equal(await page.$$eval('.swipe[data-id]', (l) => l.length), 1);
  await page.screenshot({ path: `${PHOTOS}/tutoriel-liste.png` });
});

test('the tutorial opens with its groups, the drawn photo and the three pictures of the merged card', async () => {
  await app.ouvrirNote(ID);
  await imagesChargees();
  const vue = await page.evaluate(() => ({
    groupes: [...document.querySelectorAll('.ecran-note .group-title')].map((e) => e.value),
    vignettes: document.querySelectorAll('.ecran-note img.vignette').length,
    fusion: Math.max(...[...document.querySelectorAll('.ecran-note .photo-block')].map((b) => b.querySelectorAll('img.vignette').length)),
    gras: document.querySelector('.ecran-note .text-block b')?.textContent ?? null,
    documents: document.querySelectorAll('.ecran-note .pdf-block').length,
  }));
  const titres = ['formeTitre', 'casesTitre', 'photoTitre', 'fusionTitre', 'affichageTitre', 'pdfTitre', 'ifcTitre', 'groupesTitre', 'sauvegardeTitre', 'synchroTitre'];
  for (const cle of titres) assert.ok(vue.groupes.some((g) => g.includes(texte(`exemple.${cle}`))), `${cle} in ${vue.groupes}`);
  // The drawn photo, three merged pictures, the display modes and the folder.
  assert.equal(vue.vignettes, 6);
  assert.equal(vue.fusion, 3);
  assert.equal(vue.gras, 'groupe', 'the intro card is shown formatted');
  assert.equal(vue.documents, 2, 'the PDF and the model');
  await page.screenshot({ path: `${PHOTOS}/tutoriel-note.png` });
  await page.evaluate(() => document.querySelector('.ecran-note .photo-block')?.scrollIntoView({ block: 'center' }));
  await page.screenshot({ path: `${PHOTOS}/tutoriel-note-photos.png` });
  // Further down: the PDF and model cards.
  await page.evaluate(() => document.querySelector('.ecran-note .pdf-block')?.scrollIntoView({ block: 'start' }));
  await page.screenshot({ path: `${PHOTOS}/tutoriel-note-documents.png` });
  await app.retourListe();
});

test('deleted, it comes back from the settings in the interface language, opened, and Back shows the list', async () => {
  await app.choisirLangue('de');
  page = app.page;
  await app.appeler('supprimer', { id: ID });
  await page.waitForFunction((id) => !document.querySelector(`.swipe[data-id="${id}"]`), ATTENTE, ID);

  await page.click('.menu-btn');
  await cliquer('⚙️ ' + texte('liste.reglages', {}, 'de'));
  await page.waitForSelector('.ecran-reglages', ATTENTE);
  await cliquer('👋 ' + texte('reglages.noteExemple', {}, 'de'));
  await page.waitForSelector('.ecran-note .blocks[data-rendus]:not([data-rendus="0"])', ATTENTE);

  const note = await app.appeler('lire', { id: ID });
  assert.equal(note.supprime, false);
  assert.equal(note.titre, texte('exemple.titre', {}, 'de'));
  assert.ok(note.hlc > TAMPON_FIXE && !note.hlc.endsWith(':exemple'), note.hlc);
  assert.ok(note.blocs.at(-1).texte.startsWith('Jetzt kennen Sie'));
  await imagesChargees();
  await page.screenshot({ path: `${PHOTOS}/tutoriel-reglages-de.png` });

  // Pressed again while it exists: the same note, unchanged.
  await page.click('.note-haut .back');
  await page.waitForSelector('.ecran.liste', ATTENTE);
  assert.equal(await page.$('.ecran-reglages'), null, 'Back from the note leads to the list');
  await page.click('.menu-btn');
  await cliquer('⚙️ ' + texte('liste.reglages', {}, 'de'));
  await cliquer('👋 ' + texte('reglages.noteExemple', {}, 'de'));
  await page.waitForSelector('.ecran-note', ATTENTE);
  assert.deepEqual(await app.appeler('lire', { id: ID }), note);
  assert.equal((await app.appeler('notes')).length, 1);
  await app.retourListe();

  // Another language later, and a restart of a store that is no longer new:
  // the note stays as it was made.
  await app.choisirLangue('fr');
  page = app.page;
  assert.deepEqual(await app.appeler('lire', { id: ID }), note);
  assert.equal((await app.appeler('notes')).length, 1);
});
