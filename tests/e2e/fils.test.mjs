// The wire tool on the real program: a run traced along the corners of the
// test house's ground-floor room, the reserve, the face diagonal that must
// never catch, a point moved just before closing, the summary card and the
// list saved as a spreadsheet file.
// WebGL needs the software GL of the display (see maquette.test.mjs).

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { attendreQue, demarrer } from './fieldleaf.mjs';
import { texte } from './textes.mjs';

const ici = path.dirname(fileURLToPath(import.meta.url));
const GENERATEUR = path.resolve(ici, '../../scripts/maquette_ifc.py');
const CAPTURE = process.env.FIELDLEAF_CAPTURES ?? '/tmp/shots';
const ATTENTE = { timeout: 60_000 };

let app;
let page;
let noteId;
let piece; // the room's inner floor corners in scene coordinates: SW, SE, NE, NW
let maison; // the IFC file

before(async () => {
  const dossier = mkdtempSync(path.join(tmpdir(), 'fils-'));
  const plan = path.join(dossier, 'plan.json');
  const ifc = (maison = execFileSync('python3', [GENERATEUR, 'maison', '--plan', plan], { maxBuffer: 1 << 28 }));
  piece = JSON.parse(readFileSync(plan, 'utf8')).piece.coinsScene;
  app = await demarrer({ env: { QTWEBENGINE_CHROMIUM_FLAGS: '--use-gl=swiftshader --ignore-gpu-blocklist' } });
  await app.choisirLangue('fr');
  page = app.page;
  await page.setViewport({ width: 1200, height: 1000 });
  noteId = await app.ouvrirNouvelleNote('Câblage séjour');
  await app.appeler('ajouterMaquette', { noteId, base64: gzipSync(ifc).toString('base64'), nom: 'maison.ifc', taille: ifc.length, groupe: null });
  await app.ouvrirNote(noteId);
});

after(async () => {
  await app?.arreter();
});

async function ouvrirVisionneuse() {
  await page.evaluate(() => document.querySelector('.maquette-file').click());
  await page.waitForSelector('.maquette[data-etat="prete"]', ATTENTE);
  // The ground floor alone.
  const valeur = await page.$$eval('.maquette-etage option', (os) => os.find((o) => o.textContent === 'Rez-de-chaussée').value);
  await page.select('.maquette-etage', valeur);
  await app.attendreImmobile('.maquette-stage');
  await app.auRepos();
}

/**
 * Opens the wire panel, then looks at the room from high above its middle
 * (high enough that its corners stay clear of the banner in the corner),
 * that view taken as the one the stage keeps while the panel grows.
 */
async function ouvrirFils() {
  await page.click('.maquette-bouton.maquette-fils');
  await page.waitForSelector('.maquette-fil', ATTENTE);
  await page.evaluate(() => {
    const m = document.querySelector('.maquette-stage').moteurMaquette;
    m.retenirCadre();
    m.camera.position.set(2.2, 3.4, -1.6);
    m.camera.near = 0.05;
    m.camera.far = 1000;
    m.camera.updateProjectionMatrix();
    m.controles.target.set(2.2, -3, -1.7);
    m.controles.enableDamping = false;
    m.controles.update();
    m.rendre();
  });
  await app.attendreImmobile('.maquette-stage');
  await app.auRepos();
}

async function fermerVisionneuse() {
  await page.click('.maquette-fermer');
  await page.waitForFunction(() => !document.querySelector('.maquette'), ATTENTE);
}

/** Page coordinates of scene points, through the viewer's camera. */
function ecran(points) {
  return page.evaluate((points) => {
    const m = document.querySelector('.maquette-stage').moteurMaquette;
    const r = m.surface.getBoundingClientRect();
    return points.map(([x, y, z]) => {
      const v = m.camera.position.clone().set(x, y, z).project(m.camera);
      return [r.left + ((v.x + 1) / 2) * r.width, r.top + ((1 - v.y) / 2) * r.height];
    });
  }, points);
}

async function cliquer([x, y]) {
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.up();
  await app.auRepos();
}

const plus = (p, d) => p.map((v, i) => v + d[i]);
const filsStockes = async () => {
  const note = await app.appeler('lire', { id: noteId });
  return note.blocs.find((b) => b.type === 'maquette').fils ?? [];
};
const bandeau = () => page.$eval('.maquette-fils-bandeau', (b) => (b.hidden ? null : b.querySelector('.maquette-fils-mesure').textContent));
const proche = (a, b, tolerance = 1e-4) => a.every((v, i) => Math.abs(v - b[i]) <= tolerance);

test('opening the panel keeps the view: what the user aimed at stays under the pointer', async () => {
  await ouvrirVisionneuse();
  const [avant] = await ecran([piece[0]]);
  const hauteur = () => page.$eval('.maquette-stage', (e) => e.clientHeight);
  const pleine = await hauteur();
  await page.click('.maquette-bouton.maquette-fils');
  await page.waitForSelector('.maquette-fil', ATTENTE);
  await app.attendreImmobile('.maquette-stage');
  assert.ok((await hauteur()) < pleine, 'the panel takes part of the stage');
  const [apres] = await ecran([piece[0]]);
  assert.ok(Math.hypot(apres[0] - avant[0], apres[1] - avant[1]) < 1, `moved from ${avant} to ${apres}`);
  // The tracing banner sits in the stage's upper right corner.
  const [scene, bande] = await page.$$eval('.maquette-stage, .maquette-fils-bandeau', (es) => es.map((e) => e.getBoundingClientRect().toJSON()));
  assert.ok(scene.right - bande.right < 20 && bande.top - scene.top < 20, `banner at ${bande.right},${bande.top}`);
  await page.click('.maquette-bouton.maquette-fils');
  await app.attendreImmobile('.maquette-stage');
  assert.equal(await hauteur(), pleine);
  const [ferme] = await ecran([piece[0]]);
  assert.ok(Math.hypot(ferme[0] - avant[0], ferme[1] - avant[1]) < 1, 'the same view once the panel is closed');
  await fermerVisionneuse();
  assert.deepEqual(await filsStockes(), [], 'a wire ended without a point is not kept');
});

test('a wire along three corners of the room measures 7,00 m, 7,50 m with its reserve', async () => {
  await ouvrirVisionneuse();
  await ouvrirFils();
  await page.waitForSelector('.maquette-fil.choisi', ATTENTE);
  assert.equal(await bandeau(), `${texte('fils.filN', { n: '1' })} : 0,00 m`);
  // A few centimetres up the inner faces of the west and east walls: within
  // the corner catch of the corner below.
  const decalages = [[0, 0.04, -0.03], [0, 0.04, -0.03], [0, 0.04, 0.03]];
  for (let i = 0; i < 3; i++) {
    // Aimed again before each click, once the stage is still: the panel grows
    // as totals appear, and the stage with it.
    await app.attendreImmobile('.maquette-stage');
    const [visee, coin] = await ecran([plus(piece[i], decalages[i]), piece[i]]);
    const [scene, bande] = await page.$$eval('.maquette-stage, .maquette-fils-bandeau', (es) => es.map((e) => e.getBoundingClientRect().toJSON()));
    const [x, y] = visee;
    const libre =
      x > scene.left + 20 && x < scene.right - 20 && y > scene.top + 20 && y < scene.bottom - 20 &&
      !(x > bande.left - 10 && x < bande.right + 10 && y > bande.top - 10 && y < bande.bottom + 10);
    assert.ok(libre, `aim ${i} at ${visee} is off the stage or under the banner`);
    const ecart = Math.hypot(x - coin[0], y - coin[1]);
    assert.ok(ecart > 2 && ecart < 12, `aim ${i} is ${ecart} px from its corner`);
    await cliquer(visee);
  }
  // Hovering near the fourth corner: the preview catches it and the banner
  // counts the rubber band from the last point.
  await app.attendreImmobile('.maquette-stage');
  const [survol] = await ecran([plus(piece[3], [0, 0.04, 0.03])]);
  await page.mouse.move(survol[0] - 10, survol[1]);
  await page.mouse.move(survol[0], survol[1], { steps: 3 });
  await page.waitForFunction(() => document.querySelector('.maquette-fils-mesure strong')?.textContent.endsWith('11,00 m'), ATTENTE);
  mkdirSync(CAPTURE, { recursive: true });
  await page.screenshot({ path: path.join(CAPTURE, 'fils-apercu.png') });
  await page.mouse.move(5, 5); // off the stage: no rubber band in the banner
  await attendreQue(async () => (await bandeau()) === 'Fil 1 : 7,00 m', { delai: 10_000, message: 'banner without the rubber band' });

  const reserve = await page.$('.maquette-fil-reserve input');
  await reserve.click();
  await reserve.evaluate((e) => e.select());
  await reserve.type('0.5');
  await page.keyboard.press('Tab');
  await page.waitForFunction(() => document.querySelector('.maquette-fils-mesure')?.textContent.includes('(+'), ATTENTE);
  assert.equal(await bandeau(), 'Fil 1 : 7,00 m (+ 0,50 m)');
  assert.equal(await page.$eval('.maquette-fil-longueur', (e) => e.textContent), '7,50 m');
  assert.deepEqual(await page.$$eval('.maquette-fils-totaux td', (t) => t.map((x) => x.textContent)), ['Sans type', '7,50 m', '1 fil']);
  mkdirSync(CAPTURE, { recursive: true });
  await page.screenshot({ path: path.join(CAPTURE, 'fils.png') });

  await attendreQue(async () => (await filsStockes())[0]?.reserve === 0.5, { delai: 10_000, message: 'reserve stored' });
  const [fil] = await filsStockes();
  assert.equal(fil.reserve, 0.5);
  assert.equal(fil.points.length, 3);
  fil.points.forEach((p, i) => assert.ok(proche(p, piece[i]), `point ${i}: ${p} is not the corner ${piece[i]}`));
});

test('a point clicked near the middle of a wall face diagonal stays where it was clicked', async () => {
  // The west wall's inner face, 3 m wide and 2.5 m high; its middle is on both diagonals.
  const [so, , , no] = piece;
  const milieu = [so[0], so[1] + 1.25, (so[2] + no[2]) / 2];
  // A new wire ended before its first point is dropped, not kept at 0,00 m;
  // its type field starts empty, the types in use offered.
  await page.click('.maquette-fils-nouveau');
  await page.waitForFunction(() => document.querySelectorAll('.maquette-fil').length === 2, ATTENTE);
  assert.equal(await page.$eval('.maquette-fil.choisi .maquette-fil-type', (e) => e.value), '');
  await page.click('.maquette-fils-terminer');
  await page.waitForFunction(() => document.querySelectorAll('.maquette-fil').length === 1, ATTENTE);
  await page.click('.maquette-fils-nouveau');
  await page.waitForFunction(() => document.querySelectorAll('.maquette-fil').length === 2, ATTENTE);
  await app.attendreImmobile('.maquette-stage');
  const [[x, y]] = await ecran([milieu]);
  // Whichever diagonal splits the face, the click goes within the edge catch
  // of it yet clearly off it: were it taken for an edge, the point would move.
  const haut = (p) => [p[0], p[1] + 2.5, p[2]];
  const [a, b, c, d] = await ecran([so, haut(no), no, haut(so)]);
  const ecartDe = (m, [p, q]) => Math.abs((q[0] - p[0]) * (p[1] - m[1]) - (p[0] - m[0]) * (q[1] - p[1])) / Math.hypot(q[0] - p[0], q[1] - p[1]);
  const cible = [[6, 0], [0, 6], [4.5, 4.5], [4.5, -4.5]]
    .map(([dx, dy]) => [x + dx, y + dy])
    .find((m) => [[a, b], [c, d]].every((diagonale) => ecartDe(m, diagonale) > 3 && ecartDe(m, diagonale) < 8));
  assert.ok(cible, 'no click position near both diagonals');
  // Keys typed in a field stay there; on the model they take the last point back.
  const nom = (await page.$$('.maquette-fil-nom'))[1];
  await nom.click();
  await nom.evaluate((e) => e.select());
  await nom.type('Prises');
  await page.keyboard.press('Backspace');
  await page.keyboard.press('Escape');
  assert.ok(await page.$('.maquette-fil.choisi'), 'Escape in a field stopped the tracing');
  await page.keyboard.press('Tab');
  await cliquer(cible);
  await page.keyboard.press('Backspace');
  assert.equal(await page.$eval('.maquette-fils-bandeau small', (e) => e.textContent), texte('fils.aideDebut'));
  await cliquer(cible);
  await page.keyboard.down('Control');
  await page.keyboard.press('z');
  await page.keyboard.up('Control');
  assert.equal(await page.$eval('.maquette-fils-bandeau small', (e) => e.textContent), texte('fils.aideDebut'));
  await cliquer(cible);
  assert.equal(await page.$eval('.maquette-fils-bandeau small', (e) => e.textContent), texte('fils.aideSuite'));
  await page.keyboard.press('Escape'); // stops tracing; the viewer stays open
  assert.equal(await bandeau(), null);
  assert.ok(await page.$('.maquette'));
  await attendreQue(async () => (await filsStockes())[1]?.nom === 'Prise' && (await filsStockes())[1].points.length === 1, { delai: 10_000, message: 'second wire stored' });
  const fils = await filsStockes();
  assert.equal(fils.length, 2);
  assert.equal(fils[1].nom, 'Prise');
  assert.equal(fils[1].points.length, 1);
  const p = fils[1].points[0];
  assert.ok(Math.abs(p[0] - so[0]) < 1e-3, `not on the west face: ${p}`);
  const [[px, py]] = await ecran([p]);
  assert.ok(Math.hypot(px - cible[0], py - cible[1]) < 1.5, `caught away from the click: ${px},${py} for ${cible}`);
  // Removed again by a double click on its handle.
  await page.mouse.move(px, py);
  for (const clickCount of [1, 2]) {
    await page.mouse.down({ clickCount });
    await page.mouse.up({ clickCount });
  }
  await attendreQue(async () => (await filsStockes())[1].points.length === 0, { delai: 10_000, message: 'point removed' });
  assert.equal((await filsStockes())[1].points.length, 0);
});

test('closing the viewer 100 ms after moving a point stores the moved point', async () => {
  const [, se, ne, no] = piece;
  const [depart, [ax, ay]] = await ecran([ne, plus(no, [0, 0.04, 0.03])]);
  await page.mouse.move(depart[0], depart[1]);
  await page.mouse.down();
  await page.mouse.move(ax, ay, { steps: 8 });
  await page.mouse.up();
  // The 100 ms between the move and the close is the case tested.
  await new Promise((r) => setTimeout(r, 100));
  await fermerVisionneuse();
  const [fil] = await filsStockes();
  assert.ok(proche(fil.points[2], no), `moved point ${fil.points[2]}`);
  assert.ok(proche(fil.points[1], se));
  // 4 m along the south wall, then the 5 m diagonal of the room, plus the reserve.
  await page.waitForFunction(() => document.querySelector('.maquette-file .fichier-ligne')?.textContent.includes('〰️'), ATTENTE);
  const ligne = await page.$eval('.maquette-file .fichier-ligne', (e) => e.textContent);
  assert.match(ligne, /〰️ 2 fils, 9,50 m/);
});

test('asking for the summary twice leaves one card, right after the model card; the card follows the wires', async () => {
  await ouvrirVisionneuse();
  await ouvrirFils();
  await page.waitForSelector('.maquette-fils-recap', ATTENTE);
  for (let i = 0; i < 2; i++) {
    await page.click('.maquette-fils-recap');
    await page.waitForFunction(() => [...document.querySelectorAll('.maquette-flash')].some((f) => f.textContent.includes('✓')), ATTENTE);
    await page.waitForFunction(() => !document.querySelector('.maquette-fils-recap').disabled, ATTENTE);
  }
  const recap = (reserve) => [
    '〰️ Longueurs de fils – maison.ifc',
    `• Sans type : ${reserve} (1 fil)`,
    `= Total : ${reserve} (2 fils)`,
    'Détail :',
    `– Fil 1 : 9,00 m + ${reserve === '9,50 m' ? '0,50 m' : '1,00 m'} de réserve`,
  ].join('\n');
  // Once the card exists, a change of the wires rewrites it without asking.
  const changerReserve = async (valeur) => {
    const champ = await page.$('.maquette-fil-reserve input');
    await champ.click();
    await champ.evaluate((e) => e.select());
    await champ.type(valeur);
    await page.keyboard.press('Tab');
  };
  await changerReserve('1');
  await attendreQue(async () => (await app.appeler('lire', { id: noteId })).blocs[1]?.texte === recap('10,00 m'), {
    delai: 10_000,
    message: 'summary card rewritten after the reserve changed',
  });
  await changerReserve('0.5');
  await fermerVisionneuse();
  const note = await app.appeler('lire', { id: noteId });
  const types = note.blocs.map((b) => b.type);
  assert.deepEqual(types, ['maquette', 'texte']);
  assert.equal(note.blocs[0].recap, note.blocs[1].id);
  assert.equal(note.blocs[1].texte, recap('9,50 m'));
});

test('the list saved as CSV through the save dialog reads back as a row per wire, the totals by type and the grand total', async (t) => {
  await ouvrirVisionneuse();
  await ouvrirFils();
  const dossier = mkdtempSync(path.join(tmpdir(), 'fils-csv-'));
  const fichier = path.join(dossier, 'cablage-sejour.csv'); // xdotool types ASCII only
  await app.suivreDialogues();
  await page.click('.maquette-fils-csv');
  assert.equal(await app.choisirDansDialogue(fichier), texte('dialogues.enregistrer'));
  await page.waitForFunction(
    (attendu) => [...document.querySelectorAll('.maquette-flash')].some((f) => f.textContent.includes(attendu)),
    ATTENTE,
    texte('fils.csvEnregistre'),
  );
  assert.deepEqual(await app.dialoguesDemandes(), [{ operation: 'dialogue_enregistrer', args: { nom: 'Fils – maison.csv' } }]);
  await fermerVisionneuse();
  const octets = readFileSync(fichier);
  assert.deepEqual([...octets.subarray(0, 3)], [0xef, 0xbb, 0xbf], 'no byte order mark');
  // Read back as a spreadsheet program would: Python's csv module, ";" for French.
  const lire = 'import csv, json, sys; print(json.dumps(list(csv.reader(open(sys.argv[1], encoding="utf-8-sig", newline=""), delimiter=";"))))';
  const lignes = JSON.parse(execFileSync('python3', ['-c', lire, fichier], { encoding: 'utf8' }));
  const { fils } = (await app.appeler('lire', { id: noteId })).blocs[0];
  assert.deepEqual(lignes[0], ['Nom', 'Type', 'Longueur tracée (m)', 'Réserve (m)', 'Total (m)']);
  assert.deepEqual(lignes.slice(1, 1 + fils.length).map((l) => l[0]), fils.map((f) => f.nom || texte('fils.sansNom')));
  assert.deepEqual(lignes[1], ['Fil 1', '', '9,00', '0,50', '9,50']);
  assert.deepEqual(lignes.slice(1 + fils.length), [[], ['Total par type', 'Sans type', '', '', '9,50'], ['Total général', '', '', '', '9,50']]);

  // LibreOffice Calc, told ";", UTF-8 and French, takes the lengths as numbers.
  let html;
  try {
    execFileSync('soffice', ['--headless', '--norestore', `-env:UserInstallation=file://${path.join(dossier, 'profil')}`,
      '--infilter=Text - txt - csv (StarCalc):59,34,76,1,,1036', '--convert-to', 'html:HTML (StarCalc)', '--outdir', dossier, fichier],
      { stdio: 'ignore', timeout: 60_000, env: { ...process.env, HOME: dossier } });
    html = readFileSync(fichier.replace(/\.csv$/, '.html'), 'utf8');
  } catch {
    t.diagnostic('LibreOffice Calc is not installed: the conversion is not checked');
    return;
  }
  assert.match(html, /sdval="9.5"/, 'the grand total is no number for Calc');
  assert.match(html, /Total général/);
});

test('deleting every wire, once confirmed, removes them from the model and its tile', async () => {
  await ouvrirVisionneuse();
  await ouvrirFils();
  // The application's confirmation sheet: kept the first time, then accepted.
  const questions = [];
  const repondre = async (accepter) => {
    await page.waitForSelector('.sheet-backdrop .sheet', ATTENTE);
    questions.push(await page.$eval('.sheet-backdrop .hint', (e) => e.textContent));
    if (accepter) await page.click('.sheet-backdrop button.danger');
    else await page.keyboard.press('Escape'); // closes the sheet, not the viewer
    await page.waitForFunction(() => !document.querySelector('.sheet-backdrop'), ATTENTE);
  };
  await page.click('.maquette-fil-supprimer');
  await repondre(false);
  assert.equal(await page.$$eval('.maquette-fil', (r) => r.length), 2, 'removed without consent');
  for (const reste of [1, 0]) {
    await page.click('.maquette-fil-supprimer');
    await repondre(true);
    await page.waitForFunction((n) => document.querySelectorAll('.maquette-fil').length === n, ATTENTE, reste);
  }
  assert.ok(await page.$('.maquette'), 'the viewer stays open');
  assert.deepEqual(questions, ['Supprimer le fil « Fil 1 » ?', 'Supprimer le fil « Fil 1 » ?', 'Supprimer le fil « Prise » ?']);
  assert.equal(await page.$eval('.maquette-fils-vide', (e) => e.textContent), texte('fils.vide'));
  await fermerVisionneuse();
  const note = await app.appeler('lire', { id: noteId });
  assert.equal('fils' in note.blocs[0], false);
  await page.waitForFunction(() => document.querySelector('.maquette-file .fichier-ligne'), ATTENTE);
  assert.doesNotMatch(await page.$eval('.maquette-file .fichier-ligne', (e) => e.textContent), /〰️/);
});

test('nothing of the viewer bar, the wire panel and the banner is cut at 800, 1100 and 1400 px', async () => {
  const { id } = await app.appeler('creer', { dossierId: null });
  await app.appeler('titre', { noteId: id, texte: 'Largeurs' });
  await app.appeler('ajouterMaquette', { noteId: id, base64: gzipSync(maison).toString('base64'), nom: 'maison-de-la-rue-des-tanneurs-projet-definitif.ifc', taille: maison.length, groupe: null });
  await app.ouvrirNote(id);
  await page.evaluate(() => document.querySelector('.maquette-file').click());
  await page.waitForSelector('.maquette[data-etat="prete"]', ATTENTE);
  await page.click('.maquette-bouton.maquette-fils');
  await page.waitForSelector('.maquette-fil.choisi', ATTENTE);
  try {
    for (const largeur of [800, 1100, 1400]) {
      await page.setViewport({ width: largeur, height: 800 });
      await app.attendreImmobile('.maquette-stage');
      // Each control's box inside its row and inside the window.
      const coupes = await page.evaluate(() => {
        const fenetre = document.documentElement.clientWidth;
        const choix = '.maquette-bar > :not([hidden]), .maquette-fil > *, .maquette-fils-actions > *, .maquette-fils-bandeau button';
        return Array.from(document.querySelectorAll(choix)).flatMap((e) => {
          const b = e.getBoundingClientRect();
          const p = e.parentElement.getBoundingClientRect();
          if (!b.width) return [];
          const dehors = b.left < p.left - 0.5 || b.right > Math.min(p.right, fenetre) + 0.5;
          // And the element the pointer finds just inside each side (the page's scrollbar room painted over the layer would win).
          const y = b.top + b.height / 2;
          const cache = [b.left + 2, b.right - 2].some((x) => !e.contains(document.elementFromPoint(x, y)));
          return dehors || cache ? [`${e.className || e.tagName}: ${b.left}-${b.right} in ${p.left}-${p.right}${cache ? ' (covered)' : ''}`] : [];
        });
      });
      assert.deepEqual(coupes, [], `at ${largeur} px`);
    }
  } finally {
    await page.setViewport({ width: 1200, height: 1000 });
  }
  await fermerVisionneuse();
});
