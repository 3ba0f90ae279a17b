// The keyboard alone on the real program: a note created, titled and given a
// checklist, Back, marked done and filed from the row's action sheet, the
// settings opened and left; a double click and a double "+" act once; the
// narrow widths never scroll sideways. Captures of the keyboard focus on a row
// and in a sheet go to /tmp/shots (FIELDLEAF_CAPTURES names another folder).

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { attendreQue, demarrer } from './fieldleaf.mjs';
import { image } from './images.mjs';
import { texte } from './textes.mjs';

const CAPTURES = process.env.FIELDLEAF_CAPTURES ?? '/tmp/shots';

const ATTENTE = { timeout: 20_000 };
let app;
let page;

before(async () => {
  app = await demarrer();
  await app.choisirLangue('fr');
  page = app.page;
  await page.setViewport({ width: 1100, height: 800 });
  await app.suivreToasts();
  mkdirSync(CAPTURES, { recursive: true });
});

after(async () => {
  await app?.arreter();
});

const focus = () =>
  page.evaluate(() => {
    const el = document.activeElement;
    return el ? { tag: el.tagName, classe: el.className, texte: (el.textContent ?? '').trim().slice(0, 60), dansFeuille: !!el.closest('.sheet-backdrop') } : null;
  });
const correspond = (selecteur) => page.evaluate((s) => !!document.activeElement?.matches(s), selecteur);

/** Presses Tab until the focused element matches `selecteur`; fails after `max` presses. */
async function tabJusqua(selecteur, max = 60) {
  for (let i = 0; i < max; i++) {
    if (await correspond(selecteur)) return;
    await page.keyboard.press('Tab');
  }
  assert.fail(`Tab never reached ${selecteur} (focus: ${JSON.stringify(await focus())})`);
}

async function combinaison(...touches) {
  for (const t of touches) await page.keyboard.down(t);
  for (const t of [...touches].reverse()) await page.keyboard.up(t);
}

const notes = () => app.appeler('notes');
const attendreListe = () => page.waitForSelector('.ecran.liste', ATTENTE);
const attendreNote = () => page.waitForSelector('.ecran-note .blocks[data-rendus]', ATTENTE);

describe('keyboard only', () => {
  let idNote;
  let idDossier;

  test('Ctrl+N, a title, a checklist through Ctrl+Shift+L, Escape twice back to the list', async () => {
    idDossier = await app.appeler('creerDossier', { nom: 'Chantier' });
    await attendreListe();
    const avant = new Set((await notes()).map((n) => n.id));
    await page.evaluate(() => document.activeElement?.blur());
    await combinaison('Control', 'n');
    await attendreNote();
    // The title field has the focus: type at once.
    await page.keyboard.type('Courses clavier');
    const nouvelles = (await notes()).filter((n) => !avant.has(n.id));
    assert.equal(nouvelles.length, 1);
    idNote = nouvelles[0].id;

    await tabJusqua('.add-bar .ajout-texte');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.activeElement?.matches('.text-block .rich'), ATTENTE);
    await page.keyboard.type('lait');
    await combinaison('Control', 'Shift', 'L');
    await page.keyboard.press('End');
    await page.keyboard.press('Enter');
    await page.keyboard.type('pain');
    assert.equal(await page.$eval('.format-bar [data-f="box"]', (b) => b.title), texte('clavier.infobulle', { nom: texte('riche.case'), touches: 'Ctrl+Maj+L' }));

    // Ctrl+B on the selected word: the bold button says so.
    await combinaison('Shift', 'Home');
    await combinaison('Control', 'b');
    assert.equal(await page.$eval('.format-bar [data-f="bold"]', (b) => b.getAttribute('aria-pressed')), 'true');
    await page.keyboard.press('End');

    // The first Escape leaves the editor, the second goes back.
    await page.keyboard.press('Escape');
    assert.ok(await page.$('.ecran-note'), 'still on the note after the first Escape');
    assert.equal(await correspond('.rich'), false);
    await page.keyboard.press('Escape');
    await attendreListe();

    const note = (await notes()).find((n) => n.id === idNote);
    assert.equal(note.titre, 'Courses clavier');
    const carte = note.blocs.find((b) => b.type === 'texte');
    assert.equal(carte.texte, '⬜ lait\n⬜ pain');
    assert.match(carte.html ?? '', /<b>/);
  });

  test('Tab reaches the row; Shift+F10 opens its sheet; done, then filed, from the keyboard', async () => {
    await page.waitForSelector(`.swipe[data-id="${idNote}"]`, ATTENTE);
    await page.evaluate(() => document.activeElement?.blur());
    await tabJusqua(`.swipe[data-id="${idNote}"] .card`);
    // The row's own tools show while it has the focus.
    assert.equal(await page.$eval(`.swipe[data-id="${idNote}"] .hover-actions`, (b) => getComputedStyle(b).display), 'flex');
    await page.screenshot({ path: path.join(CAPTURES, 'clavier-ligne.png') });

    await combinaison('Shift', 'F10');
    await page.waitForSelector('.sheet-backdrop', ATTENTE);
    const f = await focus();
    assert.ok(f.dansFeuille, 'the sheet took the focus');
    assert.equal(f.texte, '✓ ' + texte('liste.marquerTraitee'));
    // Tab goes round the sheet, never to the page behind.
    for (let i = 0; i < 7; i++) {
      await page.keyboard.press('Tab');
      assert.ok((await focus()).dansFeuille, `Tab ${i + 1} stays in the sheet`);
    }
    await tabJusqua('.sheet-backdrop .btn.wide:first-of-type');
    await page.screenshot({ path: path.join(CAPTURES, 'clavier-feuille.png') });
    await page.keyboard.press('Enter');
    await page.waitForFunction((id) => !document.querySelector(`.swipe[data-id="${id}"]`), ATTENTE, idNote);
    assert.equal((await notes()).find((n) => n.id === idNote).statut, 'traite');

    // To the "Traité" tab, then the row's sheet again: "Ranger", then the folder.
    await page.evaluate(() => document.activeElement?.blur());
    await tabJusqua('.vue[data-onglet="traite"]');
    await page.keyboard.press('Enter');
    await page.waitForSelector(`.swipe[data-id="${idNote}"]`, ATTENTE);
    await page.evaluate(() => document.activeElement?.blur());
    await tabJusqua(`.swipe[data-id="${idNote}"] .card`);
    await page.keyboard.press('ContextMenu');
    await page.waitForSelector('.sheet-backdrop', ATTENTE);
    await tabJusqua('.sheet-backdrop button:nth-of-type(2)');
    assert.equal((await focus()).texte, '📁 ' + texte('liste.ranger'));
    await page.keyboard.press('Enter');
    await page.waitForSelector('.dossiers-sheet', ATTENTE);
    await page.waitForFunction(() => document.activeElement?.closest('.dossiers-sheet'), ATTENTE);
    assert.equal((await focus()).texte, '📁 Chantier');
    await page.keyboard.press('Enter');
    await attendreQue(async () => (await notes()).find((n) => n.id === idNote).dossier_id === idDossier, { delai: 10_000, message: 'note filed' });
    assert.equal((await notes()).find((n) => n.id === idNote).dossier_id, idDossier);
    assert.ok((await app.toasts()).some((t) => t.includes(texte('dossiers.rangee', { nom: 'Chantier' }))));
    // The focus came back to the page, not lost under a closed sheet.
    assert.equal(await page.$('.sheet-backdrop'), null);
  });

  test('Ctrl+, opens the settings; Escape comes back to the list', async () => {
    await combinaison('Control', ',');
    await page.waitForSelector('.ecran-reglages', ATTENTE);
    await page.keyboard.press('Escape');
    await attendreListe();
  });

  test('F2 on a folder of the sidebar renames it', async () => {
    await page.evaluate(() => document.activeElement?.blur());
    await tabJusqua(`.dossiers-cote .dossier-ligne[data-dossier="${idDossier}"] .filtre`);
    // Its tools come next in the tab order, shown without a mouse over the line.
    await page.keyboard.press('Tab');
    assert.equal(await correspond('.dossiers-cote .outils .tool'), true);
    assert.equal(await page.evaluate(() => getComputedStyle(document.activeElement.closest('.outils')).opacity), '1');
    await combinaison('Shift', 'Tab');
    await page.keyboard.press('F2');
    await page.waitForSelector('.sheet-backdrop input', ATTENTE);
    assert.equal(await page.$eval('.sheet-backdrop input', (c) => c.value), 'Chantier');
    await page.keyboard.press('End');
    await page.keyboard.type(' nord');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => [...document.querySelectorAll('.dossiers-cote .nom')].some((n) => n.textContent.includes('Chantier nord')), ATTENTE);
  });
});

describe('no double actions', () => {
  test('a double click on a row opens the note once: one Back returns to the list', async () => {
    const note = await app.appeler('creer', { dossierId: null });
    await app.appeler('titre', { noteId: note.id, texte: 'Double clic' });
    await page.evaluate(() => document.querySelector('.vue[data-onglet="tous"]')?.click());
    const carte = `.swipe[data-id="${note.id}"] .card`;
    await page.waitForSelector(carte, ATTENTE);
    const boite = await (await page.$(carte)).boundingBox();
    await page.mouse.click(boite.x + 40, boite.y + 20, { count: 2 });
    await attendreNote();
    // A second push from the second click would have run by now.
    await app.auRepos();
    await page.click('.note-haut .back');
    await attendreListe();
    await app.auRepos();
    assert.ok(await page.$('.ecran.liste'), 'still on the list: the note was pushed once');
  });

  test('a double "+" makes one note', async () => {
    await attendreListe();
    const avant = (await notes()).length;
    const boite = await (await page.$('.fab')).boundingBox();
    await page.mouse.click(boite.x + 30, boite.y + 30, { count: 2 });
    await attendreNote();
    await app.auRepos();
    await page.keyboard.type('Une seule');
    await page.click('.note-haut .back');
    await attendreListe();
    assert.equal((await notes()).length, avant + 1);
  });

  test('Ctrl+N on a note opens a new one in its place: one Back leads to the list', async () => {
    const id = await app.ouvrirNouvelleNote('Première');
    await attendreNote();
    const avant = (await notes()).length;
    await combinaison('Control', 'n');
    try {
      await page.waitForFunction(() => !!document.activeElement?.matches('.ecran-note .page-title') && document.activeElement.value === '', ATTENTE);
      await page.keyboard.type('Seconde');
      await page.keyboard.press('Escape');
      await page.keyboard.press('Escape');
      await attendreListe();
    } finally {
      if (await page.$('.ecran-note')) await app.retourListe();
    }
    const apres = await notes();
    assert.equal(apres.length, avant + 1);
    assert.ok(apres.some((n) => n.titre === 'Seconde'));
    assert.equal(apres.find((n) => n.id === id).titre, 'Première');
  });

  test('"Texte" pushed twice quickly adds one card', async () => {
    const id = await app.ouvrirNouvelleNote('Texte double');
    await attendreNote();
    await page.$eval('.add-bar .ajout-texte', (b) => {
      b.click();
      b.click();
    });
    await page.waitForSelector('.text-block', ATTENTE);
    // The second click's call, had it been sent, is answered by then.
    await app.auRepos();
    assert.equal((await app.appeler('lire', { id })).blocs.length, 1);
    await app.retourListe();
  });
});

describe('narrow windows', () => {
  for (const largeur of [360, 560]) {
    test(`${largeur} px: neither the list nor a note with a group scrolls sideways`, async () => {
      const n = await app.appeler('creer', { dossierId: null });
      await app.appeler('titre', { noteId: n.id, texte: 'Réunion de chantier du bâtiment administratif et des logements' });
      const a = await app.appeler('ajouterTexte', { noteId: n.id, groupe: null });
      await app.appeler('texte', { noteId: n.id, carteId: a, texte: 'un texte' });
      await app.appeler('grouper', { noteId: n.id, ids: [a], options: { titre: 'Salle de bain du premier étage' } });
      await page.setViewport({ width: largeur, height: 740 });
      try {
        await verifierLargeur(largeur, n.id);
      } finally {
        if (await page.$('.ecran-note')) await app.retourListe();
        await page.setViewport({ width: 1100, height: 800 });
      }
    });
  }

  async function verifierLargeur(largeur, id) {
    await attendreListe();
    await app.auRepos();
    // How far the page can be scrolled sideways.
    const debord = () =>
      page.evaluate(() => {
        const y = window.scrollY;
        window.scrollTo(100000, y);
        const x = window.scrollX;
        window.scrollTo(0, y);
        return x;
      });
    // What reaches past the window's right edge, to say why it failed.
    const depassent = () =>
      page.evaluate(() => {
        const w = document.documentElement.clientWidth;
        return [...document.querySelectorAll('body *')]
          .filter((e) => e.getBoundingClientRect().right > w + 0.5)
          .slice(0, 8)
          .map((e) => `${e.tagName.toLowerCase()}.${e.className} ${Math.round(e.getBoundingClientRect().right)}`);
      });
    assert.equal(await debord(), 0, `list: ${JSON.stringify(await depassent())}`);
    // A mouse does not swipe: the tip is in the page (never dismissed here) but not shown.
    assert.ok(await page.$('.swipe-hint'));
    assert.equal(await page.evaluate(() => matchMedia('(hover: hover)').matches), true);
    assert.equal(await page.evaluate(() => [...document.querySelectorAll('.swipe-hint')].filter((b) => getComputedStyle(b).display !== 'none').length), 0);
    await app.ouvrirNote(id);
    await app.auRepos();
    assert.equal(await debord(), 0, `note: ${JSON.stringify(await depassent())}`);
    // Every control of the group stays inside the window.
    const hors = await page.evaluate(() =>
      [...document.querySelectorAll('.group button, .block button, .note-haut button')]
        .filter((b) => b.getBoundingClientRect().width > 0)
        .filter((b) => b.getBoundingClientRect().right > document.documentElement.clientWidth + 0.5)
        .map((b) => b.textContent.trim()),
    );
    assert.deepEqual(hors, []);
    assert.equal(await page.$eval('.page-title', (c) => getComputedStyle(c).textOverflow), 'ellipsis');
    await page.screenshot({ path: path.join(CAPTURES, `clavier-note-${largeur}.png`) });
  }
});

describe('accessible names', () => {
  test('the accessibility tree names each card by its number and a photo by its comment', async () => {
    const n = await app.appeler('creer', { dossierId: null });
    await app.appeler('titre', { noteId: n.id, texte: 'Noms accessibles' });
    await app.appeler('ajouterTexte', { noteId: n.id, groupe: null });
    await app.appeler('ajouterTexte', { noteId: n.id, groupe: null });
    const photo = `data:image/jpeg;base64,${await image(page, { largeur: 160, hauteur: 120, qualite: 0.8 })}`;
    const photoId = await app.appeler('ajouterPhoto', { noteId: n.id, base64: photo, groupe: null });
    await app.appeler('texte', { noteId: n.id, carteId: photoId, texte: 'Fissure au-dessus de la porte' });
    await app.ouvrirNote(n.id);
    await attendreNote();
    await page.waitForSelector('img.vignette', ATTENTE);

    const noms = [];
    const parcourir = (noeud) => {
      if (noeud.name) noms.push(noeud.name);
      for (const enfant of noeud.children ?? []) parcourir(enfant);
    };
    parcourir(await page.accessibility.snapshot({ interestingOnly: true }));
    for (const attendu of ['Sélectionner la carte 1', 'Sélectionner la carte 2', 'Sélectionner la carte 3', 'Supprimer la carte 3', 'Fissure au-dessus de la porte']) {
      assert.ok(noms.includes(attendu), `${attendu} is not in the accessibility tree: ${JSON.stringify(noms)}`);
    }
    // The photo takes the focus and opens in the viewer with Enter.
    await page.focus('img.vignette');
    await page.keyboard.press('Enter');
    await page.waitForSelector('.lightbox', ATTENTE);
    await page.keyboard.press('Escape');
    await page.waitForSelector('.lightbox', { hidden: true, ...ATTENTE });
    await app.retourListe();
  });
});
