// Failures reach the user in their language: photos that cannot be added,
// tried in English on the real program, with the real intake in the core.
// The system's picture dialog cannot be driven here, so the page's call to it
// is answered with chosen paths through the real bridge; everything after it
// is the program's own.

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { demarrer } from './fieldleaf.mjs';
import { imageOctets } from './images.mjs';
import { texte } from './textes.mjs';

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

test('photos that cannot be added say why in English; the others are still added', async () => {
  assert.equal(await page.$eval('html', (h) => h.lang), 'en');
  const noteId = await app.ouvrirNouvelleNote('Site visit');

  // Every toast shown, in order.
  await app.suivreToasts();

  const pasUneImage = path.join(dossier, 'notes.jpg');
  writeFileSync(pasUneImage, 'this is text, not a picture');
  const bonne = path.join(dossier, 'bonne.png');
  writeFileSync(bonne, await imageOctets(page, { largeur: 64, hauteur: 48, type: 'png' }));
  await app.choisirAuProchainDialogue([pasUneImage, bonne, path.join(dossier, 'gone.jpg')]);
  await page.click('.ajout-galerie');

  await app.attendre(() => (window.__toasts ?? []).length >= 2);
  const toasts = await app.toasts();
  assert.deepEqual(toasts, [texte('note.photoIllisible', {}, 'en'), `${texte('note.photoIllisible', {}, 'en')} ${texte('erreurs.introuvable', {}, 'en')}`]);
  const blocs = (await app.appeler('lire', { id: noteId })).blocs;
  assert.equal(blocs.length, 1, 'the readable picture is added');
  assert.equal(blocs[0].type, 'photo');

  // For the record: the screen as the user sees it.
  await app.attendre(() => document.querySelector('.toast'));
  await page.screenshot({ path: path.join(tmpdir(), 'fieldleaf-erreur-photo-en.png') });
});
