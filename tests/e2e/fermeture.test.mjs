// Closing the program never loses typing: text typed just before the window
// closes (or SIGTERM arrives) is found after a restart, an untouched new note
// does not survive, a save that fails says so and Retry stores it, and the
// window never leaves our page for a data: document.

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { attendreQue, demarrer } from './fieldleaf.mjs';
import { texte } from './textes.mjs';

const ATTENTE = { timeout: 20_000 };

let app;
let page;

before(async () => {
  app = await demarrer();
  await app.choisirLangue('fr');
  page = app.page;
});

after(async () => {
  await app?.arreter();
});

async function pret() {
  page = app.page;
  await page.waitForSelector('html[data-pret]', ATTENTE);
}

async function nouvelleNote(titre) {
  const note = await app.appeler('creer', { dossierId: null });
  await app.appeler('titre', { noteId: note.id, texte: titre });
  const carte = await app.appeler('ajouterTexte', { noteId: note.id, groupe: null });
  return { id: note.id, carte };
}

async function ouvrir(id) {
  if (await page.$('.ecran-note')) {
    await page.keyboard.press('Escape');
    await page.waitForSelector('.ecran-note', { hidden: true, ...ATTENTE });
  }
  await page.waitForSelector(`.swipe[data-id="${id}"] .card`, ATTENTE);
  await page.click(`.swipe[data-id="${id}"] .card`);
  await page.waitForSelector('.ecran-note .blocks[data-rendus]:not([data-rendus="0"])', ATTENTE);
}

/** Types into the title and the card, then leaves no time for the 400 ms timer. */
async function taper(carte, suffixe) {
  await page.click('.page-title');
  await page.keyboard.press('End');
  await page.keyboard.type(` ${suffixe}`);
  await page.click(`.rich[data-t="${carte}"]`);
  await page.keyboard.type(`mesure ${suffixe}`);
}

const fermetures = [
  // The close button, Alt+F4 and Ctrl+Q all reach the window's close; so does window.close().
  ['the window is closed', async () => {
    await page.evaluate(() => setTimeout(() => window.close(), 0));
    const fin = await app.fin;
    assert.deepEqual(fin, { code: 0, signal: null });
    await app.redemarrer();
  }],
  ['SIGTERM arrives', async () => {
    const fin = await app.fermer();
    assert.deepEqual(fin, { code: 0, signal: null });
    await app.redemarrer();
  }],
];

describe('closing', () => {
  for (const [cas, fermer] of fermetures) {
    test(`typing in the last moment is stored when ${cas}`, async () => {
      await pret();
      const { id, carte } = await nouvelleNote('Relevé');
      await ouvrir(id);
      await taper(carte, 'B12');
      await fermer();
      await pret();
      const note = await app.appeler('lire', { id });
      assert.equal(note.titre, 'Relevé B12');
      assert.match(note.blocs.find((b) => b.id === carte).texte, /mesure B12/);
    });
  }

  test('a new note left untouched when the window closes is discarded', async () => {
    await pret();
    const avant = (await app.appeler('notes')).length;
    await page.click('.fab');
    await page.waitForSelector('.ecran-note', ATTENTE);
    await page.waitForFunction(() => document.activeElement?.classList.contains('page-title'), ATTENTE);
    assert.equal((await app.appeler('notes')).length, avant + 1);
    await fermetures[0][1]();
    await pret();
    assert.equal((await app.appeler('notes')).length, avant);
  });
});

describe('a save that fails', () => {
  test('shows a toast; the text stays in its field; Retry stores it', async () => {
    await pret();
    const { id, carte } = await nouvelleNote('Panne');
    await ouvrir(id);
    // The card's saves fail until the test lets them through.
    await page.evaluate(async () => {
      const hote = await window.hotePret;
      window.__refuser = true;
      if (!hote.__appelerReel) hote.__appelerReel = hote.appeler.bind(hote);
      hote.appeler = (numero, operation, args) =>
        window.__refuser && operation === 'texteEditeur'
          ? hote.__appelerReel(numero, 'ecrireMeta', JSON.stringify({ cle: 'horloge', valeur: 'x' }))
          : hote.__appelerReel(numero, operation, args);
    });
    await page.click(`.rich[data-t="${carte}"]`);
    await page.keyboard.type('compteur 4512');
    const toast = await page.waitForSelector('.toast', ATTENTE);
    assert.equal(await toast.$eval('span', (s) => s.textContent), texte('note.sauvegardeEchouee'));
    assert.equal(await toast.$eval('button', (b) => b.textContent), texte('note.reessayer'));
    assert.equal((await app.appeler('lire', { id })).blocs.find((b) => b.id === carte).texte, '');

    // Adding a card flushes (failing again) and renders the note from the store.
    const rendus = await page.$eval('.blocks', (b) => Number(b.dataset.rendus));
    await page.click('.add-bar .ajout-texte');
    await page.waitForFunction((n) => Number(document.querySelector('.blocks').dataset.rendus) > n, ATTENTE, rendus);
    assert.equal(await page.$$eval('.blocks .rich', (l) => l.length), 2);
    assert.match(await page.$eval(`.rich[data-t="${carte}"]`, (e) => e.textContent), /compteur 4512/);

    await page.evaluate(() => (window.__refuser = false));
    await page.click('.toast button');
    const stocke = () => app.appeler('lire', { id }).then((n) => n.blocs.find((b) => b.id === carte).texte);
    await attendreQue(async () => /compteur 4512/.test(await stocke()), { delai: 10_000, message: 'text stored on Retry' });
  });
});

describe('leaving a note', () => {
  test('keys typed between Back and the list showing are stored', async () => {
    await pret();
    const { id, carte } = await nouvelleNote('Retour');
    await ouvrir(id);
    // Leaving ends with jeterSiVide: its answer is held back, so the note stays on screen a while.
    await page.evaluate(async () => {
      const hote = await window.hotePret;
      if (!hote.__appelerReel) hote.__appelerReel = hote.appeler.bind(hote);
      hote.appeler = (numero, operation, args) =>
        operation === 'jeterSiVide'
          ? // A slow answer is the case tested: 1.5 s, far longer than the keys typed meanwhile.
            setTimeout(() => hote.__appelerReel(numero, operation, args), 1500)
          : hote.__appelerReel(numero, operation, args);
    });
    await page.click(`.rich[data-t="${carte}"]`);
    await page.keyboard.type('avant');
    // Back from inside the card (Escape would first leave the field).
    await page.keyboard.down('Control');
    await page.keyboard.press('w');
    await page.keyboard.up('Control');
    await app.auRepos();
    assert.ok(await page.$('.ecran-note'), 'the note is still on screen');
    await page.keyboard.type(' pendant');
    await page.waitForSelector('.ecran-note', { hidden: true, ...ATTENTE });
    const stocke = () => app.appeler('lire', { id }).then((n) => n.blocs.find((b) => b.id === carte).texte);
    await attendreQue(async () => /pendant/.test(await stocke()), { delai: 10_000, message: 'keys stored' });
    assert.match(await stocke(), /avant pendant/);
    await page.evaluate(async () => {
      const hote = await window.hotePret;
      hote.appeler = hote.__appelerReel;
    });
  });
});

describe('the bridge stays with our page', () => {
  const adresses = [
    ['data:', () => 'data:text/html,<p id="etranger">x</p>'],
    ['blob:', () => URL.createObjectURL(new Blob(['<p id="etranger">x</p>'], { type: 'text/html' }))],
  ];
  for (const [schema, adresse] of adresses) {
    test(`a ${schema} address is never loaded in the window`, async () => {
      await pret();
      await page.evaluate((source) => {
        location.href = new Function(`return (${source})()`)();
      }, adresse.toString());
      // A refused load leaves nothing to wait for: the half second is the time
      // such a small document would take to show, had it been let through.
      await new Promise((r) => setTimeout(r, 500));
      assert.match(page.url(), /^fieldleaf:\/\/app\//);
      assert.equal(await page.$('#etranger'), null);
      assert.equal(typeof (await app.appeler('version')), 'string');
    });
  }
});

describe('a page that does not answer', () => {
  test('the window still closes, about 3 s after it was asked', async () => {
    await pret();
    await page.evaluate(async () => {
      const hote = await window.hotePret;
      const reel = hote.appeler.bind(hote);
      hote.appeler = (numero, operation, args) => {
        if (operation !== 'fermeture_prete') reel(numero, operation, args);
      };
    });
    const debut = Date.now();
    const fin = await app.fermer();
    const duree = Date.now() - debut;
    assert.deepEqual(fin, { code: 0, signal: null });
    assert.ok(duree >= 2500 && duree < 8000, `${duree} ms`);
    await app.redemarrer();
    await pret();
  });
});
