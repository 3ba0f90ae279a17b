// The export menu and printing on the real program: the three actions in the
// note menu and the list's export sheet, a Word document written where the
// save dialog says, the print layout of the selected cards under their group
// headings with the page put back exactly as it was, and export-pdf from the
// command line handed over to the running window. The system's print and
// save dialogs cannot be driven here: the page's calls to them are answered
// through the real bridge, and what the page holds while the print dialog
// would be open is recorded at that moment.

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { attendreFichier, demarrer, environnement, lancer } from './fieldleaf.mjs';
import { image } from './images.mjs';
import { texte } from './textes.mjs';

const ATTENTE = { timeout: 30_000 };
const CAPTURES = process.env.FIELDLEAF_CAPTURES ?? '/tmp/shots';
const ACTIONS = ['🖨️ ' + texte('menuNote.exportPdf'), '📝 ' + texte('menuNote.exportWord'), '📤 ' + texte('menuNote.envoyerBrivane')];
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

/**
 * Answers the page's next calls of these host commands with the given values
 * through the real bridge, and records what the page asked and, for
 * `imprimer`, what the page held at that moment.
 */
async function repondreAuxCommandes(reponses) {
  await page.evaluate(async (reponses) => {
    const hote = await window.hotePret;
    if (!hote.__appelerReel) hote.__appelerReel = hote.appeler.bind(hote);
    window.__e2eReponses = reponses;
    window.__e2eDemandes = [];
    hote.appeler = (numero, operation, args) => {
      const file = window.__e2eReponses[operation];
      if (!file?.length) return hote.__appelerReel(numero, operation, args);
      const demande = { operation, args: JSON.parse(args) };
      if (operation === 'imprimer') {
        const feuille = document.querySelector('body > .print-sheet');
        demande.etat = {
          titre: document.title,
          printing: document.body.classList.contains('printing'),
          enfants: Array.from(document.body.children, (e) => e.className),
          titres: Array.from(feuille?.querySelectorAll('h1, h2') ?? [], (h) => `${h.tagName}:${h.textContent}`),
          textes: Array.from(feuille?.querySelectorAll('.pr-full') ?? [], (e) => e.textContent),
          sections: feuille?.querySelectorAll('section.pr-group').length ?? 0,
          ecranImprime: getComputedStyle(document.getElementById('app')).display,
        };
      }
      window.__e2eDemandes.push(demande);
      return hote.__appelerReel(numero, 'lireMeta', JSON.stringify({ cle: 'e2e-inexistante', defaut: file.shift() }));
    };
  }, reponses);
}

const demandes = () => page.evaluate(() => window.__e2eDemandes ?? []);
const boutonsFeuille = () => page.$$eval('.sheet-backdrop button', (bs) => bs.map((b) => b.textContent));

async function cliquer(texte) {
  await page.waitForFunction((texte) => Array.from(document.querySelectorAll('button')).some((b) => b.textContent === texte), ATTENTE, texte);
  await page.evaluate((texte) => Array.from(document.querySelectorAll('button')).find((b) => b.textContent === texte).click(), texte);
}

/** What must not change by printing: the page's elements and title. */
const etatPage = () => page.evaluate(() => ({ titre: document.title, body: document.body.className, app: document.getElementById('app').innerHTML, enfants: document.body.children.length }));

test('the list\'s export sheet and the note menu offer the three actions in order', async () => {
  await page.waitForSelector(`.swipe[data-id="${noteId}"] .card`, ATTENTE);
  await page.hover(`.swipe[data-id="${noteId}"] .card`);
  await page.click(`.swipe[data-id="${noteId}"] .hover-actions [data-action="exporter"]`);
  await page.waitForSelector('.sheet-backdrop', ATTENTE);
  const liste = await boutonsFeuille();
  assert.deepEqual(liste.slice(0, 3), ACTIONS);
  await page.evaluate(() => document.querySelectorAll('.sheet-backdrop').forEach((f) => f.remove()));

  await app.ouvrirNote(noteId);
  await page.click('.menu-note');
  await page.waitForSelector('.sheet-backdrop', ATTENTE);
  const menu = await boutonsFeuille();
  assert.deepEqual(menu.filter((t) => ACTIONS.includes(t)), ACTIONS);
  mkdirSync(CAPTURES, { recursive: true });
  await page.screenshot({ path: path.join(CAPTURES, 'impression-menu.png') });
  assert.ok(menu.indexOf(ACTIONS[0]) < menu.indexOf(ACTIONS[2]));
  await page.evaluate(() => document.querySelectorAll('.sheet-backdrop').forEach((f) => f.remove()));
});

test('Word: the save dialog proposes the note\'s file name and the document lands at the chosen path', async () => {
  if (!(await page.$('.ecran-note'))) await app.ouvrirNote(noteId);
  await app.suivreToasts();
  const docx = path.join(dossier, 'visite.docx');
  await app.suivreDialogues();
  await page.click('.menu-note');
  await cliquer(ACTIONS[1]);
  await app.choisirDansDialogue(docx);
  await attendreFichier(docx);
  assert.deepEqual(await app.dialoguesDemandes(), [{ operation: 'dialogue_enregistrer', args: { nom: 'Visite _ lot 2.docx' } }]);
  execFileSync('unzip', ['-tq', docx]);

  // Cancelled: nothing written, nothing said.
  await app.suivreDialogues();
  await page.click('.menu-note');
  await cliquer(ACTIONS[1]);
  await app.choisirDansDialogue(null);
  assert.equal((await app.dialoguesDemandes()).length, 1);
  // A toast for the cancelled export would come with the dialog's answer.
  await app.auRepos();
  assert.deepEqual(await app.toasts(), []);
});

test('printing two selected cards lays out only them under their group headings, then puts the page back', async () => {
  if (!(await page.$('.ecran-note'))) await app.ouvrirNote(noteId);
  await app.suivreToasts();
  await page.click(`[data-id="${cartes.enduit}"] .select-dot`);
  await page.click(`[data-id="${cartes.tuiles}"] .select-dot`);
  await page.waitForSelector('.select-bar:not([hidden])', ATTENTE);
  const avant = await etatPage();

  await repondreAuxCommandes({ imprimer: [null] });
  await page.click('.menu-note');
  await cliquer(ACTIONS[0]);
  await app.attendre(() => (window.__e2eDemandes ?? []).some((d) => d.operation === 'imprimer'));
  await page.waitForFunction(() => !document.querySelector('.print-sheet'), ATTENTE);
  const [impression] = (await demandes()).filter((d) => d.operation === 'imprimer');
  assert.equal(impression.etat.titre, 'Visite : lot 2');
  assert.equal(impression.etat.printing, true);
  assert.deepEqual(impression.etat.titres, ['H1:Visite : lot 2', 'H2:Façade', 'H2:Toiture']);
  assert.deepEqual(impression.etat.textes, ['carte enduit', 'carte tuiles']);
  assert.equal(impression.etat.sections, 2);
  assert.equal(impression.etat.enfants.at(-1), 'print-sheet');

  // The screen is exactly as before: same elements, title, no class left, no toast.
  assert.deepEqual(await etatPage(), avant);
  assert.deepEqual(await app.toasts(), []);
});

test('a print dialog that fails shows its toast and still puts the page back', async () => {
  await app.suivreToasts();
  const avant = await etatPage();
  await page.evaluate(async () => {
    const hote = await window.hotePret;
    if (!hote.__appelerReel) hote.__appelerReel = hote.appeler.bind(hote);
    hote.appeler = (numero, operation, args) =>
      hote.__appelerReel(numero, operation === 'imprimer' ? 'operation-inconnue-e2e' : operation, args);
  });
  await page.click('.menu-note');
  await cliquer(ACTIONS[0]);
  await app.attendre((texte) => (window.__toasts ?? []).includes(texte), texte('menuNote.impressionImpossible'));
  await page.waitForFunction(() => !document.querySelector('.print-sheet'), ATTENTE);
  const apres = await etatPage();
  assert.equal(apres.titre, avant.titre);
  assert.equal(apres.body, avant.body);
  assert.equal(apres.app, avant.app);
  await page.evaluate(async () => {
    const hote = await window.hotePret;
    hote.appeler = hote.__appelerReel;
  });
});

/** A JPEG of one colour drawn in the page, as base64. */
const jpeg = (fond) => image(page, { largeur: 400, hauteur: 300, fond });

/** Prints from the note menu and answers what the print layout's pictures showed. */
async function imprimerEtLireImages() {
  await page.evaluate(async () => {
    const hote = await window.hotePret;
    if (!hote.__appelerReel) hote.__appelerReel = hote.appeler.bind(hote);
    window.__e2eImages = null;
    hote.appeler = (numero, operation, args) => {
      if (operation !== 'imprimer') return hote.__appelerReel(numero, operation, args);
      window.__e2eImages = Array.from(document.querySelectorAll('.print-sheet img'), (i) => ({
        hash: i.src.split('/').pop(),
        decodee: i.complete && i.naturalWidth > 0,
      }));
      return hote.__appelerReel(numero, 'lireMeta', JSON.stringify({ cle: 'e2e-inexistante', defaut: null }));
    };
  });
  await page.click('.menu-note');
  await cliquer(ACTIONS[0]);
  await app.attendre(() => window.__e2eImages !== null);
  await page.waitForFunction(() => !document.querySelector('.print-sheet'), ATTENTE);
  return page.evaluate(() => window.__e2eImages);
}

test('a drawn photo prints as the note screen shows it: drawn, or as taken once the viewer shows the original', async () => {
  const id = (await app.appeler('creer', { dossierId: null })).id;
  await app.appeler('titre', { noteId: id, texte: 'Fissure' });
  const p = await app.appeler('ajouterPhoto', { noteId: id, base64: await jpeg('#777777'), groupe: null });
  const prise = (await app.appeler('lire', { id })).blocs.find((b) => b.id === p).cle;
  await app.appeler('enregistrerDessin', { noteId: id, partId: p, base64: await jpeg('#aa2222'), traits: [{ c: '#e5383b', w: 9.6, p: [10, 10, 300, 200] }] });
  const dessinee = (await app.appeler('lire', { id })).blocs.find((b) => b.id === p).cle;
  assert.notEqual(dessinee, prise);
  await app.ouvrirNote(id);

  assert.deepEqual(await imprimerEtLireImages(), [{ hash: dessinee, decodee: true }]);

  await page.click(`[data-partie="${p}"] .vignette`);
  await page.waitForSelector('.lightbox-origine input', ATTENTE);
  await page.click('.lightbox-origine input');
  await page.waitForFunction((h) => document.querySelector('.lightbox-photo')?.src.endsWith(h), ATTENTE, prise);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.querySelector('.lightbox'), ATTENTE);

  assert.deepEqual(await imprimerEtLireImages(), [{ hash: prise, decodee: true }]);
  await page.evaluate(async () => {
    const hote = await window.hotePret;
    hote.appeler = hote.__appelerReel;
  });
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
