// The note list, folders, settings and back action on the real program.
// One program for the whole file; each test builds on the notes it creates.

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { demarrer } from './fieldleaf.mjs';
import { texte } from './textes.mjs';

const ATTENTE = { timeout: 20_000 };
let app;
let page;

const lignes = () => page.$$eval('.list .swipe .card-text', (els) => els.map((e) => e.textContent));
async function attendreLignes(attendu) {
  try {
    await page.waitForFunction(
      (attendu) => JSON.stringify(Array.from(document.querySelectorAll('.list .swipe .card-text'), (e) => e.textContent)) === attendu,
      ATTENTE,
      JSON.stringify(attendu),
    );
  } catch {
    assert.deepEqual(await lignes(), attendu);
  }
}
const attendreListe = () => page.waitForSelector('.ecran.liste', ATTENTE);

async function idDe(titre) {
  const notes = await app.appeler('notes');
  return notes.find((n) => n.titre === titre)?.id;
}

/** Presses the back button of the screen on top ("‹ Notes"). */
async function retourEcran() {
  await page.evaluate(() => [...document.querySelectorAll('button')].find((b) => b.textContent.trim().startsWith('‹'))?.click());
}

/**
 * Creates a note with the "+" button and names it: typed into the note
 * screen's title field when the screen has one, else through the repository.
 */
async function creerParUI(titre) {
  await attendreListe();
  const avant = new Set((await app.appeler('notes')).map((n) => n.id));
  await page.click('.fab');
  await page.waitForFunction(() => !document.querySelector('.ecran.liste'), ATTENTE);
  const nouvelle = (await app.appeler('notes')).find((n) => !avant.has(n.id));
  assert.ok(nouvelle, 'the "+" button created a note');
  const champ = await page.$('.page-title');
  if (champ) {
    await champ.click();
    await page.keyboard.type(titre);
  } else {
    await app.appeler('titre', { noteId: nouvelle.id, texte: titre });
  }
  await retourEcran();
  await attendreListe();
  await page.waitForFunction((t) => [...document.querySelectorAll('.list .card-text')].some((e) => e.textContent === t), ATTENTE, titre);
  return nouvelle.id;
}

/** Replaces the search text by typing, as the user does. */
async function chercher(mot) {
  await page.focus('input.recherche');
  await page.$eval('input.recherche', (champ) => champ.select());
  await page.keyboard.press('Backspace');
  if (mot) await page.keyboard.type(mot);
}

async function actionSurvol(titre, index) {
  const id = await idDe(titre);
  await page.hover(`.swipe[data-id="${id}"] .card`);
  await page.click(`.swipe[data-id="${id}"] .hover-actions button:nth-child(${index + 1})`);
  return id;
}

/** Picks the interface language in the settings, then comes back to the list. */
async function choisirLangue(langue) {
  await page.click('.menu-btn');
  await page.waitForSelector('.sheet .btn', ATTENTE);
  await page.evaluate(() => [...document.querySelectorAll('.sheet .btn')].find((b) => b.textContent.startsWith('⚙️'))?.click());
  await page.waitForSelector('select.langue', ATTENTE);
  await page.select('select.langue', langue);
  await page.waitForFunction((l) => l === 'auto' || document.documentElement.lang === l, ATTENTE, langue);
  await retourEcran();
  await attendreListe();
}

before(async () => {
  // The interface follows the system language ("auto"): run it in French.
  app = await demarrer({ env: { LANGUAGE: 'fr_FR:fr', LANG: 'fr_FR.UTF-8', LC_ALL: 'fr_FR.UTF-8' } });
  page = app.page;
  await page.waitForSelector('html[data-pret]', ATTENTE);
});

after(async () => {
  await app?.arreter();
});

describe('note list', () => {
  test('an empty store starts on the list with its empty message, in French, in the desktop layout', async () => {
    await attendreListe();
    assert.equal(await page.$eval('html', (h) => h.lang), 'fr');
    assert.deepEqual(await lignes(), []);
    assert.equal(await page.$eval('.empty-list', (e) => e.textContent), texte('liste.vide'));
    assert.ok(await page.$('.dossiers-cote'), 'the 1100 px window shows the folder sidebar');
  });

  test('notes created with the "+" button show in the to-do tab', async () => {
    for (const titre of ['Réunion électricité', 'Visite chantier', 'Note 10', 'note 2', 'Note 1']) await creerParUI(titre);
    await page.waitForFunction(() => document.querySelectorAll('.list .swipe').length === 5, ATTENTE);
    const onglets = await page.$$eval('.vues .vue .nb', (els) => els.map((e) => e.textContent));
    assert.deepEqual(onglets, ['5', '0', '5']);
  });

  test('search ignores accents and capitals, refreshes tabs and rows and keeps the field focused', async () => {
    await chercher('ELECTRICITE reunion');
    await attendreLignes(['Réunion électricité']);
    assert.deepEqual(await page.$$eval('.vues .vue .nb', (els) => els.map((e) => e.textContent)), ['1', '0', '1']);
    assert.equal(await page.evaluate(() => document.activeElement?.classList.contains('recherche')), true);
    // Cleared, then a tab pressed within the pause: the field and the list keep what was typed.
    await chercher('');
    await page.click('.vues .vue:nth-child(3)');
    await page.waitForFunction(() => document.querySelector('.vues .vue:nth-child(3)').classList.contains('on'), ATTENTE);
    await page.waitForFunction(() => document.querySelectorAll('.list .swipe').length === 5, ATTENTE);
    assert.equal(await page.$eval('input.recherche', (c) => c.value), '');
    await page.click('.vues .vue:nth-child(1)');
    await page.waitForFunction(() => document.querySelector('.vues .vue:nth-child(1)').classList.contains('on'), ATTENTE);
  });

  test('sorting by title compares numbers by value and ignores case', async () => {
    await page.select('select.tri', 'titre-az');
    await chercher('note');
    await attendreLignes(['Note 1', 'note 2', 'Note 10']);
    assert.equal(await app.appeler('lireMeta', { cle: 'tri', defaut: '' }), 'titre-az');
    await chercher('');
    await page.waitForFunction(() => document.querySelectorAll('.list .swipe').length === 5, ATTENTE);
  });

  test('marking a note done removes it from the to-do tab; undo brings it back', async () => {
    const id = await actionSurvol('Visite chantier', 0);
    await page.waitForFunction((id) => !document.querySelector(`.swipe[data-id="${id}"]`), ATTENTE, id);
    const toast = await page.waitForSelector('.toast', ATTENTE);
    assert.equal(await toast.evaluate((t) => t.querySelector('span').textContent), '✓ ' + texte('liste.passeeTraite', { titre: 'Visite chantier' }));
    assert.equal((await app.appeler('lire', { id })).statut, 'traite');
    await page.click('.toast button.link');
    await page.waitForSelector(`.swipe[data-id="${id}"]`, ATTENTE);
    assert.equal((await app.appeler('lire', { id })).statut, 'a_traiter');

    // Ctrl+Z runs the same Undo from anywhere but a field: in the search field it stays in the field.
    const ctrlZ = async () => {
      await page.keyboard.down('Control');
      await page.keyboard.press('z');
      await page.keyboard.up('Control');
    };
    await actionSurvol('Visite chantier', 0);
    await page.waitForSelector('.toast', ATTENTE);
    await page.focus('.recherche');
    await ctrlZ();
    await app.auRepos();
    assert.equal((await app.appeler('lire', { id })).statut, 'traite');
    await page.evaluate(() => document.activeElement?.blur());
    await ctrlZ();
    await page.waitForSelector(`.swipe[data-id="${id}"]`, ATTENTE);
    assert.equal((await app.appeler('lire', { id })).statut, 'a_traiter');
    assert.equal(await page.$('.toast'), null);
  });
});

describe('folders', () => {
  test('a new folder from the sidebar becomes the filter', async () => {
    await page.click('.dossiers-cote .nouveau-dossier');
    await page.waitForSelector('.sheet input.dossier-input', ATTENTE);
    await page.type('.sheet input.dossier-input', 'Chantier <Nord>');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('.folder-heading')?.textContent === '📁 Chantier <Nord>', ATTENTE);
    assert.deepEqual(await lignes(), []);
    await page.click('.dossiers-cote .dossier-ligne .filtre'); // "Toutes les notes"
    await page.waitForFunction((t) => document.querySelector('.folder-heading')?.textContent === t, ATTENTE, texte('dossiers.toutes'));
  });

  test('every folder line, count, tool and the hint stay inside the column at 800, 1100 and 1400 px, in French and English', async () => {
    const long = 'Résidence Les Tilleuls — bâtiment C, escalier 4, logements 12 à 18';
    const id = await app.appeler('creerDossier', { nom: long });
    // What sticks out of its container, by selector (an empty list: nothing).
    const debords = (conteneur) =>
      page.evaluate((conteneur) => {
        const boite = document.querySelector(conteneur);
        if (!boite) return [`${conteneur} absent`];
        const dedans = (r, c) => r.left >= c.left - 0.5 && r.right <= c.right + 0.5;
        const cadre = boite.getBoundingClientRect();
        const fautes = [];
        if (boite.scrollWidth > boite.clientWidth) fautes.push(`${conteneur} scrolls (${boite.scrollWidth} > ${boite.clientWidth})`);
        for (const ligne of boite.querySelectorAll('.dossier-ligne')) {
          const r = ligne.getBoundingClientRect();
          const nom = ligne.querySelector('.nom').textContent;
          if (!dedans(r, cadre)) fautes.push(`line ${nom}: ${r.left}–${r.right} outside ${cadre.left}–${cadre.right}`);
          // Tools at rest are folded away (clipped); shown ones must fit.
          const montres = [...ligne.querySelectorAll('.outils')].filter((o) => getComputedStyle(o).opacity === '1');
          for (const partie of [...ligne.querySelectorAll('.nb'), ...montres, ...montres.flatMap((o) => [...o.querySelectorAll('.tool')])])
            if (!dedans(partie.getBoundingClientRect(), r)) fautes.push(`${partie.className} of ${nom} outside its line`);
        }
        const aide = boite.querySelector('.hint');
        if (aide && (aide.scrollWidth > aide.clientWidth || !dedans(aide.getBoundingClientRect(), cadre))) fautes.push('hint cut');
        return fautes;
      }, conteneur);
    try {
      for (const langue of ['fr', 'en']) {
        await choisirLangue(langue);
        for (const largeur of [800, 1100, 1400]) {
          await page.setViewport({ width: largeur, height: 800 });
          if (largeur < 900) {
            // The narrow layout: the filter sheet holds the folders.
            await page.waitForSelector('.filtre-btn', ATTENTE);
            assert.equal(await page.$('.dossiers-cote'), null);
            await page.click('.filtre-btn');
            await page.waitForSelector('.dossiers-sheet .dossier-ligne', ATTENTE);
            assert.deepEqual(await debords('.dossiers-sheet'), [], `${langue} ${largeur} px`);
            await page.keyboard.press('Escape');
            await page.waitForFunction(() => !document.querySelector('.sheet-backdrop'), ATTENTE);
            continue;
          }
          await page.waitForFunction((n) => document.querySelectorAll('.dossiers-cote .dossier-ligne').length === n, ATTENTE, 5);
          await page.hover(`.dossiers-cote .dossier-ligne[data-dossier="${id}"]`);
          assert.deepEqual(await debords('.dossiers-cote'), [], `${langue} ${largeur} px`);
          // The hovered line shows its two tools, whole.
          const outils = await page.$eval(`.dossiers-cote .dossier-ligne[data-dossier="${id}"] .outils`, (o) => ({
            opacite: getComputedStyle(o).opacity,
            entiers: o.scrollWidth <= o.clientWidth && o.querySelectorAll('.tool').length === 2,
          }));
          assert.deepEqual(outils, { opacite: '1', entiers: true }, `${langue} ${largeur} px`);
          // The long name is cut with an ellipsis, and whole in its tooltip.
          const nom = await page.$eval(`.dossiers-cote .dossier-ligne[data-dossier="${id}"] .nom`, (n) => ({
            title: n.title,
            coupe: n.scrollWidth > n.clientWidth,
            points: getComputedStyle(n).textOverflow,
          }));
          assert.deepEqual(nom, { title: '📁 ' + long, coupe: true, points: 'ellipsis' });
        }
      }
    } finally {
      await page.setViewport(null);
      await choisirLangue('auto');
      await app.appeler('supprimerDossier', { id });
    }
    await page.waitForFunction(() => document.documentElement.lang === 'fr' && document.querySelectorAll('.dossiers-cote .dossier-ligne').length === 4, ATTENTE);
  });

  test('the move-to-folder sheet files a note, with a toast', async () => {
    const id = await actionSurvol('Note 1', 1);
    await page.waitForSelector('.dossiers-sheet', ATTENTE);
    const choix = await page.$$('.dossiers-sheet .filtre');
    await choix[0].click();
    await page.waitForSelector('.toast', ATTENTE);
    assert.equal(await page.$eval('.toast span', (s) => s.textContent), '📁 ' + texte('dossiers.rangee', { nom: 'Chantier <Nord>' }));
    const dossiers = await app.appeler('dossiers');
    assert.equal((await app.appeler('lire', { id })).dossier_id, dossiers[0].id);
  });

  test('dragging a row onto a folder files it; onto "Toutes les notes" does nothing', async () => {
    const id = await idDe('note 2');
    const glisser = (indexLigne) =>
      page.evaluate(
        (id, indexLigne) => {
          const source = document.querySelector(`.swipe[data-id="${id}"]`);
          const cible = document.querySelectorAll('.dossiers-cote .dossier-ligne')[indexLigne];
          const dt = new DataTransfer();
          source.dispatchEvent(new DragEvent('dragstart', { bubbles: true, dataTransfer: dt }));
          cible.dispatchEvent(new DragEvent('dragenter', { bubbles: true, cancelable: true, dataTransfer: dt }));
          cible.dispatchEvent(new DragEvent('dragover', { bubbles: true, cancelable: true, dataTransfer: dt }));
          const contour = cible.classList.contains('drop-over');
          cible.dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: dt }));
          source.dispatchEvent(new DragEvent('dragend', { bubbles: true, dataTransfer: dt }));
          return contour;
        },
        id,
        indexLigne,
      );
    assert.equal(await glisser(0), false, '"Toutes les notes" takes no drop');
    // A move the drop had asked for is answered by then.
    await app.auRepos();
    assert.equal((await app.appeler('lire', { id })).dossier_id ?? null, null);
    assert.equal(await glisser(2), true, 'the folder line is outlined while a row is over it');
    await page.waitForSelector('.toast', ATTENTE);
    const [dossier] = await app.appeler('dossiers');
    assert.equal((await app.appeler('lire', { id })).dossier_id, dossier.id);
  });

  test('deleting the folder that is the current filter shows all notes again', async () => {
    await page.click('.dossiers-cote .dossier-ligne:nth-of-type(3) .filtre');
    await page.waitForFunction(() => document.querySelector('.folder-heading')?.textContent === '📁 Chantier <Nord>', ATTENTE);
    await attendreLignes(['Note 1', 'note 2']);
    await page.click('.dossiers-cote .dossier-ligne.on .tool.danger');
    const oui = await page.waitForSelector('.sheet .btn.danger', ATTENTE);
    // The undo toast of the last move may still cover the middle of the button.
    await oui.click({ offset: { x: 12, y: 12 } });
    await page.waitForFunction((t) => document.querySelector('.folder-heading')?.textContent === t, ATTENTE, texte('dossiers.toutes'));
    assert.equal(await app.appeler('lireMeta', { cle: 'dossier', defaut: '' }), 'all');
    assert.equal((await app.appeler('lire', { id: await idDe('Note 1') })).dossier_id ?? null, null);
  });
});

describe('trash', () => {
  const lignesCorbeille = () => page.$$eval('.corbeille-sheet .corbeille-ligne .card-text', (els) => els.map((e) => e.textContent));
  async function attendreCorbeille(attendu) {
    await page
      .waitForFunction(
        (attendu) => JSON.stringify(Array.from(document.querySelectorAll('.corbeille-sheet .corbeille-ligne .card-text'), (e) => e.textContent)) === attendu,
        ATTENTE,
        JSON.stringify(attendu),
      )
      .catch(async () => assert.deepEqual(await lignesCorbeille(), attendu));
  }
  const boutonLigne = (titre, classe) =>
    page.evaluateHandle(
      (titre, classe) => [...document.querySelectorAll('.corbeille-ligne')].find((l) => l.querySelector('.card-text').textContent === titre)?.querySelector(classe),
      titre,
      classe,
    );
  /** Clicks near a button's left edge: an undo toast may still cover the middle of the bottom ones. */
  const presser = async (selecteur) => (await page.waitForSelector(selecteur, ATTENTE)).click({ offset: { x: 12, y: 12 } });
  /** Presses the dangerous button of the confirmation on top of the trash. */
  async function confirmerDessus(message) {
    await page.waitForFunction(() => document.querySelectorAll('.sheet-backdrop').length === 2, ATTENTE);
    const dessus = (await page.$$('.sheet-backdrop')).at(-1);
    assert.equal(await dessus.$eval('.hint', (e) => e.textContent), message);
    await (await dessus.$('.btn.danger')).click({ offset: { x: 12, y: 12 } });
    await page.waitForFunction(() => document.querySelectorAll('.sheet-backdrop').length === 1, ATTENTE);
  }

  test('deleting with the Delete key shows an Undo toast; Undo brings the note back with a fresh stamp', async () => {
    const id = await idDe('Note 10');
    await page.focus(`.swipe[data-id="${id}"] .card`);
    await page.keyboard.press('Delete');
    await presser('.sheet .btn.danger');
    await page.waitForFunction((id) => !document.querySelector(`.swipe[data-id="${id}"]`), ATTENTE, id);
    assert.equal(await page.$eval('.toast span', (s) => s.textContent), '🗑 ' + texte('corbeille.noteSupprimee', { titre: 'Note 10' }));
    const supprimee = await app.appeler('lire', { id });
    assert.equal(supprimee.supprime, true);
    await page.waitForFunction(() => document.querySelector('.dossiers-cote .corbeille .nb')?.textContent === '1', ATTENTE);
    await page.click('.toast button.link');
    await page.waitForSelector(`.swipe[data-id="${id}"]`, ATTENTE);
    const revenue = await app.appeler('lire', { id });
    assert.equal(revenue.supprime, false);
    assert.ok(revenue.hlc > supprimee.hlc, 'a fresh stamp, so phones get it back');
  });

  test('the trash lists deletions newest first, searches, restores and deletes for good', async () => {
    await actionSurvol('Note 10', 3);
    await presser('.sheet .btn.danger');
    await page.waitForFunction(() => !document.querySelector('.sheet-backdrop'), ATTENTE);
    await app.appeler('supprimer', { id: await idDe('note 2') });
    await page.waitForFunction(() => document.querySelector('.dossiers-cote .corbeille .nb')?.textContent === '2', ATTENTE);
    await page.click('.dossiers-cote .corbeille .filtre');
    await attendreCorbeille(['note 2', 'Note 10']);
    const meta = await page.$eval('.corbeille-ligne .meta', (e) => e.textContent);
    assert.ok(meta.startsWith(texte('corbeille.supprimeeLe', { date: '' })), meta);
    assert.equal(await page.evaluate(() => document.activeElement?.classList.contains('recherche-corbeille')), true);

    await page.keyboard.type('NOTE 1');
    await attendreCorbeille(['Note 10']);
    await page.$eval('.recherche-corbeille', (c) => c.select());
    await page.keyboard.press('Backspace');
    await attendreCorbeille(['note 2', 'Note 10']);

    await (await boutonLigne('Note 10', '.restaurer')).click();
    await attendreCorbeille(['note 2']);
    const restauree = (await app.appeler('notes')).find((n) => n.titre === 'Note 10');
    assert.ok(restauree && !restauree.supprime, 'back among the notes');

    const id2 = (await app.appeler('corbeille', { langue: 'fr' })).notes[0].id;
    await (await boutonLigne('note 2', '.supprimer-definitivement')).click();
    await confirmerDessus(texte('corbeille.supprimerQuestion', { titre: 'note 2' }));
    await attendreCorbeille([]);
    assert.equal(await page.$eval('.corbeille-sheet .empty-list', (e) => e.textContent), texte('corbeille.vide'));
    const tombe = await app.appeler('lire', { id: id2 });
    assert.deepEqual([tombe.supprime, tombe.titre, tombe.blocs], [true, '', []]);
  });

  test('emptying the trash asks first; closing the question keeps everything', async () => {
    // Deleted elsewhere while the trash is open: the rows follow.
    for (const titre of ['Note 1', 'Visite chantier']) await app.appeler('supprimer', { id: await idDe(titre) });
    await attendreCorbeille(['Visite chantier', 'Note 1']);
    const question = texte('corbeille.viderQuestion_other', { count: 2 });
    await presser('.corbeille-sheet .vider-corbeille');
    await page.waitForFunction(() => document.querySelectorAll('.sheet-backdrop').length === 2, ATTENTE);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.querySelectorAll('.sheet-backdrop').length === 1, ATTENTE);
    assert.equal((await app.appeler('corbeille', {})).nombre, 2);

    await presser('.corbeille-sheet .vider-corbeille');
    await confirmerDessus(question);
    await attendreCorbeille([]);
    assert.equal(await page.$('.corbeille-sheet .vider-corbeille'), null, 'nothing left to empty');
    assert.equal((await app.appeler('corbeille', {})).nombre, 0);
    const restes = (await app.appeler('notes')).map((n) => n.titre).sort();
    assert.deepEqual(restes, ['Note 10', 'Réunion électricité']);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('.sheet-backdrop'), ATTENTE);
    await page.waitForFunction(() => document.querySelector('.dossiers-cote .corbeille .nb')?.textContent === '0', ATTENTE);
  });

  test('a long title, markup in it, stays one line of text in the sheet; the buttons stay in sight', async () => {
    const titre = 'Relevé <b>tableau</b> <img src=x onerror="window.__e2eFaille=1"> ' + 'bâtiment B, '.repeat(12);
    const { id } = await app.appeler('creer', { dossierId: null });
    await app.appeler('titre', { noteId: id, texte: titre });
    await app.appeler('supprimer', { id });
    // The sidebar is drawn again once the deletion is in.
    await page.waitForFunction(() => document.querySelector('.dossiers-cote .corbeille .nb')?.textContent === '1', ATTENTE);
    await page.click('.dossiers-cote .corbeille .filtre');
    await attendreCorbeille([titre.trim()]);
    const vue = await page.$eval('.corbeille-sheet', (s) => {
      const bord = s.getBoundingClientRect().right;
      return {
        deborde: s.scrollWidth - s.clientWidth,
        boutonsDehors: [...s.querySelectorAll('.corbeille-ligne button')].filter((b) => b.getBoundingClientRect().right > bord).length,
        balises: s.querySelectorAll('.corbeille-ligne b, .corbeille-ligne .card-text img').length,
        faille: window.__e2eFaille ?? 0,
      };
    });
    assert.deepEqual(vue, { deborde: 0, boutonsDehors: 0, balises: 0, faille: 0 });
    await app.appeler('supprimerDefinitivement', { id });
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('.sheet-backdrop'), ATTENTE);
  });
});

describe('settings and back', () => {
  test('back closes an open sheet first and leaves the screen as it was', async () => {
    await page.click('.menu-btn');
    await page.waitForSelector('.sheet-backdrop', ATTENTE);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('.sheet-backdrop'), ATTENTE);
    assert.ok(await page.$('.ecran.liste'));
  });

  test('switching to German renders the settings in German at once, and back to French', async () => {
    await page.click('.menu-btn');
    await page.waitForSelector('.sheet .btn', ATTENTE);
    const boutons = await page.$$('.sheet .btn');
    const libelles = await Promise.all(boutons.map((b) => b.evaluate((e) => e.textContent)));
    await boutons[libelles.indexOf('⚙️ ' + texte('liste.reglages'))].click({ offset: { x: 12, y: 12 } });
    await page.waitForSelector('.ecran-reglages', ATTENTE);
    assert.equal(await page.$eval('h1', (h) => h.textContent), texte('reglages.titre'));
    // The pairing card, among the settings' cards (the backup section comes first).
    assert.match(await page.$$eval('.carte-info', (cs) => cs.map((c) => c.textContent).join('\n')), new RegExp(texte('reglages.codeSynchro')));

    await page.select('select.langue', 'de');
    await page.waitForFunction(() => document.documentElement.lang === 'de', ATTENTE);
    await page.waitForFunction((t) => document.querySelector('h1')?.textContent === t, ATTENTE, texte('reglages.titre', {}, 'de'));
    assert.equal(await page.$eval('select.langue', (s) => s.value), 'de');
    assert.equal(await app.appeler('lireMeta', { cle: 'langue', defaut: '' }), 'de');

    await page.select('select.langue', 'fr');
    await page.waitForFunction((t) => document.querySelector('h1')?.textContent === t, ATTENTE, texte('reglages.titre'));
    assert.equal(await page.$eval('html', (h) => h.lang), 'fr');
    await retourEcran();
    await attendreListe();
  });
});
