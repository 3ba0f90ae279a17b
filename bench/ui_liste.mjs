// Note list figures on the real program with 10,000 notes: time from typing a
// search word to the rows replaced, and time to the first painted list at
// start-up. Prints figures; never part of the test run.
//
//   xvfb-run -a -s "-screen 0 1400x1000x24" node bench/ui_liste.mjs [nombre]

import { demarrer } from '../tests/e2e/fieldleaf.mjs';

const NOMBRE = Number(process.argv[2] ?? 10_000);
const PAUSE_RECHERCHE_MS = 250;
const mediane = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const ms = (x) => `${x.toFixed(1)} ms`;

const app = await demarrer();
const { page } = app;
try {
  await page.waitForSelector('html[data-pret]', { timeout: 60_000 });
  // Fill the store from the settings screen so that the list does not re-render on every change.
  await page.click('.menu-btn');
  await page.waitForSelector('.sheet .btn');
  await page.evaluate(() => [...document.querySelectorAll('.sheet .btn')].find((b) => b.textContent.startsWith('⚙️')).click());
  await page.waitForSelector('.ecran-reglages');

  const debutRemplissage = Date.now();
  await page.evaluate(async (nombre) => {
    const hote = await window.hotePret;
    let numero = 2_000_000_000;
    const attentes = new Map();
    hote.reponse.connect((n, ok, json) => attentes.get(n)?.(ok ? JSON.parse(json) : null));
    const appeler = (op, args) =>
      new Promise((r) => {
        const n = ++numero;
        attentes.set(n, r);
        hote.appeler(n, op, JSON.stringify(args));
      });
    const mots = ['Relevé compteur', 'Visite lot plomberie', 'Contrôle façade', 'Réunion électricité', 'Métrés étage'];
    for (let i = 0; i < nombre; i += 100) {
      await Promise.all(
        Array.from({ length: Math.min(100, nombre - i) }, async (_, k) => {
          const note = await appeler('creer', { dossierId: null });
          await appeler('titre', { noteId: note.id, texte: `${mots[(i + k) % mots.length]} ${i + k}` });
        }),
      );
    }
  }, NOMBRE);
  console.log(`store filled with ${NOMBRE} notes in ${((Date.now() - debutRemplissage) / 1000).toFixed(1)} s`);

  await page.click('.top .back');
  await page.waitForFunction((n) => Number(document.querySelector('.vues .vue.on .nb')?.textContent) === n, { timeout: 120_000 }, NOMBRE);

  // Search: from the input event to the list element's rows replaced (a
  // mutation that removes rows), painted, and the viewport filled (no
  // placeholder row left in view). A search that gives the rows already shown
  // replaces none, so a step that waits for it waits forever: the bench gives
  // up after a minute and says which search it was.
  const mesurer = (mot) =>
    page.evaluate(
      (mot) =>
        new Promise((resoudre, rejeter) => {
          const champ = document.querySelector('input.recherche');
          const liste = document.querySelector('.list');
          const debut = performance.now();
          const abandon = setTimeout(() => {
            obs.disconnect();
            rejeter(new Error(`no rows replaced within a minute after searching "${mot}"`));
          }, 60_000);
          const obs = new MutationObserver((changes) => {
            if (!changes.some((c) => c.removedNodes.length > 0)) return;
            obs.disconnect();
            clearTimeout(abandon);
            const remplacees = performance.now() - debut;
            const lignes = liste.querySelectorAll('.swipe').length;
            requestAnimationFrame(() =>
              setTimeout(() => {
                const peintes = performance.now() - debut;
                const enVue = (e) => e.getBoundingClientRect().top < innerHeight;
                const suivre = () => {
                  if ([...liste.querySelectorAll('.ligne-attente')].some(enVue)) return requestAnimationFrame(suivre);
                  const total = Number(document.querySelector('.vues .vue.on .nb')?.textContent);
                  resoudre({ remplacees, peintes, lignes, toutes: performance.now() - debut, total });
                };
                requestAnimationFrame(suivre);
              }),
            );
          });
          obs.observe(liste, { childList: true });
          champ.value = mot;
          champ.dispatchEvent(new Event('input'));
        }),
      mot,
    );
  const appelListe = (mot) =>
    app.dureeAppel('liste', { onglet: 'a_traiter', recherche: mot, dossier: 'all', tri: 'modif-recent', langue: 'fr' });

  for (const mot of ['electricite', 'electricite 12', 'facade 999']) {
    const tours = [];
    for (let i = 0; i < 5; i++) {
      // Back to every row first, unless the box is already empty (the first
      // round): clearing it then changes nothing and redraws nothing.
      if (await page.$eval('input.recherche', (champ) => champ.value !== '')) await mesurer('');
      tours.push(await mesurer(mot));
    }
    const appels = [];
    for (let i = 0; i < 5; i++) appels.push(await appelListe(mot));
    const total = mediane(tours.map((t) => t.remplacees));
    console.log(
      `search "${mot}" (${tours[0].lignes} rows in the page, ${tours[0].total} in the tab): typed → rows replaced ${ms(total)} ` +
        `(${ms(total - PAUSE_RECHERCHE_MS)} after the ${PAUSE_RECHERCHE_MS} ms typing pause; ` +
        `painted ${ms(mediane(tours.map((t) => t.peintes)) - PAUSE_RECHERCHE_MS)}, view filled ${ms(mediane(tours.map((t) => t.toutes)) - PAUSE_RECHERCHE_MS)}); core liste call alone ${ms(mediane(appels))}`,
    );
  }

  // Start-up: process start to the first list built and painted.
  for (let i = 0; i < 3; i++) {
    const lancement = Date.now();
    await app.redemarrer();
    await app.page.waitForFunction(() => performance.getEntriesByName('fieldleaf-liste-peinte').length > 0, { timeout: 120_000 });
    const t = await app.page.evaluate(() => ({
      origine: performance.timeOrigin,
      construite: performance.getEntriesByName('fieldleaf-premiere-liste')[0].startTime,
      peinte: performance.getEntriesByName('fieldleaf-liste-peinte')[0].startTime,
      lignes: document.querySelectorAll('.list .swipe').length,
    }));
    console.log(
      `start-up ${i + 1}: page load → list painted ${ms(t.peinte)} (built ${ms(t.construite)}), ` +
        `process start → list painted ${ms(t.origine + t.peinte - lancement)}, ${t.lignes} rows`,
    );
  }
} finally {
  await app.arreter();
}
