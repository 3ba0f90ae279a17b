// Note list figures on the real program over generated stores (10,000 and
// 100,000 notes by default): elements in the page, scroll frame times over the
// whole All and to-do tabs, time to rows shown after a tab switch and after
// Back from a note, time from a search keystroke to the rows replaced, and the
// core's own `liste` time for comparison. Prints figures; never part of the
// test run.
//
//   xvfb-run -a -s "-screen 0 1400x1000x24" node bench/ui_defilement.mjs [--court] [N ...]
//
// --court times Back and each search once instead of three times (for a page
// that takes minutes to fill its tab again after each). FIELDLEAF_PROGRAMME
// names another build of the program (fieldleaf.mjs).
//
// Stores are filled by build/release/bench/bench_notes --remplir (built by
// `cmake --build --preset bench`) into
// $FIELDLEAF_MAGASINS/notes-N (default /tmp/fieldleaf-magasins) and kept for
// later runs; delete them by hand.

import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { demarrer } from '../tests/e2e/fieldleaf.mjs';

const ici = path.dirname(fileURLToPath(import.meta.url));
const COURT = process.argv.includes('--court');
const TOURS = COURT ? 1 : 3;
const TAILLES = process.argv.slice(2).map(Number).filter((n) => n > 0);
const MAGASINS = process.env.FIELDLEAF_MAGASINS ?? '/tmp/fieldleaf-magasins';
const REMPLISSEUR = process.env.FIELDLEAF_BENCH_NOTES ?? path.resolve(ici, '../build/release/bench/bench_notes');
const PAUSE_RECHERCHE_MS = 250;
const ATTENTE = { timeout: 600_000 };
// Caps so that a slow page still ends: a scroll pass stops after this long.
const PASSE_MAX_MS = 120_000;
const STABLE_MAX_MS = 300_000;

const ms = (x) => (x === null || x === undefined ? '–' : `${x.toFixed(1)} ms`);
const quantile = (v, q) => {
  if (!v.length) return null;
  const t = [...v].sort((a, b) => a - b);
  return t[Math.min(t.length - 1, Math.floor(q * t.length))];
};
const mediane = (v) => quantile(v, 0.5);
const pause = (n) => new Promise((r) => setTimeout(r, n));

function magasin(n) {
  const dossier = path.join(MAGASINS, `notes-${n}`);
  if (!existsSync(dossier)) {
    mkdirSync(MAGASINS, { recursive: true });
    const debut = Date.now();
    const r = spawnSync(REMPLISSEUR, ['--notes', String(n), '--remplir', dossier], { stdio: 'inherit' });
    if (r.status !== 0) throw new Error(`bench_notes --remplir ${dossier} failed`);
    console.log(`store of ${n} notes filled in ${((Date.now() - debut) / 1000).toFixed(1)} s`);
  }
  return dossier;
}

// In-page helpers, installed once per page: whether the list's part of the
// viewport shows rows (and no placeholders), and a frame recorder.
function installer(page) {
  return page.evaluate(() => {
    const haut = () => document.querySelector('.ecran .top')?.getBoundingClientRect().bottom ?? 0;
    const dansVue = (el) => {
      const r = el.getBoundingClientRect();
      return r.bottom > haut() && r.top < innerHeight && r.height > 0;
    };
    window.__banc = {
      // Rows shown: at least one row in view and no placeholder in view.
      montre() {
        const liste = document.querySelector('.ecran.liste .list');
        if (!liste) return false;
        if (liste.querySelector('.empty-list')) return true;
        const attentes = [...liste.querySelectorAll('.ligne-attente')].some(dansVue);
        return !attentes && [...liste.querySelectorAll('.swipe')].some(dansVue);
      },
      attentesEnVue: () => [...document.querySelectorAll('.list .ligne-attente')].some(dansVue),
      lignes: () => document.querySelectorAll('.list .swipe').length,
      elements: () => document.getElementsByTagName('*').length,
      nbOnglet: () => Number(document.querySelector('.vues .vue.on .nb')?.textContent),
      virtuelle: () => !!document.querySelector('.list.virtuelle'),
      // Resolves the time from `debut` until `condition` holds, then painted.
      jusqua(condition, debut) {
        return new Promise((resoudre) => {
          const voir = () => {
            if (!condition()) return requestAnimationFrame(voir);
            const vu = performance.now() - debut;
            requestAnimationFrame(() => setTimeout(() => resoudre({ vu, peint: performance.now() - debut })));
          };
          voir();
        });
      },
    };
  });
}

/** Waits until the list is complete (the old page: every row in) or still (the virtual one). */
async function attendreStable(page) {
  const debut = Date.now();
  let precedent = -1;
  let depuis = Date.now();
  for (;;) {
    const e = await page.evaluate(() => ({
      n: window.__banc.elements(),
      complet: window.__banc.virtuelle() ? window.__banc.montre() : window.__banc.lignes() >= window.__banc.nbOnglet(),
    }));
    if (e.n !== precedent) ((precedent = e.n), (depuis = Date.now()));
    if (e.complet && Date.now() - depuis > 1000) return { elements: e.n, s: (Date.now() - debut) / 1000 };
    if (Date.now() - debut > STABLE_MAX_MS) return { elements: e.n, s: null };
    await pause(200);
  }
}

/** Scrolls from the top of the page to its bottom in `etapes` steps of scrollTop, one per frame. */
function passeDefilement(page, etapes) {
  return page.evaluate(
    async (etapes, maxMs) => {
      window.scrollTo(0, 0);
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      const bas = () => document.documentElement.scrollHeight - innerHeight;
      const pas = Math.max(1, Math.ceil(bas() / etapes));
      const images = [];
      let attentes = 0;
      return new Promise((resoudre) => {
        let precedent = null;
        let t0 = null;
        const image = (ts) => {
          if (precedent !== null) images.push(ts - precedent);
          else t0 = ts;
          precedent = ts;
          if (window.__banc.attentesEnVue()) attentes++;
          if (scrollY >= bas() - 1 || ts - t0 > maxMs) {
            // Then the time until the rows in view are all in.
            const fin = performance.now();
            const remplie = () => {
              if (window.__banc.attentesEnVue()) return requestAnimationFrame(remplie);
              resoudre({ images, attentes, parcouru: scrollY / Math.max(1, bas()), pas, remplie: performance.now() - fin });
            };
            remplie();
            return;
          }
          window.scrollBy(0, pas);
          requestAnimationFrame(image);
        };
        requestAnimationFrame(image);
      });
    },
    etapes,
    PASSE_MAX_MS,
  );
}

/** Mouse wheel notches over the list, frames recorded meanwhile. */
async function passeMolette(page, crans) {
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.mouse.move(700, 600);
  await page.evaluate(() => {
    window.__images = [];
    window.__imagesAttente = 0;
    let precedent = null;
    const image = (ts) => {
      if (window.__images === null) return;
      if (precedent !== null) window.__images.push(ts - precedent);
      precedent = ts;
      if (window.__banc.attentesEnVue()) window.__imagesAttente++;
      requestAnimationFrame(image);
    };
    requestAnimationFrame(image);
  });
  const debut = Date.now();
  for (let i = 0; i < crans && Date.now() - debut < PASSE_MAX_MS; i++) {
    await page.mouse.wheel({ deltaY: 120 });
    await pause(16);
  }
  await pause(300);
  return page.evaluate(() => {
    const r = { images: window.__images, attentes: window.__imagesAttente, y: scrollY };
    window.__images = null;
    return r;
  });
}

const resumeImages = (r) =>
  `median ${ms(mediane(r.images))}, p95 ${ms(quantile(r.images, 0.95))}, max ${ms(Math.max(...r.images))} over ${r.images.length} frames` +
  (r.attentes ? `, placeholders in view on ${r.attentes} frames` : '');

async function changerOnglet(page, onglet) {
  return page.evaluate(
    (onglet) => {
      const debut = performance.now();
      document.querySelector(`.vues .vue[data-onglet="${onglet}"]`).click();
      return window.__banc.jusqua(() => document.querySelector('.vues .vue.on')?.dataset.onglet === onglet && window.__banc.montre(), debut);
    },
    onglet,
  );
}

async function appelCoeur(app, args) {
  const durees = [];
  for (let i = 0; i < 5; i++) durees.push(await app.dureeAppel('liste', { dossier: 'all', tri: 'modif-recent', langue: 'fr', recherche: '', ...args }));
  return mediane(durees);
}

async function mesurer(n) {
  const dossier = magasin(n);
  console.log(`\n== ${n} notes (${dossier})`);
  const lancement = Date.now();
  const app = await demarrer({ donnees: dossier });
  const { page } = app;
  try {
    await page.waitForSelector('html[data-pret]', ATTENTE);
    await page.waitForFunction(() => performance.getEntriesByName('fieldleaf-liste-peinte').length > 0, ATTENTE);
    const demarrage = await page.evaluate(() => performance.timeOrigin + performance.getEntriesByName('fieldleaf-liste-peinte')[0].startTime);
    console.log(`start-up: process start → first list painted ${ms(demarrage - lancement)}`);
    await installer(page);
    // The list opens on the saved filter; the figures are for all notes.
    if ((await app.appeler('lireMeta', { cle: 'dossier', defaut: 'all' })) !== 'all' || (await app.appeler('lireMeta', { cle: 'tri', defaut: '' })) !== 'modif-recent') {
      await app.appeler('ecrireMeta', { cle: 'dossier', valeur: 'all' });
      await app.appeler('ecrireMeta', { cle: 'tri', valeur: 'modif-recent' });
      await app.redemarrer();
      await app.page.waitForSelector('html[data-pret]', ATTENTE);
      await installer(app.page);
    }
    const p = app.page;

    for (const [onglet, nom] of [
      ['a_traiter', 'to-do'],
      ['tous', 'All'],
    ]) {
      // The switch is timed from another tab, once that one is complete.
      if (onglet === 'a_traiter') {
        await changerOnglet(p, 'traite');
        await attendreStable(p);
      }
      const vers = await changerOnglet(p, onglet);
      const stable = await attendreStable(p);
      const lignes = await p.evaluate(() => window.__banc.nbOnglet());
      console.log(
        `${nom} tab (${lignes} rows): switch → rows shown ${ms(vers.vu)}, painted ${ms(vers.peint)}; ` +
          `page complete after ${stable.s === null ? `more than ${STABLE_MAX_MS / 1000}` : stable.s.toFixed(1)} s with ${stable.elements} elements`,
      );
      const passe = await passeDefilement(p, 600);
      console.log(
        `  scroll the whole tab in 600 scrollTop steps of ${passe.pas} px (${(passe.parcouru * 100).toFixed(0)} % covered): ${resumeImages(passe)}; ` +
          `rows in view ${ms(passe.remplie)} after the last step`,
      );
      const molette = await passeMolette(p, 150);
      console.log(`  150 wheel notches from the top (to y = ${Math.round(molette.y)}): ${resumeImages(molette)}`);
      console.log(`  elements after scrolling: ${await p.evaluate(() => window.__banc.elements())}`);
    }

    // Back from a note in the middle of the All tab.
    const retours = [];
    for (let i = 0; i < TOURS; i++) {
      await p.evaluate(() => window.scrollTo(0, (document.documentElement.scrollHeight - innerHeight) / 2));
      await p.waitForFunction(() => window.__banc.montre(), ATTENTE);
      const avant = await p.evaluate(() => scrollY);
      await p.evaluate(() => {
        const haut = document.querySelector('.ecran .top').getBoundingClientRect().bottom;
        const ligne = [...document.querySelectorAll('.list .swipe')].find((l) => l.getBoundingClientRect().top > haut + 100);
        ligne.querySelector('.card').click();
      });
      await p.waitForSelector('.ecran-note .back', ATTENTE);
      await pause(500);
      const r = await p.evaluate(() => {
        const debut = performance.now();
        document.querySelector('.ecran-note .back').click();
        return window.__banc.jusqua(() => !!document.querySelector('.ecran.liste') && window.__banc.montre(), debut);
      });
      retours.push({ ...r, avant, apres: await p.evaluate(() => scrollY) });
    }
    console.log(
      `Back from a note (All tab, ${TOURS} times from its middle as far as the page goes): rows shown ${ms(mediane(retours.map((r) => r.vu)))}, ` +
        `painted ${ms(mediane(retours.map((r) => r.peint)))}; scroll position before → after: ` +
        retours.map((r) => `${Math.round(r.avant)} → ${Math.round(r.apres)}`).join(', '),
    );
    const stableRetour = await attendreStable(p);
    console.log(`  page complete again after ${stableRetour.s === null ? 'more than ' + STABLE_MAX_MS / 1000 : stableRetour.s.toFixed(1)} s`);

    // Search: from the last keystroke to the rows replaced (a mutation of the list that removes rows).
    await changerOnglet(p, 'a_traiter');
    await attendreStable(p);
    const chercher = async (mot) => {
      await p.focus('input.recherche');
      await p.evaluate(() => {
        const champ = document.querySelector('input.recherche');
        window.__touche = 0;
        champ.onkeydown = () => (window.__touche = performance.now());
        window.__remplacees = new Promise((resoudre) => {
          const obs = new MutationObserver((changes) => {
            if (!changes.some((c) => c.removedNodes.length > 0)) return;
            obs.disconnect();
            const vu = performance.now() - window.__touche;
            requestAnimationFrame(() => setTimeout(() => resoudre({ vu, peint: performance.now() - window.__touche })));
          });
          obs.observe(document.querySelector('.list'), { childList: true });
        });
      });
      await p.keyboard.type(mot);
      const r = await p.evaluate(() => window.__remplacees);
      // Back to the empty search, every row in again.
      await p.evaluate(() => {
        const champ = document.querySelector('input.recherche');
        champ.value = '';
        champ.dispatchEvent(new Event('input'));
      });
      await pause(PAUSE_RECHERCHE_MS + 100);
      await attendreStable(p);
      return r;
    };
    for (const mot of ['x', 'y', 'plomberie', 'maison 12', 'zzzz']) {
      const tours = [];
      for (let i = 0; i < TOURS; i++) tours.push(await chercher(mot));
      const vu = mediane(tours.map((t) => t.vu));
      console.log(
        `search "${mot}": last keystroke → rows replaced ${ms(vu)} (${ms(vu - PAUSE_RECHERCHE_MS)} after the ${PAUSE_RECHERCHE_MS} ms typing pause), ` +
          `painted ${ms(mediane(tours.map((t) => t.peint)) - PAUSE_RECHERCHE_MS)} after the pause; ` +
          `core liste alone ${ms(await appelCoeur(app, { onglet: 'a_traiter', recherche: mot, debut: 0, nombre: 100 }))}`,
      );
    }

    console.log(
      `core liste alone (the page's share is the rest): to-do tab first 100 rows ${ms(await appelCoeur(app, { onglet: 'a_traiter', debut: 0, nombre: 100 }))}, ` +
        `100 rows at the middle of All ${ms(await appelCoeur(app, { onglet: 'tous', debut: Math.floor(n / 2), nombre: 100 }))}, ` +
        `whole All tab ${ms(await appelCoeur(app, { onglet: 'tous' }))}`,
    );
  } finally {
    // The store is kept for later runs.
    await app.fermer();
  }
}

for (const n of TAILLES.length ? TAILLES : [10_000, 100_000]) await mesurer(n);
