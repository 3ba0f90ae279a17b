// The note list with 1,500 notes on the real program: the page holds only the
// rows near the viewport whatever the tab's size, scrolls to the tab's last
// note, comes back from a note at the same place at once, drags a row far down
// onto a folder, searches, and moves through the whole tab with the keys.
// One program and one store for the whole file.

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { demarrer } from './fieldleaf.mjs';
import { image } from './images.mjs';

const N = 1500;
const ATTENTE = { timeout: 60_000 };
let app;
let page;
let dossier;


/**
 * Runs `action` (a change stored through the bridge) and waits until the list
 * took it in: the host's change event came and the page's read that follows
 * was answered (at least one answer past the action's own), then the rows.
 */
async function changerPuisAttendreListe(action) {
  await app.ecouterEvenements();
  const changements = (await app.evenements()).filter((e) => e.nom === 'changement').length;
  const reponses = (await app.reponses()).length;
  await action();
  await app.attendreEvenement('changement', changements + 1);
  await app.attendre((n) => window.__reponsesE2e.length >= n, reponses + 2);
  await app.auRepos();
  await attendreLignes();
}
const demande = (args) => app.appeler('liste', { recherche: '', dossier: 'all', tri: 'modif-recent', langue: 'fr', ...args });

/** Rows and placeholders in the page, with what the viewport shows under the sticky header. */
const etat = () =>
  page.evaluate(() => {
    const liste = document.querySelector('.ecran.liste .list');
    const haut = document.querySelector('.ecran.liste .top').getBoundingClientRect().bottom;
    const enVue = (el) => {
      const r = el.getBoundingClientRect();
      return r.bottom > haut && r.top < innerHeight;
    };
    const rangs = [...liste.querySelectorAll(':scope > [data-index]')];
    const lignes = rangs.filter((e) => e.classList.contains('swipe'));
    return {
      rangs: rangs.length,
      elements: document.getElementsByTagName('*').length,
      attentesEnVue: rangs.filter((e) => e.classList.contains('ligne-attente') && enVue(e)).length,
      visibles: lignes.filter(enVue).map((e) => ({ index: Number(e.dataset.index), titre: e.querySelector('.card-text').textContent })),
      hauteurs: [...new Set(lignes.map((e) => e.getBoundingClientRect().height))],
      ecarts: [...new Set(lignes.slice(1).map((e, i) => e.getBoundingClientRect().top - lignes[i].getBoundingClientRect().top))],
      hauteurListe: liste.getBoundingClientRect().height,
      avecVignette: lignes.filter((e) => e.querySelector('.thumb')).length,
      y: scrollY,
    };
  });
const nbOnglet = () => page.$eval('.vues .vue.on .nb', (e) => Number(e.textContent));
/** Waits until the viewport shows rows and no placeholder. */
const attendreLignes = () =>
  page.waitForFunction(() => {
    const liste = document.querySelector('.ecran.liste .list');
    if (!liste) return false;
    const haut = document.querySelector('.ecran.liste .top').getBoundingClientRect().bottom;
    const enVue = (el) => {
      const r = el.getBoundingClientRect();
      return r.bottom > haut && r.top < innerHeight;
    };
    const rangs = [...liste.querySelectorAll(':scope > [data-index]')].filter(enVue);
    return rangs.length > 0 && rangs.every((e) => e.classList.contains('swipe'));
  }, ATTENTE);
async function onglet(nom) {
  await page.click(`.vues .vue[data-onglet="${nom}"]`);
  await page.waitForSelector(`.vues .vue.on[data-onglet="${nom}"]`, ATTENTE);
  await attendreLignes();
}
/** The row index that holds the focus, or null. */
const indexFocus = () => page.evaluate(() => Number(document.activeElement?.closest('.list [data-index]')?.dataset.index ?? NaN));

const messagesConsole = [];

before(async () => {
  app = await demarrer();
  await app.choisirLangue('fr');
  page = app.page;
  page.on('console', (m) => messagesConsole.push(m.text()));
  page.on('pageerror', (e) => messagesConsole.push(String(e)));
  await page.waitForSelector('.ecran.liste', ATTENTE);
  // Filled from the settings screen, so that the list does not follow each change.
  await page.click('.menu-btn');
  await page.waitForSelector('.sheet .btn', ATTENTE);
  await page.evaluate(() => [...document.querySelectorAll('.sheet .btn')].find((b) => b.textContent.startsWith('⚙️')).click());
  await page.waitForSelector('.ecran-reglages', ATTENTE);
  dossier = await app.appeler('creerDossier', { nom: 'Chantier A' });
  await page.evaluate(
    async (n, dossier, photo) => {
      const hote = await window.hotePret;
      let numero = 2_000_000_000;
      const attentes = new Map();
      hote.reponse.connect((k, ok, json) => attentes.get(k)?.(ok ? JSON.parse(json) : null));
      const appeler = (op, args) =>
        new Promise((r) => {
          const k = ++numero;
          attentes.set(k, r);
          hote.appeler(k, op, JSON.stringify(args));
        });
      for (let i = 0; i < n; i += 50) {
        await Promise.all(
          Array.from({ length: Math.min(50, n - i) }, async (_, k) => {
            const j = i + k;
            const note = await appeler('creer', { dossierId: j % 50 === 1 ? dossier : null });
            await appeler('titre', { noteId: note.id, texte: j === 777 ? 'Visite toiture' : `Relevé ${String(j).padStart(4, '0')}` });
            if (j % 3 === 0) await appeler('statut', { id: note.id, valeur: 'traite' });
            if (j % 100 === 7) await appeler('ajouterPhoto', { noteId: note.id, base64: photo, groupe: null });
          }),
        );
      }
    },
    N,
    dossier,
    `data:image/jpeg;base64,${await image(page, { largeur: 120, hauteur: 90, qualite: 0.8 })}`,
  );
  await page.click('.top .back');
  await attendreLignes();
});

after(async () => {
  await app?.arreter();
});

describe('long list', () => {
  test('the page holds a bounded number of rows whatever the tab size, each 72 px high and 80 px apart', async () => {
    for (const [nom, lignes] of [
      ['a_traiter', 1000],
      ['tous', N],
    ]) {
      await onglet(nom);
      assert.equal(await nbOnglet(), lignes);
      await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight / 2));
      await attendreLignes();
      const e = await etat();
      // In view (800 px) and a screen above and below: about 30 rows.
      assert.ok(e.rangs <= 34, `${e.rangs} rows in the page`);
      assert.ok(e.elements < 2000, `${e.elements} elements in the page`);
      assert.equal(e.hauteurListe, lignes * 80 - 8);
      assert.deepEqual(e.hauteurs, [72]);
      assert.deepEqual(e.ecarts, [80]);
    }
    // A row with a thumbnail keeps the height: "Relevé 0007" has a picture.
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.focus('input.recherche');
    await page.keyboard.type('0007');
    await page.waitForFunction(() => document.querySelector('.list .swipe .thumb'), ATTENTE);
    const e = await etat();
    assert.ok(e.avecVignette > 0);
    assert.deepEqual(e.hauteurs, [72]);
    await page.$eval('input.recherche', (champ) => champ.select());
    await page.keyboard.press('Backspace');
    await page.waitForFunction((n) => Number(document.querySelector('.vues .vue.on .nb').textContent) === n, ATTENTE, N);
  });

  test('scrolling to the bottom shows the last note of the tab', async () => {
    await onglet('tous');
    await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
    await attendreLignes();
    const { visibles } = await etat();
    const fin = await demande({ onglet: 'tous', debut: N - visibles.length, nombre: visibles.length });
    assert.equal(fin.nbLignes, N);
    assert.equal(visibles.at(-1).index, N - 1);
    assert.deepEqual(
      visibles.map((v) => v.titre),
      fin.notes.map((n) => n.titre),
    );
  });

  test('Back from a note returns to the same place with the rows shown at once', async () => {
    await onglet('tous');
    await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight / 2));
    await attendreLignes();
    const avant = await etat();
    const ouverte = avant.visibles[3];
    await page.click(`.list .swipe[data-index="${ouverte.index}"] .card`);
    await page.waitForSelector('.ecran-note .blocks[data-rendus]', ATTENTE);
    await app.auRepos();
    // What the list shows when it comes back into the page, before any answer of the core.
    const aLInsertion = await page.evaluate(
      () =>
        new Promise((resoudre) => {
          const obs = new MutationObserver(() => {
            const liste = document.querySelector('.ecran.liste .list');
            if (!liste) return;
            obs.disconnect();
            const haut = document.querySelector('.ecran.liste .top').getBoundingClientRect().bottom;
            const visibles = [...liste.querySelectorAll(':scope > .swipe')]
              .filter((e) => {
                const r = e.getBoundingClientRect();
                return r.bottom > haut && r.top < innerHeight;
              })
              .map((e) => ({ index: Number(e.dataset.index), titre: e.querySelector('.card-text').textContent }));
            resoudre({ y: scrollY, visibles, attentes: liste.querySelectorAll('.ligne-attente').length });
          });
          obs.observe(document.getElementById('app'), { childList: true });
          document.querySelector('.ecran-note .back').click();
        }),
    );
    assert.equal(aLInsertion.y, avant.y);
    assert.deepEqual(aLInsertion.visibles, avant.visibles);
    assert.equal(aLInsertion.attentes, 0);
    // The row opened has the focus again.
    assert.equal(await indexFocus(), ouverte.index);
    // Once the core's answers are in, nothing moved the list either.
    await attendreLignes();
    await app.auRepos();
    assert.equal((await etat()).y, avant.y);
  });

  test('a change stored elsewhere and a note marked done leave the list where it was', async () => {
    await onglet('tous');
    await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight / 3));
    await attendreLignes();
    const avant = await etat();
    assert.ok(avant.y > 0);
    // A phone renames a note far above the screen: it moves to the top of the
    // tab, the rows shown stay where they are.
    const loin = await demande({ onglet: 'tous', debut: 5, nombre: 1 });
    await changerPuisAttendreListe(() => app.appeler('titre', { noteId: loin.notes[0].id, texte: 'Renommée ailleurs' }));
    const apres = await etat();
    assert.equal(apres.y, avant.y);
    assert.deepEqual(apres.visibles, avant.visibles);

    // A note on screen marked done: the list is not thrown back to its top.
    // One still to do: a third of the notes are done already, and which ones
    // the screen shows depends on the order the batches were stored in.
    const enVue = await demande({ onglet: 'tous', debut: avant.visibles[0].index, nombre: avant.visibles.length });
    const montree = enVue.notes.find((n) => n.statut === 'a_traiter');
    assert.ok(montree, 'a note still to do on screen');
    await changerPuisAttendreListe(() => app.appeler('statut', { id: montree.id, valeur: 'traite' }));
    const ensuite = await etat();
    assert.equal(ensuite.y, avant.y);
    assert.equal(ensuite.attentesEnVue, 0);
  });

  test('a row far down dragged onto a folder goes there', async () => {
    await onglet('a_traiter');
    await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight * 0.8));
    await attendreLignes();
    const { visibles } = await etat();
    const cible = visibles[2];
    const id = await page.$eval(`.list .swipe[data-index="${cible.index}"]`, (e) => e.dataset.id);
    const contour = await page.evaluate((id) => {
      const source = document.querySelector(`.swipe[data-id="${id}"]`);
      const ligne = [...document.querySelectorAll('.dossiers-cote .dossier-ligne')].find((l) => l.textContent.includes('Chantier A'));
      const dt = new DataTransfer();
      source.dispatchEvent(new DragEvent('dragstart', { bubbles: true, dataTransfer: dt }));
      ligne.dispatchEvent(new DragEvent('dragover', { bubbles: true, cancelable: true, dataTransfer: dt }));
      const contour = ligne.classList.contains('drop-over');
      ligne.dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: dt }));
      source.dispatchEvent(new DragEvent('dragend', { bubbles: true, dataTransfer: dt }));
      return contour;
    }, id);
    assert.equal(contour, true);
    await page.waitForSelector('.toast', ATTENTE);
    assert.equal((await app.appeler('lire', { id })).dossier_id, dossier);
    // The folder's count follows, without losing the place in the list.
    const y = (await etat()).y;
    await page.waitForFunction(
      (n) => [...document.querySelectorAll('.dossiers-cote .dossier-ligne')].find((l) => l.textContent.includes('Chantier A'))?.querySelector('.nb').textContent === String(n),
      ATTENTE,
      N / 50 + 1,
    );
    assert.equal((await etat()).y, y);
  });

  test('a search replaces the rows with its result, and clearing it brings the tab back', async () => {
    await onglet('tous');
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.focus('input.recherche');
    await page.keyboard.type('toiture');
    await page.waitForFunction(() => document.querySelectorAll('.list .swipe').length === 1, ATTENTE);
    assert.deepEqual(
      (await etat()).visibles.map((v) => v.titre),
      ['Visite toiture'],
    );
    assert.equal(await nbOnglet(), 1);
    assert.equal((await etat()).hauteurListe, 72);
    assert.equal(await page.evaluate(() => document.activeElement?.classList.contains('recherche')), true);
    await page.$eval('input.recherche', (champ) => champ.select());
    await page.keyboard.press('Backspace');
    await page.waitForFunction((n) => Number(document.querySelector('.vues .vue.on .nb').textContent) === n, ATTENTE, N);
    await attendreLignes();
    const premiers = await demande({ onglet: 'tous', debut: 0, nombre: 3 });
    assert.deepEqual(
      (await etat()).visibles.slice(0, 3).map((v) => v.titre),
      premiers.notes.map((n) => n.titre),
    );
  });

  test('the keys move the focus through the whole tab and Enter opens the note', async () => {
    await onglet('tous');
    await page.focus('.list .swipe[data-index="0"] .card');
    await page.keyboard.press('ArrowDown');
    assert.equal(await indexFocus(), 1);
    await page.keyboard.press('End');
    await page.waitForFunction(
      (n) => document.activeElement?.matches('.card') && document.activeElement.closest('.swipe').dataset.index === String(n),
      ATTENTE,
      N - 1,
    );
    const [derniere] = (await demande({ onglet: 'tous', debut: N - 1, nombre: 1 })).notes;
    assert.equal(await page.evaluate(() => document.activeElement.querySelector('.card-text').textContent), derniere.titre);
    await page.keyboard.press('ArrowUp');
    assert.equal(await indexFocus(), N - 2);
    await page.keyboard.press('PageUp');
    const apresPage = await indexFocus();
    assert.ok(apresPage < N - 2 - 4, `PageUp went to ${apresPage}`);
    // The focused row is always in view.
    assert.ok((await etat()).visibles.some((v) => v.index === apresPage));
    await page.keyboard.press('Home');
    await page.waitForFunction(() => document.activeElement?.closest('.swipe')?.dataset.index === '0', ATTENTE);
    await page.keyboard.press('PageDown');
    const bas = await indexFocus();
    assert.ok(bas > 4, `PageDown went to ${bas}`);
    const titre = await page.evaluate(() => document.activeElement.closest('.swipe').querySelector('.card-text').textContent);
    await page.keyboard.press('Enter');
    await page.waitForSelector('.ecran-note .page-title', ATTENTE);
    assert.equal(await page.$eval('.ecran-note .page-title', (e) => e.value), titre);
    await page.keyboard.press('Escape');
    await page.waitForSelector('.ecran.liste', ATTENTE);
    assert.equal(await indexFocus(), bas);
  });
});

// Last, once every case above has run.
test('scrolling, searching and dragging through the long list leave no layout loop in the console', () => {
  assert.deepEqual(
    messagesConsole.filter((m) => /ResizeObserver/.test(m)),
    [],
  );
});
