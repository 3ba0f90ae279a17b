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

const runs = Number(process.argv[process.argv.indexOf('--runs') + 1]) || 5;
const ATTENTE = { timeout: 120_000 };
const mediane = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const ms = (x) => `${x.toFixed(0)} ms`;

const dossier = mkdtempSync(path.join(tmpdir(), 'fieldleaf-bench-photo-'));
const app = await demarrer();
const { page } = app;

/** A photo-like JPEG (gradients, shapes and grain, so that it compresses like one), as bytes. */
async function photo(largeur, hauteur, graine) {
  const base64 = await page.evaluate(
    (largeur, hauteur, graine) => {
      const c = document.createElement('canvas');
      c.width = largeur;
      c.height = hauteur;
      const g = c.getContext('2d');
      const d = g.createLinearGradient(0, 0, largeur, hauteur);
      d.addColorStop(0, `hsl(${graine * 47} 50% 60%)`);
      d.addColorStop(1, `hsl(${graine * 47 + 120} 40% 30%)`);
      g.fillStyle = d;
      g.fillRect(0, 0, largeur, hauteur);
      for (let i = 0; i < 400; i++) {
        g.fillStyle = `hsla(${(i * 29 + graine) % 360} 60% 50% / 0.4)`;
        g.fillRect((i * 7919) % largeur, (i * 104729) % hauteur, largeur / 12, hauteur / 15);
      }
      const pixels = g.getImageData(0, 0, largeur, hauteur);
      let x = graine * 2654435761;
      for (let i = 0; i < pixels.data.length; i += 4) {
        x = (x * 1103515245 + 12345) >>> 0;
        const bruit = (x >>> 24) % 24 - 12;
        pixels.data[i] += bruit;
        pixels.data[i + 1] += bruit;
        pixels.data[i + 2] += bruit;
      }
      g.putImageData(pixels, 0, 0);
      return c.toDataURL('image/jpeg', 0.92).split(',')[1];
    },
    largeur,
    hauteur,
    graine,
  );
  return Buffer.from(base64, 'base64');
}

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
