// The 3D viewer on the real program: models put into a note through the
// bridge, opened from their tile, and driven with the mouse: storey filter,
// picking and its information panel, the elements list, the photo of the
// view, closing, and a file that is no model. The test display has no GPU:
// "--disable-gpu" (the other tests' setting) leaves no WebGL at all, while
// "--use-gl=swiftshader --ignore-gpu-blocklist" gives WebGL 2 on the
// display's software GL (llvmpipe).

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { attendreFichier, demarrer } from './fieldleaf.mjs';
import { texte } from './textes.mjs';

const ici = path.dirname(fileURLToPath(import.meta.url));
const GENERATEUR = path.resolve(ici, '../../scripts/maquette_ifc.py');
const CAPTURE = process.env.FIELDLEAF_CAPTURES ?? '/tmp/shots';
const ATTENTE = { timeout: 60_000 };
const DRAPEAUX_WEBGL = '--use-gl=swiftshader --ignore-gpu-blocklist';
let app;
let page;

const modele = (...args) => execFileSync('python3', [GENERATEUR, ...args], { maxBuffer: 1 << 28, stdio: ['ignore', 'pipe', 'ignore'] });

before(async () => {
  app = await demarrer({ env: { QTWEBENGINE_CHROMIUM_FLAGS: DRAPEAUX_WEBGL } });
  await app.choisirLangue('fr');
  page = app.page;
  await page.setViewport({ width: 1200, height: 800 });
});

after(async () => {
  await app?.arreter();
});

/** A note holding the given models (IFC text or other bytes); answers its id. */
async function noteAvec(titre, fichiers) {
  // A failed case may have left its viewer open.
  if (await page.$('.maquette')) await fermer();
  if (await page.$('.ecran-note')) await app.retourListe();
  const noteId = await app.ouvrirNouvelleNote(titre);
  for (const [nom, octets] of fichiers) {
    await app.appeler('ajouterMaquette', { noteId, base64: gzipSync(octets).toString('base64'), nom, taille: octets.length, groupe: null });
  }
  await app.ouvrirNote(noteId);
  return noteId;
}

/** Opens the n-th model tile and waits until the viewer is ready or failed. */
async function ouvrir(n = 0) {
  await page.evaluate((n) => document.querySelectorAll('.maquette-file')[n].click(), n);
  await page.waitForSelector('.maquette:not([data-etat="chargement"])', ATTENTE);
  return page.$eval('.maquette', (e) => e.dataset.etat);
}

async function fermer() {
  await page.click('.maquette-fermer');
  await page.waitForFunction(() => !document.querySelector('.maquette'), ATTENTE);
}

/** Centre of the stage in page coordinates. */
async function centre() {
  return page.$eval('.maquette-stage', (s) => {
    const r = s.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
}

/**
 * Presses at (x, y), moves by (dx, dy), releases after `duree` ms (how long
 * the press lasts is what a long-press case tests). A move turns the camera,
 * and frames are slow on the software rasteriser: small moves go in one step
 * so that the press stays short. The release picks at once; the panel's
 * property sets come later (see proprietesLues).
 */
async function appui({ x, y }, dx = 0, dy = 0, duree = 0) {
  await page.mouse.move(x, y);
  await page.mouse.down();
  if (dx || dy) await page.mouse.move(x + dx, y + dy, { steps: Math.abs(dx) + Math.abs(dy) > 10 ? 5 : 1 });
  if (duree) await new Promise((r) => setTimeout(r, duree));
  await page.mouse.up();
  await app.auRepos();
}

/** Waits until the information panel shows the property sets of its element. */
const proprietesLues = () => page.waitForSelector('.maquette-info:not([hidden]) .maquette-pset', ATTENTE);

const infoOuverte = () => page.$eval('.maquette-info', (e) => !e.hidden);
const categorieInfo = () => page.$eval('.maquette-info-tete strong', (e) => e.textContent);

test('WebGL runs in the web view under the test display', async () => {
  const contexte = await page.evaluate(() => {
    const c = document.createElement('canvas');
    const gl = c.getContext('webgl2') ?? c.getContext('webgl');
    return gl ? gl.getParameter(gl.VERSION) : null;
  });
  assert.ok(contexte, 'no WebGL context');
});

test('storeys are offered lowest first, only when there is more than one', async () => {
  await noteAvec('Étages', [
    ['maison.ifc', modele('maison')],
    ['plain-pied.ifc', modele('maison', '--un-etage')],
  ]);
  assert.equal(await ouvrir(0), 'prete');
  const options = await page.$$eval('.maquette-etage option', (o) => o.map((x) => x.textContent));
  assert.deepEqual(options, [texte('maquette.tousEtages'), 'Rez-de-chaussée', 'Étage', 'Combles']);
  assert.equal(await page.$eval('.maquette-etage', (s) => s.hidden), false);
  // Choosing a storey shows only its meshes and frames them.
  await page.select('.maquette-etage', await page.$eval('.maquette-etage option:nth-child(3)', (o) => o.value));
  await fermer();

  assert.equal(await ouvrir(1), 'prete');
  assert.equal(await page.$eval('.maquette-etage', (s) => s.hidden), true);
  await fermer();
});

test('a click picks an element and shows its information; a drag or a long press picks nothing', async () => {
  await noteAvec('Choix', [['maison.ifc', modele('maison')]]);
  assert.equal(await ouvrir(), 'prete');
  const c = await centre();

  await appui(c, 30, 20);
  assert.equal(await infoOuverte(), false, 'a drag picked');
  await appui(c, 0, 0, 700);
  assert.equal(await infoOuverte(), false, 'a long press picked');

  // (The 8 px / 600 ms rule itself is checked apart from the renderer: a
  // press moved here turns the camera, too slowly drawn on this display.)
  await appui(c);
  assert.equal(await infoOuverte(), true, 'the click picked nothing at the centre');
  const lignes = await page.$$eval('.maquette-info tr', (rs) => rs.map((r) => [...r.children].map((x) => x.textContent)));
  const attributs = Object.fromEntries(lignes);
  assert.ok(attributs[texte('maquette.nom')], 'no name row');
  assert.ok(['Rez-de-chaussée', 'Étage', 'Combles'].includes(attributs[texte('maquette.etage')]), `storey row: ${attributs[texte('maquette.etage')]}`);
  assert.doesNotMatch(JSON.stringify(lignes), /\\X2\\/);

  // Pick until a wall is under the pointer, to see its property sets (its type's included).
  for (const [dx, dy] of [
    [0, 0],
    [-150, 0],
    [150, 0],
    [0, 100],
    [0, -100],
    [-250, 60],
    [250, 60],
  ]) {
    if ((await categorieInfo()) === texte('maquette.types.mur')) break;
    await appui({ x: c.x + dx, y: c.y + dy });
  }
  assert.equal(await categorieInfo(), texte('maquette.types.mur'));
  await proprietesLues();
  const sections = await page.$$eval('.maquette-pset summary', (s) => s.map((x) => x.textContent));
  // Its own sets, its quantities and its type's, whether the type holds its set or a relation gives it.
  for (const attendu of ['Pset_WallCommon', 'BaseQuantities', 'Pset_Fabricant']) assert.ok(sections.includes(attendu), `sets: ${sections}`);
  const panneau = await page.$eval('.maquette-info', (e) => e.textContent);
  assert.match(panneau, /Mur extérieur 20 cm/);
  assert.match(panneau, /Épaisseur0,2 m/);
  assert.match(panneau, /Height2,5 m/);
  assert.match(panneau, /Parpaings du Sud|Briqueterie du Nord/);
  assert.match(panneau, new RegExp(texte('maquette.oui')));
  mkdirSync(CAPTURE, { recursive: true });
  await page.screenshot({ path: path.join(CAPTURE, 'maquette-info.png') });

  await page.click('.maquette-info-tete .maquette-x');
  assert.equal(await infoOuverte(), false);
  await fermer();
});

test('the elements list hides a category: its elements can no longer be picked', async () => {
  await noteAvec('Liste', [['maison.ifc', modele('maison')]]);
  assert.equal(await ouvrir(), 'prete');
  const c = await centre();
  await appui(c);
  assert.equal(await infoOuverte(), true);
  const categorie = await categorieInfo();

  await page.click('.maquette-elements');
  assert.equal(await infoOuverte(), false, 'the list hides the information panel');
  const groupes = await page.$$eval('.maquette-groupe summary', (s) => s.map((x) => x.textContent.trim()));
  assert.ok(groupes.some((g) => g.startsWith(texte('maquette.types.mur') + ' (9)')), `groups: ${groupes}`);
  const triees = [...groupes].sort((a, b) => a.localeCompare(b, 'fr'));
  assert.deepEqual(groupes, triees);
  const index = groupes.findIndex((g) => g.startsWith(categorie + ' ('));
  assert.ok(index >= 0, `${categorie} not in ${groupes}`);
  await page.evaluate((i) => document.querySelectorAll('.maquette-groupe summary input')[i].click(), index);
  assert.equal(
    await page.evaluate((i) => [...document.querySelectorAll('.maquette-groupe')[i].querySelectorAll('li input')].every((x) => !x.checked), index),
    true,
  );
  await page.click('.maquette-elements');
  await appui(c);
  assert.ok(!(await infoOuverte()) || (await categorieInfo()) !== categorie, 'a hidden element was picked');
  await fermer();
});

test('the photo of the view becomes a photo card after the model card', async () => {
  const noteId = await noteAvec('Photo', [['maison.ifc', modele('maison')]]);
  assert.equal(await ouvrir(), 'prete');
  await page.click('.maquette-photo');
  await page.waitForFunction((t) => [...document.querySelectorAll('.maquette-flash')].some((f) => f.textContent.includes(t)), ATTENTE, texte('maquette.vueAjoutee'));
  await fermer();
  const note = await app.appeler('lire', { id: noteId });
  const blocs = note.blocs;
  assert.deepEqual(
    blocs.map((b) => b.type),
    ['maquette', 'photo'],
  );
  assert.equal(blocs[1].texte, 'Vue de la maquette maison.ifc');
});

test('sharing writes the model decompressed under the proposed .ifc name', async () => {
  const ifc = modele('maison');
  await noteAvec('Partage', [['Maison', ifc]]);
  assert.equal(await ouvrir(), 'prete');
  const dossier = mkdtempSync(path.join(tmpdir(), 'fieldleaf-partage-'));
  const copie = path.join(dossier, 'copie.ifc');
  await app.suivreDialogues();
  await page.click('.maquette-partager');
  await app.choisirDansDialogue(copie);
  await attendreFichier(copie);
  await fermer();
  assert.deepEqual(
    (await app.dialoguesDemandes()).map((d) => d.args.nom),
    ['Maison.ifc'],
  );
  assert.ok(readFileSync(copie).equals(ifc), 'the shared file is the model as it was added');
  rmSync(dossier, { recursive: true, force: true });
});

test('closing releases the drawing surface and its WebGL context', async () => {
  await noteAvec('Fermeture', [['maison.ifc', modele('maison')]]);
  assert.equal(await ouvrir(), 'prete');
  await page.evaluate(() => {
    window.__surface = document.querySelector('.maquette canvas');
    window.__gl = window.__surface.getContext('webgl2') ?? window.__surface.getContext('webgl');
  });
  await fermer();
  const etat = await page.evaluate(() => ({
    toiles: document.querySelectorAll('canvas').length,
    perdu: window.__gl.isContextLost(),
    attache: document.contains(window.__surface),
  }));
  assert.deepEqual(etat, { toiles: 0, perdu: true, attache: false });
  await page.evaluate(() => {
    delete window.__surface;
    delete window.__gl;
  });
});

test('closing while the model is read leaves nothing behind', async () => {
  await noteAvec('Fermeture rapide', [['maison.ifc', modele('maison')]]);
  await page.evaluate(() => document.querySelector('.maquette-file').click());
  await page.waitForSelector('.maquette', ATTENTE);
  await page.click('.maquette-fermer');
  await page.waitForFunction(() => !document.querySelector('.maquette'), ATTENTE);
  // The read left running has no end to wait for once the viewer is gone:
  // 1.5 s is well past the time it takes to read this model here.
  await new Promise((r) => setTimeout(r, 1500));
  assert.equal(await page.$$eval('canvas', (c) => c.length), 0);
});

test('a file that is no model shows its error on the stage', async () => {
  await noteAvec('Illisible', [['faux.ifc', Buffer.from('ISO-10303-21;\nHEADER;\nceci n’est pas une maquette\n')]]);
  assert.equal(await ouvrir(), 'echec');
  const message = await page.$eval('.maquette-message', (m) => ({ texte: m.innerText, erreur: m.classList.contains('erreur') }));
  assert.equal(message.erreur, true);
  assert.match(message.texte, new RegExp(`^${texte('maquette.impossible').replace('.', '\\.')}\\n\\(`));
  assert.equal(await page.$$eval('.maquette-bar .maquette-bouton:not([hidden])', (b) => b.length), 0);
  await fermer();
});
