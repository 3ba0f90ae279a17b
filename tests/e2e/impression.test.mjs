// The export menu and PDFs on the real program: the three actions in the note
// menu and the list's export sheet, a Word document and a PDF written where
// the real save dialog says, the PDF of the selected cards under their group
// headings with the screen untouched, pictures embedded as stored, checklist
// marks, attachment icons and the pictographs typed into a note drawn
// (rendered, not only read), and export-pdf from the command line handed over
// to the running window giving the same PDF.

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { pdfSimple } from './documents.mjs';
import { attendreFichier, demarrer, environnement, lancer } from './fieldleaf.mjs';
import { image } from './images.mjs';
import { encreDesMots, imagesPdf, policesPdf, textePdf } from './lecture-pdf.mjs';
import { texte } from './textes.mjs';

const ATTENTE = { timeout: 30_000 };
const CAPTURES = process.env.FIELDLEAF_CAPTURES ?? '/tmp/shots';
const ACTIONS = ['📄 ' + texte('menuNote.exportPdf'), '🖨️ ' + texte('menuNote.imprimer'), '📝 ' + texte('menuNote.exportWord'), '📤 ' + texte('menuNote.envoyerBrivane')];
const [PDF, PAPIER, WORD, ENVOYER] = ACTIONS;
let app;
let page;
let dossier;
let noteId;
const cartes = {};

before(async () => {
  app = await demarrer();
  await app.choisirLangue('fr');
  page = app.page;
  dossier = mkdtempSync(path.join(tmpdir(), 'fieldleaf-impression-'));
  // Two groups of text cards and a free one, made through the bridge.
  const note = await app.appeler('creer', { dossierId: null });
  noteId = note.id;
  await app.appeler('titre', { noteId, texte: 'Visite : lot 2' });
  for (const nom of ['mur', 'enduit', 'tuiles', 'fin']) {
    cartes[nom] = await app.appeler('ajouterTexte', { noteId, groupe: null });
    await app.appeler('texte', { noteId, carteId: cartes[nom], texte: `carte ${nom}` });
  }
  await app.appeler('grouper', { noteId, ids: [cartes.mur, cartes.enduit], options: { titre: 'Façade' } });
  await app.appeler('grouper', { noteId, ids: [cartes.tuiles], options: { titre: 'Toiture' } });
});

after(async () => {
  await app?.arreter();
  if (dossier) rmSync(dossier, { recursive: true, force: true });
});

const boutonsFeuille = () => page.$$eval('.sheet-backdrop button', (bs) => bs.map((b) => b.textContent));

async function cliquer(texte) {
  await page.waitForFunction((texte) => Array.from(document.querySelectorAll('button')).some((b) => b.textContent === texte), ATTENTE, texte);
  await page.evaluate((texte) => Array.from(document.querySelectorAll('button')).find((b) => b.textContent === texte).click(), texte);
}

/** Lines of a PDF's text, trimmed, without the empty ones. */
const lignesPdf = (pdf) => textePdf(pdf).split('\n').map((l) => l.trim()).filter(Boolean);

/** Exports the open note's PDF from its menu to `pdf` through the real save dialog; answers the dialogs asked. */
async function exporterPdf(pdf) {
  await app.suivreDialogues();
  await page.click('.menu-note');
  await cliquer(PDF);
  await app.choisirDansDialogue(pdf);
  await attendreFichier(pdf);
  return app.dialoguesDemandes();
}

/** What must not change by exporting: the page's elements and title. */
const etatPage = () => page.evaluate(() => ({ titre: document.title, body: document.body.className, app: document.getElementById('app').innerHTML, enfants: document.body.children.length }));

test('the list\'s export sheet and the note menu offer the four actions in order', async () => {
  await page.waitForSelector(`.swipe[data-id="${noteId}"] .card`, ATTENTE);
  await page.hover(`.swipe[data-id="${noteId}"] .card`);
  await page.click(`.swipe[data-id="${noteId}"] .hover-actions [data-action="exporter"]`);
  await page.waitForSelector('.sheet-backdrop', ATTENTE);
  const liste = await boutonsFeuille();
  assert.deepEqual(liste.slice(0, 4), ACTIONS);
  await page.evaluate(() => document.querySelectorAll('.sheet-backdrop').forEach((f) => f.remove()));

  await app.ouvrirNote(noteId);
  await page.click('.menu-note');
  await page.waitForSelector('.sheet-backdrop', ATTENTE);
  const menu = await boutonsFeuille();
  assert.deepEqual(menu.filter((t) => ACTIONS.includes(t)), ACTIONS);
  mkdirSync(CAPTURES, { recursive: true });
  await page.screenshot({ path: path.join(CAPTURES, 'impression-menu.png') });
  assert.ok(menu.indexOf(PDF) < menu.indexOf(ENVOYER));
  await page.evaluate(() => document.querySelectorAll('.sheet-backdrop').forEach((f) => f.remove()));
});

test('Word: the save dialog proposes the note\'s file name and the document lands at the chosen path', async () => {
  if (!(await page.$('.ecran-note'))) await app.ouvrirNote(noteId);
  await app.suivreToasts();
  const docx = path.join(dossier, 'visite.docx');
  await app.suivreDialogues();
  await page.click('.menu-note');
  await cliquer(WORD);
  await app.choisirDansDialogue(docx);
  await attendreFichier(docx);
  assert.deepEqual(await app.dialoguesDemandes(), [{ operation: 'dialogue_enregistrer', args: { nom: 'Visite _ lot 2.docx' } }]);
  execFileSync('unzip', ['-tq', docx]);

  // Cancelled: nothing written, nothing said.
  await app.suivreDialogues();
  await page.click('.menu-note');
  await cliquer(WORD);
  await app.choisirDansDialogue(null);
  assert.equal((await app.dialoguesDemandes()).length, 1);
  // A toast for the cancelled export would come with the dialog's answer.
  await app.auRepos();
  assert.deepEqual(await app.toasts(), []);
});

test('Export PDF of two selected cards: the dialog names the file, the PDF holds only them under their group headings, the screen is untouched', async () => {
  if (!(await page.$('.ecran-note'))) await app.ouvrirNote(noteId);
  await app.suivreToasts();
  await page.click(`[data-id="${cartes.enduit}"] .select-dot`);
  await page.click(`[data-id="${cartes.tuiles}"] .select-dot`);
  await page.waitForSelector('.select-bar:not([hidden])', ATTENTE);
  const avant = await etatPage();

  const pdf = path.join(dossier, 'selection.pdf');
  assert.deepEqual(await exporterPdf(pdf), [{ operation: 'dialogue_enregistrer', args: { nom: 'Visite _ lot 2.pdf' } }]);
  const lignes = lignesPdf(pdf);
  assert.equal(lignes[0], 'Visite : lot 2');
  assert.deepEqual(lignes.slice(2), ['Façade', 'carte enduit', 'Toiture', 'carte tuiles']);
  assert.match(execFileSync('pdfinfo', [pdf], { encoding: 'utf8' }), /Page size:\s+59[45]\.\d+ x 841\.\d+ pts \(A4\)/);

  // Printed off-screen: same elements, title, no class left, no toast.
  assert.deepEqual(await etatPage(), avant);
  assert.deepEqual(await app.toasts(), []);

  // Cancelled: nothing written, nothing said.
  const annule = path.join(dossier, 'annule.pdf');
  await app.suivreDialogues();
  await page.click('.menu-note');
  await cliquer(PDF);
  await app.choisirDansDialogue(null);
  await app.auRepos();
  assert.equal(existsSync(annule), false);
  assert.deepEqual(await app.toasts(), []);
});

test('Imprimer opens the system print dialog over the layout alone; cancelled, the screen is as it was', async () => {
  if (!(await page.$('.ecran-note'))) await app.ouvrirNote(noteId);
  await app.suivreToasts();
  const avant = await etatPage();
  await page.click('.menu-note');
  await cliquer(PAPIER);
  const titre = await app.fermerDialogueImpression(async () => {
    // While the dialog is open: only the layout, under the note's title.
    const pendant = await page.evaluate(() => ({
      titre: document.title,
      printing: document.body.classList.contains('printing'),
      feuille: document.querySelector('body > .print-sheet h1')?.textContent ?? null,
    }));
    assert.deepEqual(pendant, { titre: 'Visite : lot 2', printing: true, feuille: 'Visite : lot 2' });
  });
  assert.match(titre, /^(Print|Imprimer|Imprimir|Drucken)$/);
  await page.waitForFunction(() => !document.body.classList.contains('printing'), ATTENTE);
  assert.deepEqual(await etatPage(), avant);
  await app.auRepos();
  assert.deepEqual(await app.toasts(), []);
});

test('a PDF that cannot be printed shows its toast and leaves the screen as it was', async () => {
  await app.suivreToasts();
  const avant = await etatPage();
  await page.evaluate(async () => {
    const hote = await window.hotePret;
    if (!hote.__appelerReel) hote.__appelerReel = hote.appeler.bind(hote);
    hote.appeler = (numero, operation, args) =>
      hote.__appelerReel(numero, operation === 'imprimer_pdf' ? 'operation-inconnue-e2e' : operation, args);
  });
  await page.click('.menu-note');
  await cliquer(PDF);
  await app.choisirDansDialogue(path.join(dossier, 'echec.pdf'));
  await app.attendre((texte) => (window.__toasts ?? []).includes(texte), texte('menuNote.pdfImpossible'));
  const apres = await etatPage();
  assert.equal(apres.titre, avant.titre);
  assert.equal(apres.body, avant.body);
  assert.equal(apres.app, avant.app);
  assert.equal(existsSync(path.join(dossier, 'echec.pdf')), false);
  await page.evaluate(async () => {
    const hote = await window.hotePret;
    hote.appeler = hote.__appelerReel;
  });
});

/** A JPEG of one colour drawn in the page, as base64. */
const jpeg = (fond) => image(page, { largeur: 400, hauteur: 300, fond });

/** Exports the open note's PDF from its menu; answers the SHA-256 of each picture it embeds (a stored file's hash when embedded as stored). */
async function exporterEtLireImages(nom) {
  const pdf = path.join(dossier, nom);
  await exporterPdf(pdf);
  return imagesPdf(pdf);
}

test('a drawn photo goes into the PDF as the note screen shows it, its stored bytes unchanged: drawn, or as taken once the viewer shows the original', async () => {
  const id = (await app.appeler('creer', { dossierId: null })).id;
  await app.appeler('titre', { noteId: id, texte: 'Fissure' });
  const p = await app.appeler('ajouterPhoto', { noteId: id, base64: await jpeg('#777777'), groupe: null });
  const prise = (await app.appeler('lire', { id })).blocs.find((b) => b.id === p).cle;
  await app.appeler('enregistrerDessin', { noteId: id, partId: p, base64: await jpeg('#aa2222'), traits: [{ c: '#e5383b', w: 9.6, p: [10, 10, 300, 200] }] });
  const dessinee = (await app.appeler('lire', { id })).blocs.find((b) => b.id === p).cle;
  assert.notEqual(dessinee, prise);
  await app.ouvrirNote(id);

  assert.deepEqual(await exporterEtLireImages('fissure-dessinee.pdf'), [dessinee]);

  await page.click(`[data-partie="${p}"] .vignette`);
  await page.waitForSelector('.lightbox-origine input', ATTENTE);
  await page.click('.lightbox-origine input');
  await page.waitForFunction((h) => document.querySelector('.lightbox-photo')?.src.endsWith(h), ATTENTE, prise);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.querySelector('.lightbox'), ATTENTE);

  assert.deepEqual(await exporterEtLireImages('fissure-prise.pdf'), [prise]);
  await app.ouvrirNote(noteId);
});

test('export-pdf from the command line is printed by the running window', async () => {
  const pdf = path.join(dossier, 'visite.pdf');
  const { code, sortie } = await lancer(['--data', app.donnees, 'export-pdf', noteId, pdf], { env: environnement({ LANG: 'C' }) });
  assert.equal(code, 0, sortie);
  const texte = execFileSync('pdftotext', [pdf, '-'], { encoding: 'utf8' });
  const lignes = texte.split('\n').map((l) => l.trim()).filter(Boolean);
  assert.equal(lignes[0], 'Visite : lot 2');
  const ordre = ['Façade', 'carte mur', 'carte enduit', 'Toiture', 'carte tuiles', 'carte fin'].map((l) => lignes.indexOf(l));
  assert.ok(ordre.every((i, k) => i > 1 && (k === 0 || i > ordre[k - 1])), lignes.join(' | '));
  assert.match(execFileSync('pdfinfo', [pdf], { encoding: 'utf8' }), /Pages:\s+1\n/);
});

test('checklist marks and attachment icons are drawn in the menu\'s PDF and in export-pdf\'s, ticked unlike unticked, the text kept', async () => {
  const id = (await app.appeler('creer', { dossierId: null })).id;
  await app.appeler('titre', { noteId: id, texte: 'Liste' });
  const carte = await app.appeler('ajouterTexte', { noteId: id, groupe: null });
  await app.appeler('texte', { noteId: id, carteId: carte, texte: '⬜ poser l\'enduit\n✅ commander les tuiles' });
  // Pictographs the user types, in a group heading and a text, print too.
  const toit = await app.appeler('ajouterTexte', { noteId: id, groupe: null });
  await app.appeler('texte', { noteId: id, carteId: toit, texte: 'tuiles 🔧 posées' });
  await app.appeler('grouper', { noteId: id, ids: [toit], options: { titre: 'Toiture 🏠' } });
  const devis = path.join(dossier, 'devis.pdf');
  writeFileSync(devis, pdfSimple());
  await app.appeler('ajouterPdf', { noteId: id, chemin: devis, nom: 'devis.pdf', groupe: null });
  const ifc = gzipSync(Buffer.from('ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\nENDSEC;\nEND-ISO-10303-21;\n'));
  await app.appeler('ajouterMaquette', { noteId: id, base64: ifc.toString('base64'), nom: 'maison.ifc', taille: ifc.length, groupe: null });
  await app.ouvrirNote(id);

  const menu = path.join(dossier, 'liste-menu.pdf');
  await exporterPdf(menu);
  const ligne = path.join(dossier, 'liste-ligne.pdf');
  const { code, sortie } = await lancer(['--data', app.donnees, 'export-pdf', id, ligne], { env: environnement({ LANG: 'C' }) });
  assert.equal(code, 0, sortie);

  for (const pdf of [menu, ligne]) {
    const lignes = lignesPdf(pdf);
    for (const attendue of ['⬜ poser l\'enduit', '✅ commander les tuiles', '📄 Document joint : devis.pdf', '🏗 Maquette jointe : maison.ifc', 'Toiture 🏠', 'tuiles 🔧 posées'])
      assert.ok(lignes.includes(attendue), `${pdf}: ${lignes.join(' | ')}`);
    const polices = policesPdf(pdf);
    assert.ok(polices.length > 0 && polices.every((p) => p.integree), JSON.stringify(polices));
    // A mark the fonts cannot draw leaves its box white; the ticked box is filled.
    const encre = encreDesMots(pdf, ['⬜', '✅', '📄', '🏗', '🏠', '🔧']);
    for (const [mot, sombres] of Object.entries(encre)) assert.ok(sombres > 20, `${pdf}: ${mot} drew ${sombres} dark pixels`);
    assert.ok(encre['✅'] > 3 * encre['⬜'], `${pdf}: ${JSON.stringify(encre)}`);
  }
  // One way of printing: the same text, the same fonts.
  assert.equal(textePdf(menu), textePdf(ligne));
  assert.deepEqual(policesPdf(menu), policesPdf(ligne));
  await app.ouvrirNote(noteId);
});
