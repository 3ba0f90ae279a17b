// Photo intake on the real program: time from choosing a 12-megapixel photo
// (4000 × 3000 JPEG) to its card shown on the note screen, and how the page
// answers meanwhile (the longest gap between animation frames while the
// intake runs on the worker lane). Reference in the same run: the same path
// with a picture already at the stored size (1600 × 1200). The system's file
// dialog is answered with the chosen path through the real bridge. Prints
// figures; never part of the test run.
//
//   xvfb-run -a -s "-screen 0 1400x1000x24" node bench/ui_photo.mjs [--runs 5]

import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { demarrer } from '../tests/e2e/fieldleaf.mjs';
import { photoOctets } from './photos.mjs';

const runs = Number(process.argv[process.argv.indexOf('--runs') + 1]) || 5;
const ATTENTE = { timeout: 120_000 };
const mediane = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const ms = (x) => `${x.toFixed(0)} ms`;

const dossier = mkdtempSync(path.join(tmpdir(), 'fieldleaf-bench-photo-'));
const app = await demarrer();
const { page } = app;

const photo = (largeur, hauteur, graine) => photoOctets(page, largeur, hauteur, graine);

/** One intake through the note screen: click → card's picture decoded; longest frame gap meanwhile. */
async function prise(chemin) {
  const avant = await page.$$eval('.photo-block', (l) => l.length);
  await app.choisirAuProchainDialogue([chemin]);
  await page.evaluate(() => {
    window.__ecarts = [];
    let precedent = performance.now();
    window.__mesure = true;
    const image = () => {
      const t = performance.now();
      window.__ecarts.push(t - precedent);
      precedent = t;
      if (window.__mesure) requestAnimationFrame(image);
    };
    requestAnimationFrame(image);
  });
  const debut = Date.now();
  await page.click('.ajout-galerie');
  await page.waitForFunction(
    (avant) => {
      const blocs = document.querySelectorAll('.photo-block');
      const img = blocs.length > avant ? blocs[blocs.length - 1].querySelector('img.vignette') : null;
      return !!img && img.complete && img.naturalWidth > 0;
    },
    ATTENTE,
    avant,
  );
  const duree = Date.now() - debut;
  const ecart = await page.evaluate(() => {
    window.__mesure = false;
    return Math.max(...window.__ecarts);
  });
  return { duree, ecart };
}

try {
  await page.waitForSelector('html[data-pret]', ATTENTE);
  await app.ouvrirNouvelleNote('Mesure des photos');

  const series = { grande: [], reference: [] };
  for (let i = 0; i < runs; i++) {
    for (const [nom, l, h] of [
      ['grande', 4000, 3000],
      ['reference', 1600, 1200],
    ]) {
      const chemin = path.join(dossier, `${nom}-${i}.jpg`);
      writeFileSync(chemin, await photo(l, h, i + 1));
      series[nom].push(await prise(chemin));
    }
  }
  const ligne = (nom, s) =>
    `${nom.padEnd(28)} choose → card shown: median ${ms(mediane(s.map((x) => x.duree)))}, worst ${ms(Math.max(...s.map((x) => x.duree)))}; ` +
    `longest frame gap: median ${ms(mediane(s.map((x) => x.ecart)))}, worst ${ms(Math.max(...s.map((x) => x.ecart)))}`;
  console.log(`photo intake on the note screen, ${runs} runs each`);
  console.log(ligne('12 MP JPEG (4000 × 3000)', series.grande));
  console.log(ligne('reference 1600 × 1200', series.reference));
  console.log(`ratio 12 MP / reference (medians): ${(mediane(series.grande.map((x) => x.duree)) / mediane(series.reference.map((x) => x.duree))).toFixed(2)}`);
} finally {
  await app.arreter();
  rmSync(dossier, { recursive: true, force: true });
}
