// The 3D viewer on the real program: time from the click on a model's tile to
// the first frame drawn, for a generated model of about N MB, against web-ifc
// alone in Node opening the same file and streaming all its meshes (the ratio
// is the viewer's own cost: decompression, scene building, drawing), and
// against itself with one reader (no worker: the page reads every share). Then the
// memory before opening, with the model open, and after closing: JS heap of
// the page after a forced collection, and the resident size of the web
// view's renderer process. WebGL on SwiftShader, as in the tests.
//
//   xvfb-run -a -s "-screen 0 1400x1000x24" node bench/maquette/ouverture.mjs [--mo 50] [--runs 3]

import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { demarrer } from '../../tests/e2e/fieldleaf.mjs';
import { ouvrirSeul } from './web-ifc-seul.mjs';

const ici = path.dirname(fileURLToPath(import.meta.url));
const arg = (nom, defaut) => (process.argv.includes(nom) ? Number(process.argv[process.argv.indexOf(nom) + 1]) : defaut);
const mo = arg('--mo', 50);
const runs = arg('--runs', 3);
const mediane = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const Mo = (octets) => `${(octets / 1048576).toFixed(1)} MB`;

const ifc = execFileSync('python3', [path.resolve(ici, '../../scripts/maquette_ifc.py'), 'grand', '--mo', String(mo)], { maxBuffer: 1 << 30 });
console.log(`model: ${Mo(ifc.length)} IFC`);

// The reference runs between the viewer's openings, so that both see the same load.
const seul = [];

const app = await demarrer({
  env: { QTWEBENGINE_CHROMIUM_FLAGS: '--use-gl=swiftshader --ignore-gpu-blocklist' },
});
const { page } = app;
const cdp = await page.target().createCDPSession();
await cdp.send('Performance.enable');

/**
 * Resident size of the web view's renderer processes: Chromium forks them from
 * its zygote (they keep the zygote's command line), so they are the
 * QtWebEngineProcess entries two levels below the program.
 */
function rssRendu() {
  const statut = (pid) => {
    try {
      return readFileSync(`/proc/${pid}/status`, 'utf8');
    } catch {
      return '';
    }
  };
  const parent = (pid) => Number(/PPid:\s+(\d+)/.exec(statut(pid))?.[1] ?? 0);
  let total = 0;
  for (const pid of readdirSync('/proc').filter((d) => /^\d+$/.test(d)).map(Number)) {
    try {
      if (!readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('QtWebEngineProcess')) continue;
      if (parent(parent(pid)) !== app.processus.pid) continue;
      total += Number(/VmRSS:\s+(\d+)/.exec(statut(pid))[1]) * 1024;
    } catch {
      // a process that ended meanwhile
    }
  }
  return total;
}

async function memoire() {
  await cdp.send('HeapProfiler.collectGarbage');
  await new Promise((r) => setTimeout(r, 500));
  await cdp.send('HeapProfiler.collectGarbage');
  const { metrics } = await cdp.send('Performance.getMetrics');
  const tas = metrics.find((m) => m.name === 'JSHeapUsedSize').value;
  return { tas, rss: rssRendu() };
}

const noteId = await app.ouvrirNouvelleNote('Banc maquette');
await app.appeler('ajouterMaquette', { noteId, base64: gzipSync(ifc).toString('base64'), nom: 'grand.ifc', taille: ifc.length, groupe: null });
await app.ouvrirNote(noteId);

/** One opening, click to first frame, with its steps printed; `seulLecteur` hides workers from the page first. */
async function ouvrir(libelle, seulLecteur) {
  await page.evaluate((cacher) => {
    window.__Worker ??= window.Worker;
    if (cacher) delete window.Worker;
    else window.Worker = window.__Worker;
  }, seulLecteur);
  const duree = await page.evaluate(
    () =>
      new Promise((resoudre, rejeter) => {
        const debut = performance.now();
        window.__clicMaquette = debut;
        document.querySelector('.maquette-file').click();
        const voir = () => {
          const etat = document.querySelector('.maquette')?.dataset.etat;
          if (etat === 'prete') requestAnimationFrame(() => requestAnimationFrame(() => resoudre(performance.now() - debut)));
          else if (etat === 'echec') rejeter(new Error(document.querySelector('.maquette-message').textContent));
          else setTimeout(voir, 5);
        };
        voir();
      }),
  );
  // Each step with the time since the one before; the click starts the first,
  // the first frame ends the list.
  const etapes = await page.evaluate((duree) => {
    const marques = performance.getEntriesByType('mark').filter((m) => m.name.startsWith('maquette:'));
    return [['clic', window.__clicMaquette], ...marques.map((m) => [m.name.slice(9), m.startTime]), ['image', window.__clicMaquette + duree]];
  }, duree);
  const pas = etapes.slice(1).map(([n, t], k) => `${n} +${(t - etapes[k][1]).toFixed(0)}`);
  console.log(`  ${libelle}: ${duree.toFixed(0)} ms; steps: ${pas.join(', ')}`);
  return duree;
}

async function fermer() {
  await page.click('.maquette-fermer');
  await page.waitForFunction(() => !document.querySelector('.maquette') && document.querySelector('.ecran-note .blocks[data-rendus]'), { timeout: 120_000 });
}

// Each round: the reference, the viewer as it opens (two readers), and the
// viewer with one reader (no worker), in turn, so that drifts of the
// machine's speed touch all three alike.
const durees = [];
const unSeul = [];
let avant;
let ouverte;
let apres;
for (let i = 0; i < runs; i++) {
  seul.push((await ouvrirSeul(new Uint8Array(ifc))).duree);
  console.log(`round ${i + 1}: web-ifc alone ${seul[i].toFixed(0)} ms`);
  if (i === runs - 1) avant = await memoire();
  durees.push(await ouvrir('viewer', false));
  if (i === runs - 1) ouverte = await memoire();
  await fermer();
  if (i === runs - 1) apres = await memoire();
  unSeul.push(await ouvrir('viewer, one reader', true));
  await fermer();
}
await app.arreter();

const viewer = mediane(durees);
const reference = mediane(seul);
const ratios = durees.map((d, i) => d / seul[i]);
console.log(`viewer, click to first frame: ${viewer.toFixed(0)} ms median of ${runs} (first opening, module loading included: ${durees[0].toFixed(0)} ms)`);
console.log(`viewer with one reader: ${mediane(unSeul).toFixed(0)} ms median; two readers / one, round by round: median ${mediane(durees.map((d, i) => d / unSeul[i])).toFixed(2)}×`);
console.log(`web-ifc alone in Node, open + stream all meshes: ${reference.toFixed(0)} ms median of ${runs}`);
console.log(`ratio: ${(viewer / reference).toFixed(2)}× (medians); round by round: median ${mediane(ratios).toFixed(2)}×, from ${Math.min(...ratios).toFixed(2)} to ${Math.max(...ratios).toFixed(2)}`);
console.log(`JS heap: before ${Mo(avant.tas)}, open ${Mo(ouverte.tas)}, after close ${Mo(apres.tas)}`);
console.log(`renderer RSS: before ${Mo(avant.rss)}, open ${Mo(ouverte.rss)}, after close ${Mo(apres.rss)}`);
