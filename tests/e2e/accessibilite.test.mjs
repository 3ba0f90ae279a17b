// Accessibility audit of the real program with axe-core 4: every screen and
// sheet, in the light and the dark theme, with no violation. Each audit
// prints its summary ("axe <screen> <theme>: N rules checked / violations: 0");
// a failure lists the rule, its impact and the nodes with axe's reason.
//
// axe is put into the page through the DevTools protocol (a script added to
// every new document, and evaluated once in the current one): the page's
// Content-Security-Policy governs neither, and the harness's watch of that
// policy stays on for the whole file. The themes are switched through the
// device preference the page follows under "auto".
// WebGL needs the software GL of the display (see maquette.test.mjs).

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { demarrer } from './fieldleaf.mjs';
import { pdfSimple } from './documents.mjs';
import { image } from './images.mjs';
import { texte } from './textes.mjs';

const ici = path.dirname(fileURLToPath(import.meta.url));
const SOURCE_AXE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const GENERATEUR = path.resolve(ici, '../../scripts/maquette_ifc.py');
const ATTENTE = { timeout: 60_000 };
const THEMES = [
  ['clair', 'light'],
  ['sombre', 'dark'],
];

let app;
let page;
let dossierFichiers;
const ids = {};

before(async () => {
  app = await demarrer({ env: { QTWEBENGINE_CHROMIUM_FLAGS: '--use-gl=swiftshader --ignore-gpu-blocklist' } });
  await app.choisirLangue('fr');
  page = app.page;
  await page.setViewport({ width: 1100, height: 800 });
  const session = await page.createCDPSession();
  await session.send('Page.enable');
  await session.send('Page.addScriptToEvaluateOnNewDocument', { source: SOURCE_AXE });
  await session.send('Runtime.evaluate', { expression: SOURCE_AXE });
  await page.waitForSelector('.ecran.liste', ATTENTE);
  dossierFichiers = await mkdtemp(path.join(tmpdir(), 'fieldleaf-axe-'));
});

after(async () => {
  await app?.arreter();
  if (dossierFichiers) await rm(dossierFichiers, { recursive: true, force: true });
});

/** Runs axe on the page as it is; answers the number of rules that applied and the violations. */
async function lancerAxe() {
  return page.evaluate(async () => {
    const r = await window.axe.run(document, { resultTypes: ['violations'] });
    return {
      regles: r.passes.length + r.violations.length + r.incomplete.length,
      violations: r.violations.map((v) => ({
        regle: v.id,
        impact: v.impact,
        noeuds: v.nodes.map((n) => `${n.target.join(' ')}: ${n.failureSummary.replace(/\s+/g, ' ')}`),
      })),
    };
  });
}

/** Audits the screen as it is in both themes; fails with every violation found, per theme. */
async function auditer(ecran) {
  const fautes = [];
  for (const [theme, preference] of THEMES) {
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: preference }]);
    await page.waitForFunction((t) => document.documentElement.dataset.theme === t, ATTENTE, theme);
    await app.auRepos();
    // A sheet still fading in would show its colours half-way.
    await page.waitForFunction(
      () => document.getAnimations().every((a) => a.playState !== 'running' || a.effect?.getTiming().iterations === Infinity),
      ATTENTE,
    );
    const { regles, violations } = await lancerAxe();
    console.log(`axe ${ecran} ${theme}: ${regles} rules checked / violations: ${violations.length}`);
    for (const v of violations) fautes.push(`[${theme}] ${v.regle} (${v.impact})\n    ${v.noeuds.join('\n    ')}`);
  }
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);
  assert.deepEqual(fautes, [], `${ecran}:\n${fautes.join('\n')}`);
}

/** Clicks the button of the open sheet whose text starts with `debut`. */
async function choisirDansFeuille(debut) {
  await page.waitForSelector('.sheet .btn', ATTENTE);
  await page.evaluate((d) => [...document.querySelectorAll('.sheet .btn')].find((b) => b.textContent.startsWith(d)).click(), debut);
}

/** Waits for a sheet holding `contenu` (a text, or a selector when it starts with a dot). */
async function feuilleAvec(contenu) {
  await page.waitForFunction(
    (c) => [...document.querySelectorAll('.sheet')].some((f) => (c.startsWith('.') ? f.matches(c) || f.querySelector(c) : f.textContent.includes(c))),
    ATTENTE,
    contenu,
  );
}

async function fermerFeuilles() {
  while (await page.$('.sheet-backdrop')) {
    await page.keyboard.press('Escape');
    await app.auRepos();
  }
}

async function largeur(px) {
  await page.setViewport({ width: px, height: 800 });
  await page.waitForFunction((bureau) => !!document.querySelector('.bureau') === bureau, ATTENTE, px >= 900);
}

describe('accessibility audit, light and dark', () => {
  test('the empty list, narrow and desktop', async () => {
    await largeur(1100);
    await auditer('empty list (desktop)');
    await largeur(800);
    await auditer('empty list (narrow)');
    await largeur(1100);
  });

  test('the list with notes in folders, and its sheets', async () => {
    const dossier = await app.appeler('creerDossier', { nom: 'Chantier B' });
    const note = await app.appeler('creer', { dossierId: dossier });
    await app.appeler('titre', { noteId: note.id, texte: 'Relevé du local technique' });
    const carte = await app.appeler('ajouterTexte', { noteId: note.id, groupe: null });
    await app.appeler('texte', { noteId: note.id, carteId: carte, texte: '⬜ Tableau électrique\n✅ Prises du couloir' });
    const autre = await app.appeler('creer', { dossierId: null });
    await app.appeler('titre', { noteId: autre.id, texte: 'Visite de chantier' });
    await app.appeler('statut', { id: autre.id, valeur: 'traite' });
    const jetee = await app.appeler('creer', { dossierId: null });
    await app.appeler('titre', { noteId: jetee.id, texte: 'Brouillon' });
    await app.appeler('supprimer', { id: jetee.id });
    Object.assign(ids, { note: note.id, dossier });
    await page.reload();
    await page.waitForSelector(`.swipe[data-id="${note.id}"] .card`, ATTENTE);
    await auditer('list (desktop)');
    // The tab of every note (with its "traitée" tags), a search typed, a row's hover actions.
    await page.click('.vues [data-onglet="tous"]');
    await page.type('.recherche', 'chantier');
    await page.waitForFunction(() => [...document.querySelectorAll('.swipe .card-text')].map((t) => t.textContent).join() === 'Visite de chantier', ATTENTE);
    await page.hover('.swipe .card');
    await page.waitForSelector('.swipe .hover-actions .statut', { ...ATTENTE, visible: true });
    await auditer('list searched, every note, row under the pointer');
    await page.$eval('.recherche', (r) => {
      r.value = '';
      r.dispatchEvent(new Event('input'));
    });
    await page.waitForSelector(`.swipe[data-id="${note.id}"] .card`, ATTENTE);
    await page.click('.vues [data-onglet="a_traiter"]');
    await page.waitForSelector('.vues [data-onglet="a_traiter"][aria-selected="true"]', ATTENTE);

    await page.click('.menu-btn');
    await page.waitForSelector('.sheet .btn', ATTENTE);
    await auditer('list menu');
    await choisirDansFeuille('🏷️');
    await feuilleAvec('.noms-lignes');
    await auditer('group names');
    await fermerFeuilles();

    const rangee = `.swipe[data-id="${note.id}"] .card`;
    await page.click(rangee, { button: 'right' });
    await page.waitForSelector('.sheet .btn', ATTENTE);
    await auditer('row actions');
    await choisirDansFeuille('📁');
    await feuilleAvec('📁 Chantier B');
    await auditer('move to folder');
    await fermerFeuilles();
    await page.click(rangee, { button: 'right' });
    await choisirDansFeuille('📤');
    await feuilleAvec('📄');
    await auditer('export');
    await fermerFeuilles();
    await page.click(rangee, { button: 'right' });
    await choisirDansFeuille('🗑');
    await page.waitForSelector('.sheet .btn.danger', ATTENTE);
    await auditer('confirmation');
    await fermerFeuilles();

    await page.click('.dossier-ligne.corbeille .filtre');
    await feuilleAvec('Brouillon');
    await auditer('trash');
    await fermerFeuilles();

    await largeur(800);
    await page.waitForSelector(rangee, ATTENTE);
    await auditer('list (narrow)');
    await page.click('.filtre-btn');
    await feuilleAvec('Chantier B');
    await auditer('filter');
    await fermerFeuilles();
    await largeur(1100);
  });

  test('the settings', async () => {
    await page.click('.menu-btn');
    await choisirDansFeuille('⚙️');
    await page.waitForSelector('.ecran-reglages select.theme', ATTENTE);
    await auditer('settings');
    await page.evaluate(() => [...document.querySelectorAll('button')].find((b) => b.textContent.trim().startsWith('‹'))?.click());
    await page.waitForSelector('.ecran.liste', ATTENTE);
  });

  test('the note screen with text, photo, PDF and model cards and a group, its selection bar, menu and sheets', async () => {
    // A new note: its heading is the empty title field with its placeholder.
    await page.click('.fab');
    await page.waitForSelector('.ecran-note .page-title', ATTENTE);
    await auditer('new note');
    await app.retourListe();

    const noteId = ids.note;
    const base64 = await image(page, { largeur: 640, hauteur: 480, fond: '#7b8f6a', qualite: 0.9 });
    ids.photo = await app.appeler('ajouterPhoto', { noteId, base64, groupe: null });
    const pdf = path.join(dossierFichiers, 'RDC.pdf');
    await writeFile(pdf, pdfSimple());
    await app.appeler('ajouterPdf', { noteId, chemin: pdf, nom: 'RDC.pdf', groupe: null });
    const ifc = execFileSync('python3', [GENERATEUR, 'maison'], { maxBuffer: 1 << 28 });
    await app.appeler('ajouterMaquette', { noteId, base64: gzipSync(ifc).toString('base64'), nom: 'maison.ifc', taille: ifc.length, groupe: null });
    await app.ouvrirNote(noteId);
    await page.waitForSelector('.maquette-file', ATTENTE);
    await auditer('note');

    // A word selected in the text card brings the formatting bar.
    await page.evaluate(() => {
      const mot = document.createTreeWalker(document.querySelector('.ecran-note .rich'), NodeFilter.SHOW_TEXT).nextNode();
      const plage = document.createRange();
      plage.setStart(mot, 2);
      plage.setEnd(mot, 9);
      getSelection().removeAllRanges();
      getSelection().addRange(plage);
    });
    await page.waitForSelector('.format-bar:not([hidden])', ATTENTE);
    await auditer('note with formatting bar');
    await page.evaluate(() => {
      getSelection().removeAllRanges();
      document.activeElement?.blur();
    });
    await page.waitForSelector('.format-bar[hidden]', ATTENTE);

    const carte = await page.$eval('.ecran-note [data-id] .select-dot', (d) => d.closest('[data-id]').dataset.id);
    await page.click(`[data-id="${carte}"] .select-dot`);
    await page.waitForSelector('.select-bar:not([hidden])', ATTENTE);
    await auditer('note with selection bar');
    await page.click('.select-bar .sel-grouper');
    await page.waitForSelector('.sheet .group-input', ATTENTE);
    await auditer('group sheet');
    await page.click('.sheet .group-input', { clickCount: 3 });
    await page.keyboard.type('Tableau');
    await page.click('.sheet .creer-groupe');
    await page.waitForSelector('.ecran-note .group', ATTENTE);
    await page.waitForSelector('.select-bar[hidden]', ATTENTE);
    await auditer('note with a group');

    await page.click('.menu-note');
    await page.waitForSelector('.sheet .btn', ATTENTE);
    await auditer('note menu');
    await choisirDansFeuille('🕓 ' + texte('versions.menu'));
    await feuilleAvec('.versions-note');
    await auditer('versions');
    await fermerFeuilles();
  });

  test('the photo viewer and the drawing tool', async () => {
    await page.click(`[data-id="${ids.photo}"] img.vignette`);
    await page.waitForSelector('.lightbox', ATTENTE);
    await auditer('photo viewer');
    await page.click('.lightbox button[aria-label="Dessiner"]');
    await page.waitForSelector('.draw .draw-canvas', ATTENTE);
    await auditer('drawing tool');
    while (await page.$('.draw, .lightbox')) await page.keyboard.press('Escape');
  });

  test('the 3D viewer with its wire panel', async () => {
    await page.evaluate(() => document.querySelector('.maquette-file').click());
    await page.waitForSelector('.maquette[data-etat="prete"]', ATTENTE);
    await auditer('3D viewer');
    await page.click('.maquette-bouton.maquette-fils');
    await page.waitForSelector('.maquette-fil.choisi', ATTENTE);
    await auditer('3D viewer with wire panel');
    await page.click('.maquette-fermer');
    await page.waitForFunction(() => !document.querySelector('.maquette'), ATTENTE);
  });
});
