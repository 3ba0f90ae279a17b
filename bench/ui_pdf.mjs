// A note of 40 photos printed to PDF on the real program, by both ways a user
// has: the note menu's "Export PDF" (the real save dialog answered with a
// path) and `fieldleaf export-pdf` handed to the running window. Prints each
// PDF's size against the photos' stored bytes (the goal: within 1.1×), its
// pages, how many pictures it embeds as the very bytes stored, and the time.
// Prints figures; never part of the test run.
//
//   xvfb-run -a -s "-screen 0 1400x1000x24" node bench/ui_pdf.mjs [--photos 40]

import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { attendreFichier, demarrer, environnement, lancer } from '../tests/e2e/fieldleaf.mjs';
import { imagesPdf } from '../tests/e2e/lecture-pdf.mjs';
import { photoOctets } from './photos.mjs';

const nombre = Number(process.argv[process.argv.indexOf('--photos') + 1]) || 40;
const ATTENTE = { timeout: 120_000 };
const Mo = (n) => `${(n / 1048576).toFixed(2)} MB`;

const dossier = mkdtempSync(path.join(tmpdir(), 'fieldleaf-bench-pdf-'));
const app = await demarrer();
const { page } = app;

try {
  await page.waitForSelector('html[data-pret]', ATTENTE);
  const noteId = (await app.appeler('creer', { dossierId: null })).id;
  await app.appeler('titre', { noteId, texte: `${nombre} photos` });
  for (let i = 0; i < nombre; i++) {
    const base64 = (await photoOctets(page, 1600, 1200, i + 1)).toString('base64');
    await app.appeler('ajouterPhoto', { noteId, base64, groupe: null });
  }
  const cles = new Set((await app.appeler('lire', { id: noteId })).blocs.map((b) => b.cle).filter(Boolean));
  const fichiers = (await app.appeler('listerFichiers')).filter((f) => cles.has(f.hash));
  const octetsPhotos = fichiers.reduce((s, f) => s + f.taille, 0);
  console.log(`${fichiers.length} photos of 1600 × 1200, stored: ${Mo(octetsPhotos)}`);

  const rendre = (nom, pdf, duree) => {
    const taille = statSync(pdf).size;
    const pages = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' }).match(/Pages:\s+(\d+)/)[1];
    const telles = imagesPdf(pdf).filter((h) => cles.has(h)).length;
    console.log(
      `${nom.padEnd(36)} ${Mo(taille)} = ${(taille / octetsPhotos).toFixed(3)} × the photos; ${pages} pages; ` +
        `${telles}/${fichiers.length} pictures embedded as stored; ${(duree / 1000).toFixed(1)} s`,
    );
  };

  await app.ouvrirNote(noteId);
  const menu = path.join(dossier, 'menu.pdf');
  let debut = Date.now();
  await page.click('.menu-note');
  await page.waitForSelector('.sheet-backdrop', ATTENTE);
  await page.evaluate(() => Array.from(document.querySelectorAll('.sheet-backdrop button')).find((b) => b.textContent.startsWith('📄')).click());
  await app.choisirDansDialogue(menu);
  await attendreFichier(menu, { delai: 300_000 });
  rendre('note menu, Export PDF', menu, Date.now() - debut);

  const ligne = path.join(dossier, 'ligne.pdf');
  debut = Date.now();
  const { code, sortie } = await lancer(['--data', app.donnees, 'export-pdf', noteId, ligne], { env: environnement() });
  if (code !== 0) throw new Error(sortie);
  rendre('fieldleaf export-pdf (to the window)', ligne, Date.now() - debut);
} finally {
  await app.arreter();
  rmSync(dossier, { recursive: true, force: true });
}
