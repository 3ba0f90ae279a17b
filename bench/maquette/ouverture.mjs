// The 3D viewer on the real program: time from the click on a model's tile to
// the first frame drawn, for a generated model of about N MB, against web-ifc
// alone in Node opening the same file and streaming all its meshes, and
// against web-ifc alone in the web view itself (its published build loaded
// into the page), the same work on the page's own JavaScript engine: the
// second ratio is the viewer's own cost (reading and decompression, scene
// building, drawing) apart from the engine's speed. Then the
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
const partie = await app.appeler('ajouterMaquette', { noteId, base64: gzipSync(ifc).toString('base64'), nom: 'grand.ifc', taille: ifc.length, groupe: null });
await app.ouvrirNote(noteId);
const cle = (await app.appeler('lire', { id: noteId })).blocs.find((b) => b.id === partie).cle;

// web-ifc's published browser build in the page (global WebIFC), its wasm
// read from the program's own copy; the model decompressed in the page
// beforehand, outside the timing.
const iife = readFileSync(path.resolve(ici, '../../ui/node_modules/web-ifc/web-ifc-api-iife.js'), 'utf8');
await page.addScriptTag({ content: iife });
await page.evaluate(async (cle) => {
  const lire = (url) =>
    new Promise((resoudre, rejeter) => {
      const xhr = new XMLHttpRequest();
      xhr.open('GET', url);
      xhr.responseType = 'arraybuffer';
      xhr.onload = () => resoudre(xhr.response);
      xhr.onerror = () => rejeter(new Error(url));
      xhr.send();
    });
  const wasm = await lire('fieldleaf://app/assets/web-ifc.wasm');
  const gzip = await lire(`fieldleaf://app/f/${cle}`);
  const flux = new Blob([gzip]).stream().pipeThrough(new DecompressionStream('gzip'));
  window.__modeleBanc = new Uint8Array(await new Response(flux).arrayBuffer());
  // The reader insists on fetch for its wasm, which cannot read the app's scheme here.
  const origine = window.fetch;
  window.__fetchBanc = (url, init) => (String(url).endsWith('.wasm') ? Promise.resolve(new Response(wasm, { headers: { 'Content-Type': 'application/wasm' } })) : origine(url, init));
}, cle);

/** The same work as ouvrirSeul, in the page: a new reader started, the model opened, every mesh streamed. */
const ouvrirSeulPage = () =>
  page.evaluate(async () => {
    const fetchAvant = window.fetch;
    window.fetch = window.__fetchBanc;
    try {
      const debut = performance.now();
      const api = new WebIFC.IfcAPI();
      await api.Init((chemin) => `fieldleaf://app/assets/${chemin}`, true);
      const modele = api.OpenModel(window.__modeleBanc, { COORDINATE_TO_ORIGIN: true });
      api.StreamAllMeshes(modele, (maille) => {
        const geometries = maille.geometries;
        for (let i = 0; i < geometries.size(); i++) {
          const g = api.GetGeometry(modele, geometries.get(i).geometryExpressID);
          api.GetVertexArray(g.GetVertexData(), g.GetVertexDataSize());
          api.GetIndexArray(g.GetIndexData(), g.GetIndexDataSize());
          g.delete();
        }
      });
      const duree = performance.now() - debut;
      api.CloseModel(modele);
      return duree;
    } finally {
      window.fetch = fetchAvant;
    }
  });

/** One opening, click to first frame, with its steps printed. */
async function ouvrir(libelle) {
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

// Each round: the references, then the viewer, so that drifts of the
// machine's speed touch them alike.
const durees = [];
const seulPage = [];
let avant;
let ouverte;
let apres;
for (let i = 0; i < runs; i++) {
  seul.push((await ouvrirSeul(new Uint8Array(ifc))).duree);
  seulPage.push(await ouvrirSeulPage());
  console.log(`round ${i + 1}: web-ifc alone ${seul[i].toFixed(0)} ms in Node, ${seulPage[i].toFixed(0)} ms in the web view`);
  if (i === runs - 1) avant = await memoire();
  durees.push(await ouvrir('viewer'));
  if (i === runs - 1) ouverte = await memoire();
  await fermer();
  if (i === runs - 1) apres = await memoire();
}
await app.arreter();

const viewer = mediane(durees);
const reference = mediane(seul);
const ratios = durees.map((d, i) => d / seul[i]);
console.log(`viewer, click to first frame: ${viewer.toFixed(0)} ms median of ${runs} (first opening, module loading included: ${durees[0].toFixed(0)} ms)`);
console.log(`web-ifc alone in Node, open + stream all meshes: ${reference.toFixed(0)} ms median of ${runs}`);
console.log(`ratio: ${(viewer / reference).toFixed(2)}× (medians); round by round: median ${mediane(ratios).toFixed(2)}×, from ${Math.min(...ratios).toFixed(2)} to ${Math.max(...ratios).toFixed(2)}`);
const ratiosPage = durees.map((d, i) => d / seulPage[i]);
console.log(`web-ifc alone in the web view, same work: ${mediane(seulPage).toFixed(0)} ms median; viewer / that, round by round: median ${mediane(ratiosPage).toFixed(2)}×, from ${Math.min(...ratiosPage).toFixed(2)} to ${Math.max(...ratiosPage).toFixed(2)}`);
console.log(`JS heap: before ${Mo(avant.tas)}, open ${Mo(ouverte.tas)}, after close ${Mo(apres.tas)}`);
console.log(`renderer RSS: before ${Mo(avant.rss)}, open ${Mo(ouverte.rss)}, after close ${Mo(apres.rss)}`);
