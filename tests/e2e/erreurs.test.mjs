// Failures reach the user in their language: photos that cannot be added,
// tried in English on the real program, with the real intake in the core.
// The system's picture dialog cannot be driven here, so the page's call to it
// is answered with chosen paths through the real bridge; everything after it
// is the program's own.

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { demarrer } from './fieldleaf.mjs';

const ici = path.dirname(fileURLToPath(import.meta.url));
const EN = JSON.parse(readFileSync(path.resolve(ici, '../../i18n/en.json'), 'utf8'));
const ATTENTE = { timeout: 20_000 };
let app;
let page;
let dossier;

before(async () => {
  app = await demarrer();
  await app.choisirLangue('en');
  page = app.page;
  dossier = mkdtempSync(path.join(tmpdir(), 'fieldleaf-erreurs-'));
});

after(async () => {
  await app?.arreter();
  if (dossier) rmSync(dossier, { recursive: true, force: true });
});

/** Answers the page's next picture dialogs with `chemins`, through the bridge (lireMeta gives back its default). */
async function choisirAuProchainDialogue(chemins) {
  await page.evaluate(async (chemins) => {
    const hote = await window.hotePret;
    if (!hote.__appelerReel) hote.__appelerReel = hote.appeler.bind(hote);
    hote.appeler = (numero, operation, args) =>
      operation === 'dialogue_fichiers'
        ? hote.__appelerReel(numero, 'lireMeta', JSON.stringify({ cle: 'e2e-inexistante', defaut: chemins }))
        : hote.__appelerReel(numero, operation, args);
  }, chemins);
}

test('photos that cannot be added say why in English; the others are still added', async () => {
  assert.equal(await page.$eval('html', (h) => h.lang), 'en');
  const note = await app.appeler('creer', { dossierId: null });
  await app.appeler('titre', { noteId: note.id, texte: 'Site visit' });
  await page.waitForSelector(`.swipe[data-id="${note.id}"] .card`, ATTENTE);
  await page.click(`.swipe[data-id="${note.id}"] .card`);
  await page.waitForSelector('.ecran-note', ATTENTE);

  // Every toast shown, in order.
  await page.evaluate(() => {
    window.__toasts = [];
    new MutationObserver((changements) => {
      for (const c of changements)
        for (const n of c.addedNodes) if (n.classList?.contains('toast')) window.__toasts.push(n.firstChild.textContent);
    }).observe(document.body, { childList: true });
  });

  const pasUneImage = path.join(dossier, 'notes.jpg');
  writeFileSync(pasUneImage, 'this is text, not a picture');
  const bonne = path.join(dossier, 'bonne.png');
  const png = await page.evaluate(() => {
    const c = document.createElement('canvas');
    c.width = 64;
    c.height = 48;
    c.getContext('2d').fillRect(0, 0, 64, 48);
    return c.toDataURL('image/png').split(',')[1];
  });
  writeFileSync(bonne, Buffer.from(png, 'base64'));
  await choisirAuProchainDialogue([pasUneImage, bonne, path.join(dossier, 'gone.jpg')]);
  await page.click('.ajout-galerie');

  await app.attendre(() => window.__toasts.length >= 2);
  const toasts = await page.evaluate(() => window.__toasts);
  assert.deepEqual(toasts, [EN.note.photoIllisible, `${EN.note.photoIllisible} ${EN.erreurs.introuvable}`]);
  const blocs = (await app.appeler('lire', { id: note.id })).blocs;
  assert.equal(blocs.length, 1, 'the readable picture is added');
  assert.equal(blocs[0].type, 'photo');

  // For the record: the screen as the user sees it.
  await app.attendre(() => document.querySelector('.toast'));
  await page.screenshot({ path: path.join(tmpdir(), 'fieldleaf-erreur-photo-en.png') });
});
