// Start-up figures of the real program (not a test; prints, never fails on a
// number): time from process start to the page's first contentful paint and
// to the first list painted, and resident memory of the program and its web
// engine processes once started. With --donnees, every run opens that store
// (for example one filled by bench_notes --remplir) and keeps it; otherwise
// each run starts on a new empty store.
//
//   xvfb-run -a node mesurer-demarrage.mjs [runs=10] [--donnees DIR]

import { readFileSync, readdirSync } from 'node:fs';
import { demarrer } from './fieldleaf.mjs';

const args = process.argv.slice(2);
const iDonnees = args.indexOf('--donnees');
const donnees = iDonnees >= 0 ? args.splice(iDonnees, 2)[1] : undefined;
const tours = Number(args[0] ?? 10);

function rssKo(pid) {
  const ligne = readFileSync(`/proc/${pid}/status`, 'utf8').match(/^VmRSS:\s+(\d+)/m);
  return ligne ? Number(ligne[1]) : 0;
}

// The program and every process below it (web engine renderer, GPU, zygote).
function descendants(pid) {
  const enfants = new Map();
  for (const nom of readdirSync('/proc')) {
    if (!/^\d+$/.test(nom)) continue;
    try {
      const parent = Number(readFileSync(`/proc/${nom}/stat`, 'utf8').split(') ')[1].split(' ')[1]);
      if (!enfants.has(parent)) enfants.set(parent, []);
      enfants.get(parent).push(Number(nom));
    } catch {
      // ended meanwhile
    }
  }
  const tous = [pid];
  for (let i = 0; i < tous.length; i++) tous.push(...(enfants.get(tous[i]) ?? []));
  return tous;
}

const mediane = (v) => {
  const t = [...v].sort((a, b) => a - b);
  return t.length % 2 ? t[(t.length - 1) / 2] : (t[t.length / 2 - 1] + t[t.length / 2]) / 2;
};

const durees = [];
const listes = [];
const memoires = [];
for (let i = 0; i < tours; i++) {
  const debut = Date.now();
  const app = await demarrer({ donnees });
  try {
    // The page marks its first list painted (shell.ts).
    await app.page.waitForFunction(
      () =>
        performance.getEntriesByName('first-contentful-paint').length > 0 &&
        performance.getEntriesByName('fieldleaf-liste-peinte').length > 0,
      { timeout: 600_000 },
    );
    const [peinture, liste] = await app.page.evaluate(() =>
      ['first-contentful-paint', 'fieldleaf-liste-peinte'].map((nom) => performance.timeOrigin + performance.getEntriesByName(nom)[0].startTime),
    );
    durees.push(peinture - debut);
    listes.push(liste - debut);
    await new Promise((r) => setTimeout(r, 3000));
    const pids = descendants(app.processus.pid);
    memoires.push({
      programme: rssKo(app.processus.pid),
      total: pids.reduce((s, p) => s + (() => { try { return rssKo(p); } catch { return 0; } })(), 0),
      processus: pids.length,
    });
    console.log(
      `run ${i + 1}: first paint ${Math.round(durees.at(-1))} ms, first list painted ${Math.round(listes.at(-1))} ms, RSS fieldleaf ${Math.round(memoires.at(-1).programme / 1024)} MiB, ` +
        `with ${memoires.at(-1).processus - 1} web engine processes ${Math.round(memoires.at(-1).total / 1024)} MiB`,
    );
  } finally {
    // A store given is kept for the next runs.
    if (donnees) await app.fermer();
    else await app.arreter();
  }
}
console.log(`median start to first paint over ${tours} runs: ${Math.round(mediane(durees))} ms, to first list painted ${Math.round(mediane(listes))} ms`);
console.log(`median RSS: fieldleaf ${Math.round(mediane(memoires.map((m) => m.programme)) / 1024)} MiB, ` +
  `all processes ${Math.round(mediane(memoires.map((m) => m.total)) / 1024)} MiB`);
