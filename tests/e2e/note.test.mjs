// The note screen and its rich text editor on the real program: layout of
// every card kind, saving typed text against structural changes, renders,
// grouping names, moves, checklists, formatting and paste, leaving.
// One program for the whole file; each test makes its own note through the
// bridge and opens it from the list.

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { writeFileSync, mkdtempSync, rmSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { attendreQue, demarrer, lancer } from './fieldleaf.mjs';
import { image } from './images.mjs';
import { texte } from './textes.mjs';

const ATTENTE = { timeout: 20_000 };
let app;
let page;
let dossierTemp;

before(async () => {
  app = await demarrer();
  // The texts below are the French ones, whatever the system's language.
  await app.choisirLangue('fr');
  page = app.page;
  dossierTemp = mkdtempSync(path.join(tmpdir(), 'fieldleaf-note-'));
});

after(async () => {
  await app?.arreter();
  if (dossierTemp) rmSync(dossierTemp, { recursive: true, force: true });
});

// ---- building notes through the bridge ----

async function nouvelleNote(titre = '') {
  const note = await app.appeler('creer', { dossierId: null });
  if (titre) await app.appeler('titre', { noteId: note.id, texte: titre });
  return note.id;
}

async function carteTexte(noteId, contenu, groupe = null) {
  const id = await app.appeler('ajouterTexte', { noteId, groupe });
  if (contenu) await app.appeler('texte', { noteId, carteId: id, texte: contenu });
  return id;
}

/** A JPEG drawn in the page (a plain colour with a word on it), as base64. */
const jpeg = (fond, mot, largeur = 800, hauteur = 600) => image(page, { fond, mot, largeur, hauteur });

async function cartePhoto(noteId, couleur, mot, groupe = null) {
  return app.appeler('ajouterPhoto', { noteId, base64: await jpeg(couleur, mot), groupe });
}

function fichierPdf(nom) {
  const chemin = path.join(dossierTemp, nom);
  writeFileSync(chemin, '%PDF-1.4\n' + 'x'.repeat(3000) + '\n%%EOF\n');
  return chemin;
}

// ---- reading the screen and the store ----

const rendus = () => page.$eval('.blocks', (b) => Number(b.dataset.rendus));
const ordre = () => page.$$eval('.blocks > .block, .blocks > .group', (els) => els.map((e) => e.dataset.id ?? e.dataset.group));
const lire = (id) => app.appeler('lire', { id });
const carteDe = async (noteId, carteId) => (await lire(noteId)).blocs.find((b) => b.id === carteId);

/** Waits until a card's stored text is `attendu` (the debounce saves 400 ms after typing). */
async function attendreTexte(noteId, carteId, attendu) {
  await attendreQue(async () => (await carteDe(noteId, carteId))?.texte === attendu, { delai: 10_000 }).catch(() => {});
  const carte = await carteDe(noteId, carteId);
  assert.equal(carte?.texte, attendu);
  return carte;
}

/** Selects characters [debut, fin) of the card's first text node and presses the formatting bar's bold button; waits until the markup is stored. */
async function mettreEnGras(noteId, carteId, debut, fin) {
  await page.evaluate(
    (carteId, debut, fin) => {
      const t = document.createTreeWalker(document.querySelector(`.rich[data-t="${carteId}"]`), NodeFilter.SHOW_TEXT).nextNode();
      const r = document.createRange();
      r.setStart(t, debut);
      r.setEnd(t, fin);
      getSelection().removeAllRanges();
      getSelection().addRange(r);
    },
    carteId,
    debut,
    fin,
  );
  await page.waitForSelector('.format-bar:not([hidden])', ATTENTE);
  await page.click('.format-bar [data-f="bold"]');
  await attendreQue(async () => (await carteDe(noteId, carteId)).html, { delai: 10_000, message: 'bold stored' });
}

/** Puts the caret in an editor at `decalage` of the first text of line `ligne`. */
function curseur(carteId, ligne, decalage) {
  return page.evaluate(
    (carteId, ligne, decalage) => {
      const ed = document.querySelector(`.rich[data-t="${carteId}"]`);
      ed.focus();
      const div = ed.children[ligne];
      const walker = document.createTreeWalker(div, NodeFilter.SHOW_TEXT);
      const t = walker.nextNode();
      const sel = getSelection();
      if (t) sel.collapse(t, decalage === -1 ? t.data.length : decalage);
      else sel.collapse(div, 0);
    },
    carteId,
    ligne,
    decalage,
  );
}

/**
 * Clicks on the first character of a line (the checklist mark), once the
 * screen is at rest: a render still on its way would replace the line between
 * the press and the release, and the click would tick nothing.
 */
async function cliquerMarque(carteId, ligne) {
  await app.auRepos();
  await app.attendreImmobile(`.rich[data-t="${carteId}"]`);
  const point = await page.evaluate(
    (carteId, ligne) => {
      const div = document.querySelector(`.rich[data-t="${carteId}"]`).children[ligne];
      const t = document.createTreeWalker(div, NodeFilter.SHOW_TEXT).nextNode();
      const r = document.createRange();
      r.setStart(t, 0);
      r.setEnd(t, 1);
      const b = r.getBoundingClientRect();
      return { x: b.left + b.width / 3, y: b.top + b.height / 2 };
    },
    carteId,
    ligne,
  );
  await page.mouse.click(point.x, point.y);
}

// ---- tests ----

describe('layout', () => {
  test('every card kind and group element, with the count rule and file faces', async () => {
    const id = await nouvelleNote('Visite du lot B');
    await carteTexte(id, 'Relevé du tableau');
    const groupe = await app.appeler('grouper', { noteId: id, ids: [], options: { titre: 'Salon' } });
    const p1 = await cartePhoto(id, '#3a6ea5', 'A', groupe);
    const p2 = await cartePhoto(id, '#a5573a', 'B', groupe);
    const pdf = await app.appeler('ajouterPdf', { noteId: id, chemin: fichierPdf('devis.pdf'), nom: 'devis.pdf', groupe: null });
    const ifc = gzipSync(Buffer.from('ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\nENDSEC;\nEND-ISO-10303-21;\n'));
    const maquette = await app.appeler('ajouterMaquette', { noteId: id, base64: ifc.toString('base64'), nom: 'lot-b.ifc', taille: 2_621_440, groupe: null });
    const vide = await app.appeler('grouper', { noteId: id, ids: [], options: { titre: '' } });
    await app.ouvrirNote(id);

    assert.equal(await page.$eval('.page-title', (i) => i.value), 'Visite du lot B');
    assert.equal(await page.$eval('.pill', (p) => p.className), 'pill off');
    assert.equal(await page.$eval('.pill', (p) => p.textContent), texte('note.marquerATraiter'));
    assert.match(await page.$eval('.date-ligne', (d) => d.textContent), /^\S+ \d{1,2} \S+ \d{4} \d{2}:\d{2}$/);
    assert.equal(await page.$eval(`[data-group="${groupe}"] .group-count`, (c) => c.textContent), texte('note.nbPhotos', { count: 2 }));
    assert.equal(await page.$eval(`[data-group="${vide}"] .group-count`, (c) => c.textContent), texte('note.nbPhotos', { count: 0 }));
    assert.equal(await page.$eval(`[data-group="${vide}"] .group-vide`, (c) => c.textContent), texte('note.groupeVide'));
    assert.equal(await page.$$eval(`[data-group="${groupe}"] .vignette`, (imgs) => imgs.filter((i) => i.complete && i.naturalWidth > 0).length), 2);
    assert.equal(await page.$eval(`[data-id="${pdf}"]`, (c) => c.className), 'block pdf-block');
    assert.equal(await page.$eval(`[data-id="${pdf}"] .fichier-ligne`, (l) => l.textContent), `3 ko · ${texte('note.ouvrir')}`);
    assert.equal(
      await page.$eval(`[data-id="${maquette}"] .maquette-file .fichier-ligne`, (l) => l.textContent),
      `2,5 Mo · ${texte('note.ouvrir3d')}`,
    );

    // Merging the two photos gives one photo card whose parts can be moved by a long press.
    await app.appeler('fusionner', { noteId: id, ids: [p1, p2] });
    await app.retourListe();
    await app.ouvrirNote(id);
    assert.deepEqual(await page.$$eval(`[data-id="${p1}"] [data-move]`, (ps) => ps.map((p) => p.dataset.move)), ['0', '1']);
    assert.equal(await page.$eval(`[data-group="${groupe}"] .group-count`, (c) => c.textContent), texte('note.nbPhotos', { count: 2 }));

    // Adding a PDF part to the group's card makes it an element count.
    await app.appeler('fusionner', { noteId: id, ids: [p1, pdf] });
    await app.appeler('grouper', { noteId: id, ids: [p1], options: { groupe } });
    await app.retourListe();
    await app.ouvrirNote(id);
    assert.equal(await page.$eval(`[data-group="${groupe}"] .group-count`, (c) => c.textContent), texte('note.nbElements', { count: 1 }));
    await app.retourListe();
  });
});

describe('saving typed text', () => {
  test('a title typed just before a card is dragged is saved before the move, and the page shows it', async () => {
    const id = await nouvelleNote();
    const a = await carteTexte(id, 'premier');
    const b = await carteTexte(id, 'deuxième');
    await app.ouvrirNote(id);
    await page.click('.page-title');
    await page.keyboard.type('Réunion de chantier');
    // Drag card a below card b with the mouse, well within 400 ms of the last key.
    const poignee = await page.$eval(`[data-id="${a}"] .handle`, (h) => {
      const r = h.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    const bas = await page.$eval(`[data-id="${b}"]`, (c) => c.getBoundingClientRect().bottom);
    const avant = await rendus();
    await page.mouse.move(poignee.x, poignee.y);
    await page.mouse.down();
    await page.mouse.move(poignee.x, bas - 5, { steps: 4 });
    await page.mouse.up();
    await page.waitForFunction((b, a) => {
      const ids = Array.from(document.querySelectorAll('.blocks > .block'), (e) => e.dataset.id);
      return ids[0] === b && ids[1] === a && !document.querySelector('.lifted');
    }, ATTENTE, b, a);
    // The order is live while dragging: wait for the render that follows the move.
    await page.waitForFunction((n) => Number(document.querySelector('.blocks').dataset.rendus) > n, ATTENTE, avant);
    const note = await lire(id);
    assert.equal(note.titre, 'Réunion de chantier');
    assert.deepEqual(note.blocs.map((c) => c.id), [b, a]);
    assert.equal(await page.$eval('.page-title', (i) => i.value), 'Réunion de chantier');
    await app.retourListe();
  });

  test('leaving a new note untouched discards it; typed text is flushed when leaving', async () => {
    const avant = (await app.appeler('notes')).length;
    await page.click('.fab');
    await page.waitForSelector('.ecran-note', ATTENTE);
    await page.waitForFunction(() => document.activeElement?.classList.contains('page-title'), ATTENTE);
    await app.retourListe();
    assert.equal((await app.appeler('notes')).length, avant);

    // Typed at once after "+", before the note screen is there: nothing is lost.
    // (Key presses only: puppeteer inserts characters off the US layout as text,
    // with no key event, which only a focused field can take.)
    await page.click('.fab');
    await page.keyboard.type('Gardee 2');
    await page.waitForFunction(() => document.querySelector('.page-title')?.value === 'Gardee 2', ATTENTE);
    await page.keyboard.type('é');
    await app.retourListe(); // within 400 ms: the flush on leaving saves it
    const notes = await app.appeler('notes');
    assert.equal(notes.length, avant + 1);
    assert.ok(notes.some((n) => n.titre === 'Gardee 2é'));
  });
});

describe('from the title to the cards by keyboard', () => {
  const focalise = () =>
    page.evaluate(() => {
      const a = document.activeElement;
      return { titre: a?.classList.contains('page-title') ?? false, carte: a?.closest('[data-id]')?.dataset.id ?? null };
    });

  test('Enter in the title of a new note adds a text card and types into it; Shift+Tab comes back; Enter again adds none', async () => {
    await page.click('.fab');
    await page.waitForFunction(() => document.activeElement?.classList.contains('page-title'), ATTENTE);
    await page.keyboard.type('Visite lot 3');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.activeElement?.matches('.blocks .rich'), ATTENTE);
    await page.keyboard.type('dalle fissuree');
    const carte = (await focalise()).carte;
    assert.ok(carte);
    const id = (await app.appeler('notes')).find((n) => n.titre === 'Visite lot 3').id;
    await attendreTexte(id, carte, 'dalle fissuree');

    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    assert.deepEqual(await focalise(), { titre: true, carte: null });
    assert.equal(await page.$eval('.page-title', (i) => i.value), 'Visite lot 3');

    await page.keyboard.press('Enter');
    await page.waitForFunction((c) => document.activeElement?.closest('[data-id]')?.dataset.id === c, ATTENTE, carte);
    await app.auRepos();
    assert.equal((await lire(id)).blocs.length, 1);
    assert.equal((await lire(id)).titre, 'Visite lot 3');
    await app.retourListe();
  });

  test('with a group first, Enter goes to the group\'s title and Shift+Tab from there comes back', async () => {
    const id = await nouvelleNote('Réception');
    const texte = await carteTexte(id, 'reprise enduit');
    const groupe = await app.appeler('grouper', { noteId: id, ids: [texte], options: { titre: 'Façade' } });
    await app.ouvrirNote(id);
    await page.click('.page-title');
    await page.keyboard.press('Enter');
    await page.waitForFunction((g) => document.activeElement?.matches(`[data-group="${g}"] .group-title`), ATTENTE, groupe);
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    assert.equal((await focalise()).titre, true);
    await app.auRepos();
    assert.equal((await lire(id)).blocs.length, 2, 'the group and its card, nothing added');
    await app.retourListe();
  });
});

describe('renders', () => {
  test('two quick folds render once and leave the group unfolded', async () => {
    const id = await nouvelleNote('Plis');
    const groupe = await app.appeler('grouper', { noteId: id, ids: [await carteTexte(id, 'dans le groupe')], options: { titre: 'Cuisine' } });
    await app.ouvrirNote(id);
    const avant = await rendus();
    await page.evaluate((g) => {
      const bouton = document.querySelector(`[data-group="${g}"] .fold`);
      bouton.click();
      bouton.click();
    }, groupe);
    await page.waitForFunction((n) => Number(document.querySelector('.blocks').dataset.rendus) > n, ATTENTE, avant);
    // A second render from the second click would have come by then.
    await app.auRepos();
    assert.equal(await rendus(), avant + 1);
    assert.equal(await page.$eval(`[data-group="${groupe}"]`, (g) => g.classList.contains('folded')), false);
    assert.deepEqual(await app.appeler('plis', { noteId: id }), []);

    // One fold is kept per note and the members are not built.
    await page.click(`[data-group="${groupe}"] .fold`);
    await page.waitForSelector(`[data-group="${groupe}"].folded`, ATTENTE);
    assert.equal(await page.$(`[data-group="${groupe}"] .group-items`), null);
    assert.equal(await page.$eval(`[data-group="${groupe}"] .fold`, (b) => b.textContent), '▸');
    assert.deepEqual(await app.appeler('plis', { noteId: id }), [groupe]);
    await app.retourListe();
  });
});

describe('grouping and moving', () => {
  test('the chip Salon becomes "Salon 3" when the note has groups "salon" and "Salon 2"', async () => {
    const id = await nouvelleNote('Salons');
    const carte = await carteTexte(id, 'à ranger');
    await app.appeler('grouper', { noteId: id, ids: [], options: { titre: 'salon' } });
    await app.appeler('grouper', { noteId: id, ids: [], options: { titre: 'Salon 2' } });
    await app.ouvrirNote(id);
    await page.click(`[data-id="${carte}"] .select-dot`);
    await page.waitForSelector('.select-bar:not([hidden])', ATTENTE);
    assert.equal(await page.$eval('.select-bar .coches', (c) => c.textContent), texte('note.coches', { count: 1 }));
    assert.equal(await page.$('.select-bar .sel-fusionner'), null);
    await page.click('.select-bar .sel-grouper');
    await page.waitForSelector('.sheet .group-input', ATTENTE);
    const puces = await page.$$('.sheet .chip');
    for (const p of puces) if ((await p.evaluate((e) => e.textContent)) === 'Salon') await p.click();
    assert.equal(await page.$eval('.sheet .group-input', (i) => i.value), 'Salon 3');
    await page.click('.sheet .creer-groupe');
    await page.waitForFunction(() => document.querySelectorAll('.group').length === 3, ATTENTE);
    const note = await lire(id);
    const entete = note.blocs.find((b) => b.type === 'groupe' && b.texte === 'Salon 3');
    assert.ok(entete);
    assert.equal(note.blocs.find((b) => b.id === carte).groupe, entete.id);
    assert.equal(await page.$eval('.add-bar:not(.select-bar)', (b) => b.hidden), false);
    await app.retourListe();
  });

  test('Arrow Up on the first card does nothing; Arrow Down moves it and keeps the focus on its handle', async () => {
    const id = await nouvelleNote('Clavier');
    const a = await carteTexte(id, 'a');
    const b = await carteTexte(id, 'b');
    await app.ouvrirNote(id);
    const avant = await rendus();
    await page.focus(`[data-id="${a}"] .handle`);
    await page.keyboard.press('ArrowUp');
    await app.auRepos();
    assert.equal(await rendus(), avant);
    assert.deepEqual((await lire(id)).blocs.map((c) => c.id), [a, b]);
    await page.keyboard.press('ArrowDown');
    await page.waitForFunction((b, a) => Array.from(document.querySelectorAll('.blocks > .block'), (e) => e.dataset.id).join() === [b, a].join(), ATTENTE, b, a);
    assert.equal(await page.evaluate((a) => document.activeElement === document.querySelector(`[data-id="${a}"] .handle`), a), true);
    assert.deepEqual((await lire(id)).blocs.map((c) => c.id), [b, a]);
    await app.retourListe();
  });

  test('merging asks with the card count; deleting a merged card asks with its part count', async () => {
    const id = await nouvelleNote('Fusion');
    const p1 = await cartePhoto(id, '#2e7d32', '1');
    const p2 = await cartePhoto(id, '#1565c0', '2');
    await app.ouvrirNote(id);
    await page.click(`[data-id="${p1}"] .select-dot`);
    await page.click(`[data-id="${p2}"] .select-dot`);
    await page.click('.select-bar .sel-fusionner');
    await page.waitForSelector('.sheet .btn.danger', ATTENTE);
    assert.equal(await page.$eval('.sheet .hint', (h) => h.textContent), texte('note.confirmerFusion', { count: 2 }));
    await page.click('.sheet .btn.danger');
    await page.waitForFunction((p2) => !document.querySelector(`[data-id="${p2}"]`), ATTENTE, p2);
    assert.equal(await page.$$eval(`[data-id="${p1}"] [data-move]`, (p) => p.length), 2);
    await page.click(`[data-id="${p1}"] .trash`);
    await page.waitForSelector('.sheet .btn.danger', ATTENTE);
    assert.equal(await page.$eval('.sheet .hint', (h) => h.textContent), texte('note.supprimerCarte', { count: 2 }));
    await page.click('.sheet .btn.ghost');
    await app.retourListe();
  });
});

describe('rich text', () => {
  test('a bold word brings html back; removing the bold removes it', async () => {
    const id = await nouvelleNote('Gras');
    const carte = await carteTexte(id, '');
    await app.ouvrirNote(id);
    await page.click(`.rich[data-t="${carte}"]`);
    await page.keyboard.type('un mot fort');
    await attendreTexte(id, carte, 'un mot fort');
    assert.equal((await carteDe(id, carte)).html, undefined);
    // "fort" in bold.
    await mettreEnGras(id, carte, 7, 11);
    const gras = await carteDe(id, carte);
    assert.equal(gras.html, '<div>un mot <b>fort</b></div>');
    assert.equal(gras.texte, 'un mot fort');
    assert.equal(await page.$eval('.format-bar [data-f="bold"]', (b) => b.classList.contains('on')), true);

    await page.click('.format-bar [data-f="bold"]');
    await attendreQue(async () => !(await carteDe(id, carte)).html, { delai: 10_000, message: 'bold removed' });
    assert.equal((await carteDe(id, carte)).html, undefined);
    await app.retourListe();
  });

  test('ticking "⬜ a" in "⬜ a, ⬜ b, ✅ c" stores "⬜ b, ✅ c, ✅ a"; unticking c gives "⬜ b, ⬜ c, ✅ a"', async () => {
    const id = await nouvelleNote('Liste');
    const carte = await carteTexte(id, '⬜ a\n⬜ b\n✅ c');
    await app.ouvrirNote(id);
    await cliquerMarque(carte, 0);
    await attendreTexte(id, carte, '⬜ b\n✅ c\n✅ a');
    await cliquerMarque(carte, 1);
    await attendreTexte(id, carte, '⬜ b\n⬜ c\n✅ a');
    await app.retourListe();
  });

  test('Enter after an item starts an open item; Enter on the empty item ends the list', async () => {
    const id = await nouvelleNote('Suite');
    const carte = await carteTexte(id, '⬜ pain');
    await app.ouvrirNote(id);
    await curseur(carte, 0, -1);
    await page.keyboard.press('Enter');
    await attendreTexte(id, carte, '⬜ pain\n⬜ ');
    await page.keyboard.type('lait');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await attendreTexte(id, carte, '⬜ pain\n⬜ lait\n');
    await page.keyboard.type('fin');
    await attendreTexte(id, carte, '⬜ pain\n⬜ lait\nfin');
    await app.retourListe();
  });

  test('a list typed in the editor, with a bold word, goes to Word one paragraph per item', async () => {
    const id = await nouvelleNote('Courses');
    const carte = await carteTexte(id, '⬜ pain');
    await app.ouvrirNote(id);
    await curseur(carte, 0, -1);
    await page.keyboard.press('Enter');
    await page.keyboard.type('lait');
    await attendreTexte(id, carte, '⬜ pain\n⬜ lait');
    // Bold on "pain", so that the card keeps the editor's markup.
    await mettreEnGras(id, carte, 2, 6);

    const docx = path.join(dossierTemp, 'courses.docx');
    const r = await lancer(['--data', app.donnees, 'export-word', id, docx]);
    assert.equal(r.code, 0, r.sortie);
    const xml = execFileSync('unzip', ['-p', docx, 'word/document.xml'], { encoding: 'utf8' });
    const lignes = [...xml.matchAll(/<w:p>(.*?)<\/w:p>/g)]
      .map((p) => [...p[1].matchAll(/<w:t[^>]*>([^<]*)<\/w:t>|<w:br\/>/g)].map((t) => t[1] ?? '⏎').join(''))
      .filter((t) => t.includes('pain') || t.includes('lait'));
    assert.deepEqual(lignes, ['☐ pain', '☐ lait'], (await carteDe(id, carte)).html);
    await app.retourListe();
  });

  test('the box button turns the caret line into an item and back', async () => {
    const id = await nouvelleNote('Case');
    const carte = await carteTexte(id, 'ligne');
    await app.ouvrirNote(id);
    await curseur(carte, 0, 2);
    await page.click('.format-bar [data-f="box"]');
    await attendreTexte(id, carte, '⬜ ligne');
    await page.click('.format-bar [data-f="box"]');
    await attendreTexte(id, carte, 'ligne');
    await app.retourListe();
  });

  test('the formatting bar stands above whichever bottom bar is shown', async () => {
    const id = await nouvelleNote('Barres');
    const a = await carteTexte(id, 'un');
    await carteTexte(id, 'deux');
    await app.ouvrirNote(id);
    const ecart = (barre) =>
      page.evaluate((barre) => {
        const format = document.querySelector('.format-bar').getBoundingClientRect();
        const bas = document.querySelector(barre).getBoundingClientRect();
        return { format: format.bottom, bas: bas.top, hauteur: format.height };
      }, barre);
    await page.click(`.rich[data-t="${a}"]`);
    await page.waitForSelector('.format-bar:not([hidden])', ATTENTE);
    await app.attendreImmobile('.format-bar');
    let m = await ecart('.add-bar:not(.select-bar)');
    assert.ok(m.hauteur > 0 && Math.abs(m.format - m.bas) <= 1, JSON.stringify(m));
    await page.click(`[data-id="${a}"] .select-dot`);
    await page.click(`.rich[data-t="${a}"]`);
    await page.waitForSelector('.select-bar:not([hidden])', ATTENTE);
    await app.attendreImmobile('.format-bar');
    m = await ecart('.select-bar');
    assert.ok(m.hauteur > 0 && Math.abs(m.format - m.bas) <= 1, JSON.stringify(m));
    await app.retourListe();
  });

  test('pasting formatted text keeps only its plain text', async () => {
    const id = await nouvelleNote('Collage');
    const carte = await carteTexte(id, '');
    await app.ouvrirNote(id);
    await page.click(`.rich[data-t="${carte}"]`);
    await page.evaluate((carte) => {
      const dt = new DataTransfer();
      dt.setData('text/html', '<b>Gros</b> <a href="https://exemple.fr">lien</a><img src="x.png">');
      dt.setData('text/plain', 'Gros lien');
      const ev = new ClipboardEvent('paste', { clipboardData: dt, bubbles: true, cancelable: true });
      document.querySelector(`.rich[data-t="${carte}"]`).dispatchEvent(ev);
    }, carte);
    const stockee = await attendreTexte(id, carte, 'Gros lien');
    assert.equal(stockee.html, undefined);
    assert.equal(await page.$$eval(`.rich[data-t="${carte}"] b, .rich[data-t="${carte}"] a, .rich[data-t="${carte}"] img`, (e) => e.length), 0);
    await app.retourListe();
  });
});

describe('note actions', () => {
  test('the status pill flips at once and is stored; deleting the note goes back to the list, and its toast\'s Undo brings it back', async () => {
    const id = await nouvelleNote('Statut');
    await app.ouvrirNote(id);
    await page.click('.pill');
    assert.equal(await page.$eval('.pill', (p) => p.textContent), '✓ ' + texte('note.marquerTraite'));
    await attendreQue(async () => (await lire(id)).statut === 'traite', { delai: 5000 }).catch(() => {});
    assert.equal((await lire(id)).statut, 'traite');
    await page.click('.supprimer-note');
    await page.waitForSelector('.sheet .btn.danger', ATTENTE);
    assert.equal(await page.$eval('.sheet .hint', (h) => h.textContent), texte('note.supprimerNote'));
    await page.click('.sheet .btn.danger');
    await page.waitForSelector('.ecran.liste', ATTENTE);
    const supprimee = await lire(id);
    assert.equal(supprimee.supprime, true);
    await page.waitForFunction((t) => document.querySelector('.toast span')?.textContent === t, ATTENTE, '🗑 ' + texte('corbeille.noteSupprimee', { titre: 'Statut' }));
    await page.click('.toast button.link');
    await attendreQue(async () => (await lire(id)).supprime === false, { delai: 5000 });
    assert.ok((await lire(id)).hlc > supprimee.hlc, 'a fresh stamp, so phones get it back');
  });

  test('"Tout refermer" and "Tout ouvrir" fold and unfold every group', async () => {
    const id = await nouvelleNote('Menu');
    const g1 = await app.appeler('grouper', { noteId: id, ids: [await carteTexte(id, 'x')], options: { titre: 'Un' } });
    const g2 = await app.appeler('grouper', { noteId: id, ids: [await carteTexte(id, 'y')], options: { titre: 'Deux' } });
    await app.ouvrirNote(id);
    await page.click('.menu-note');
    await page.waitForSelector('.sheet .menu-plis', ATTENTE);
    await (await page.$$('.sheet .menu-plis .btn'))[1].click();
    await page.waitForFunction(() => document.querySelectorAll('.group.folded').length === 2, ATTENTE);
    assert.deepEqual((await app.appeler('plis', { noteId: id })).sort(), [g1, g2].sort());
    await page.click('.menu-note');
    await page.waitForSelector('.sheet .menu-plis', ATTENTE);
    await (await page.$$('.sheet .menu-plis .btn'))[0].click();
    await page.waitForFunction(() => document.querySelectorAll('.group.folded').length === 0, ATTENTE);
    assert.deepEqual(await app.appeler('plis', { noteId: id }), []);
    await app.retourListe();
  });
});

describe('undo stays in its field', () => {
  const ctrl = async (touche, shift = false) => {
    await page.keyboard.down('Control');
    if (shift) await page.keyboard.down('Shift');
    await page.keyboard.press(touche);
    if (shift) await page.keyboard.up('Shift');
    await page.keyboard.up('Control');
  };
  const annuler = async (fois = 1) => {
    for (let i = 0; i < fois; i++) await ctrl('z');
  };
  /** A click on an empty part of the page: the date line, which nothing edits. */
  const cliquerDehors = async () => {
    await page.click('.date-ligne');
    await page.waitForFunction(() => document.activeElement === document.body, ATTENTE);
  };
  const titreAffiche = () => page.$eval('.page-title', (t) => t.value);
  const carteAffichee = (carte) =>
    page.$eval(`.rich[data-t="${carte}"]`, (ed) => Array.from(ed.children, (l) => l.textContent.replace(/\u00a0/g, ' ')).join('\n'));
  const auBout = async (selecteur) => {
    await page.click(selecteur);
    await page.keyboard.press('End');
    await page.keyboard.down('Control');
    await page.keyboard.press('End');
    await page.keyboard.up('Control');
  };

  // Each row builds its note, acts on the real page and answers what the
  // screen must show: { titre }, { carte: [id, text] }, { groupe: [id, title] };
  // the same must be stored, which is read again after a restart of the program.
  const lignes = [
    ['title: Ctrl+Z goes back one word, Ctrl+Y and Ctrl+Shift+Z forward', async () => {
      const id = await nouvelleNote('Réunion');
      await app.ouvrirNote(id);
      await auBout('.page-title');
      await page.keyboard.type(' lundi matin');
      await annuler();
      assert.equal(await titreAffiche(), 'Réunion lundi');
      await annuler(5);
      assert.equal(await titreAffiche(), 'Réunion', 'never before the text the title was opened with');
      await ctrl('y');
      await ctrl('z', true);
      assert.equal(await titreAffiche(), 'Réunion lundi matin');
      await annuler();
      return { id, titre: 'Réunion lundi' };
    }],
    ['text card: Ctrl+Z after a click outside changes nothing', async () => {
      const id = await nouvelleNote('Carte dehors');
      const carte = await carteTexte(id, '');
      await app.ouvrirNote(id);
      await page.click(`.rich[data-t="${carte}"]`);
      await page.keyboard.type('Une ligne de texte');
      await cliquerDehors();
      await annuler(3);
      return { id, titre: 'Carte dehors', carte: [carte, 'Une ligne de texte'] };
    }],
    ['title: Ctrl+Z after a click outside changes nothing', async () => {
      const id = await nouvelleNote('Titre');
      await app.ouvrirNote(id);
      await auBout('.page-title');
      await page.keyboard.type(' dehors');
      await cliquerDehors();
      await annuler(2);
      return { id, titre: 'Titre dehors' };
    }],
    ['checklist line: a new item and a tick are steps; undo unticks, then the item goes back empty', async () => {
      const id = await nouvelleNote('Courses');
      const carte = await carteTexte(id, '⬜ pain');
      await app.ouvrirNote(id);
      await curseur(carte, 0, -1);
      await page.keyboard.press('Enter');
      await page.keyboard.type('lait');
      await cliquerMarque(carte, 1);
      await page.waitForFunction((c) => document.querySelector(`.rich[data-t="${c}"]`).textContent.includes('✅'), ATTENTE, carte);
      await annuler();
      assert.equal(await carteAffichee(carte), '⬜ pain\n⬜ lait');
      await annuler();
      assert.equal(await carteAffichee(carte), '⬜ pain\n⬜ ');
      await ctrl('y');
      return { id, carte: [carte, '⬜ pain\n⬜ lait'] };
    }],
    ['after a card deletion, Ctrl+Z touches neither the title typed before nor the other card', async () => {
      const id = await nouvelleNote('Chantier');
      const garder = await carteTexte(id, 'garder');
      const jeter = await carteTexte(id, 'jeter');
      await app.ouvrirNote(id);
      await auBout('.page-title');
      await page.keyboard.type(' nord');
      await page.click(`[data-id="${jeter}"] .trash`);
      await page.waitForSelector('.sheet .btn.danger', ATTENTE);
      await page.click('.sheet .btn.danger');
      await page.waitForFunction((c) => !document.querySelector(`[data-id="${c}"]`), ATTENTE, jeter);
      await annuler(2);
      assert.equal((await lire(id)).blocs.length, 1);
      return { id, titre: 'Chantier nord', carte: [garder, 'garder'] };
    }],
    ['group title: one word back inside, nothing after a click outside', async () => {
      const id = await nouvelleNote('Pièces');
      const groupe = await app.appeler('grouper', { noteId: id, ids: [await carteTexte(id, 'prise')], options: { titre: 'Salon' } });
      await app.ouvrirNote(id);
      const champ = `[data-group="${groupe}"] .group-title`;
      await auBout(champ);
      await page.keyboard.type(' du bas');
      await annuler();
      await cliquerDehors();
      await annuler(2);
      assert.equal(await page.$eval(champ, (t) => t.value), 'Salon du');
      return { id, groupe: [groupe, 'Salon du'] };
    }],
    ['after reopening the note, undo stops at the text the card had then', async () => {
      const id = await nouvelleNote('Rouverte');
      const carte = await carteTexte(id, '');
      await app.ouvrirNote(id);
      await page.click(`.rich[data-t="${carte}"]`);
      await page.keyboard.type('premier');
      await app.retourListe();
      await app.ouvrirNote(id);
      await auBout(`.rich[data-t="${carte}"]`);
      await page.keyboard.type(' second');
      await annuler(4);
      return { id, carte: [carte, 'premier'] };
    }],
  ];

  const attendus = [];
  for (const [nom, agir] of lignes) {
    test(nom, async () => {
      const a = await agir();
      if (a.titre !== undefined) assert.equal(await titreAffiche(), a.titre);
      if (a.carte) assert.equal(await carteAffichee(a.carte[0]), a.carte[1]);
      await app.retourListe();
      attendus.push([nom, a]);
    });
  }

  test('after a restart, the store holds what each row showed', async () => {
    assert.equal(attendus.length, lignes.length);
    await app.redemarrer();
    page = app.page;
    for (const [nom, a] of attendus) {
      const note = await lire(a.id);
      assert.ok(note && !note.supprime, `${nom}: note kept`);
      if (a.titre !== undefined) assert.equal(note.titre, a.titre, nom);
      for (const [bloc, attendu] of [a.carte, a.groupe].filter(Boolean)) assert.equal(note.blocs.find((b) => b.id === bloc)?.texte, attendu, nom);
    }
  });
});

describe('versions', () => {
  /** What a phone does: an `envoyer` request to the LAN hub, `code` and `version` written last. */
  async function envoyerCommeTelephone(notes) {
    const code = await app.appeler('codeSynchro');
    const reponse = await fetch(`http://127.0.0.1:${app.portLan}/synchro`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ type: 'envoyer', notes, dossiers: [], code, version: 2 }),
    });
    assert.deepEqual(await reponse.json(), { ok: true });
  }
  const tamponTelephone = (ms) => `${String(ms).padStart(15, '0')}:00000:telephone-e2e`;
  /** Counts the notices shown from now on, whatever watched the toasts before. */
  async function compterAvis() {
    await page.evaluate((avis) => {
      window.__avisE2e = 0;
      window.__observateurAvisE2e?.disconnect();
      window.__observateurAvisE2e = new MutationObserver((changements) => {
        for (const c of changements)
          for (const n of c.addedNodes) if (n.classList?.contains('toast') && n.firstChild?.textContent === avis) window.__avisE2e++;
      });
      window.__observateurAvisE2e.observe(document.body, { childList: true });
    }, texte('versions.avis'));
    return () => page.evaluate(() => window.__avisE2e);
  }
  const titreAffiche = () => page.$eval('.ecran-note .page-title', (c) => c.value);

  test('a phone edit within a minute of the PC\'s: the notice once, the PC\'s text in Versions, restored', async () => {
    const id = await nouvelleNote('Compteur : 1250 kWh');
    await app.ouvrirNote(id);
    const avis = await compterAvis();
    const pc = await lire(id);
    const duTelephone = tamponTelephone(Date.now() + 2000);
    await envoyerCommeTelephone([{ ...pc, titre: 'Compteur : 1310 kWh', hlc: duTelephone, appareil: 'telephone-e2e' }]);

    await app.attendre((t) => document.querySelector('.ecran-note .page-title')?.value === t, 'Compteur : 1310 kWh');
    await attendreQue(async () => (await avis()) === 1, { message: 'the notice' });

    await page.click('.menu-note');
    await page.waitForSelector('.sheet .btn', ATTENTE);
    await page.evaluate((t) => Array.from(document.querySelectorAll('.sheet .btn')).find((b) => b.textContent === t).click(), '🕓 ' + texte('versions.menu'));
    await page.waitForSelector('.versions-note .version-ligne', ATTENTE);
    const lignes = await page.$$eval('.version-ligne', (ls) => ls.map((l) => l.textContent));
    assert.equal(lignes.length, 1);
    assert.match(lignes[0], new RegExp(texte('versions.cetOrdinateur') + '.*Compteur : 1250 kWh'));
    await page.click('.version-ligne');
    await page.waitForSelector('.version-lue .version-titre', ATTENTE);
    assert.equal(await page.$eval('.version-lue .version-titre', (t) => t.textContent), 'Compteur : 1250 kWh');
    assert.equal(await page.$$eval('.version-lue input, .version-lue [contenteditable="true"]', (c) => c.length), 0, 'read-only');
    await page.click('.restaurer-version');
    await app.attendre((t) => document.querySelector('.ecran-note .page-title')?.value === t, 'Compteur : 1250 kWh');
    const restauree = await lire(id);
    assert.equal(restauree.titre, 'Compteur : 1250 kWh');
    assert.equal(restauree.appareil, await app.appeler('appareil'), 'a new edit of this PC, for the phone to take');
    assert.ok(restauree.hlc > duTelephone, 'a stamp that wins over the phone\'s');
    const versions = await app.appeler('versions', { noteId: id });
    assert.deepEqual(versions.map((v) => [v.apercu, v.local]), [['Compteur : 1310 kWh', false], ['Compteur : 1250 kWh', true]]);

    // Told once: opening the note again says nothing more.
    await app.ouvrirNote(id);
    await app.auRepos();
    assert.equal(await avis(), 1);
    assert.equal(await titreAffiche(), 'Compteur : 1250 kWh');
    await app.retourListe();
  });

  test('a merge while the note is closed is told when it is opened, once', async () => {
    const id = await nouvelleNote('Gaine : 3 m');
    const avis = await compterAvis();
    await envoyerCommeTelephone([{ ...(await lire(id)), titre: 'Gaine : 5 m', hlc: tamponTelephone(Date.now() + 2000), appareil: 'telephone-e2e' }]);
    await app.ouvrirNote(id);
    await attendreQue(async () => (await avis()) === 1, { message: 'the notice' });
    assert.equal(await titreAffiche(), 'Gaine : 5 m');
    await app.ouvrirNote(id);
    await app.auRepos();
    assert.equal(await avis(), 1);
    assert.deepEqual((await app.appeler('versions', { noteId: id })).map((v) => v.apercu), ['Gaine : 3 m']);
    await app.retourListe();
  });
});
