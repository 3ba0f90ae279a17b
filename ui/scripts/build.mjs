// Builds the page into ui/dist under the fixed asset names the host embeds.

import { build, transform } from 'esbuild';
import { copyFile, mkdir, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { ico, png } from './icones.mjs';
import { ALIAS, pictogrammes } from './pictogrammes.mjs';

const ui = join(dirname(fileURLToPath(import.meta.url)), '..');
const dist = join(ui, 'dist');
const require = createRequire(import.meta.url);
const CIBLE = 'chrome102';

// A catalogue file not written yet counts as empty: French fallback covers it.
const cataloguesManquants = {
  name: 'catalogues-manquants',
  setup(b) {
    b.onResolve({ filter: /i18n\/(fr|en|es|de)\.json$/ }, (args) => {
      const chemin = join(args.resolveDir, args.path);
      return existsSync(chemin) ? { path: chemin } : { path: chemin, namespace: 'vide' };
    });
    b.onLoad({ filter: /.*/, namespace: 'vide' }, () => ({ contents: '{}', loader: 'json' }));
  },
};

// Colour emoji: the system may have no emoji font at all, so the page carries
// one, cut to the pictographs the interface itself writes. Only these code
// points reach the font (unicode-range), so it can sit first in any stack
// without touching ordinary text.
// Paper gets the same pictographs as outlines (Noto Emoji, monochrome): the
// web engine's PDF drops every text of a page printed with the colour font,
// and a system font may have none of them, so ticked and unticked checklist
// lines would print alike.
const FICHIER_EMOJIS = 'emojis-couleur.woff2';
const FICHIER_MARQUES = 'marques-papier.woff2';
const racine = join(ui, '..');
// The checklist marks are typed into notes by the editor.
const MARQUES = '⬜✅';
// Their text forms (the Word export's) print too; ☐ has no emoji: ⬜'s outline.
const MARQUES_TEXTE = '☐☑';
const ALIAS_PAPIER = { ...ALIAS, 0x2610: 0x2b1c };
// Paper also draws the pictographs a user types into titles, group names and
// texts (🏠, 🔧…): the outline font's whole emoji part. It starts past the
// letters, digits and punctuation its keycaps and text symbols also cover
// (#, 0–9, ©, ™, ‼), which stay in the text font.
const PLAGE_PAPIER = '2190-10FFFF';

/** Code points as a CSS unicode-range: runs of neighbours as one range. */
function plageUnicode(points) {
  const plages = [];
  for (const cp of points) {
    const derniere = plages.at(-1);
    if (derniere && cp <= derniere[1] + 1) derniere[1] = Math.max(derniere[1], cp);
    else plages.push([cp, cp]);
  }
  const hex = (cp) => cp.toString(16).toUpperCase();
  return plages.map(([a, b]) => (a === b ? `U+${hex(a)}` : `U+${hex(a)}-${hex(b)}`)).join(',');
}

async function fichiersSource(dossier) {
  const sortie = [];
  for (const entree of await readdir(dossier, { withFileTypes: true })) {
    const chemin = join(dossier, entree.name);
    if (entree.isDirectory()) sortie.push(...(await fichiersSource(chemin)));
    else if (entree.name.endsWith('.ts')) sortie.push(chemin);
  }
  return sortie;
}

async function pictogrammesInterface() {
  const catalogues = (await readdir(join(racine, 'i18n'))).filter((f) => f.endsWith('.json')).map((f) => join(racine, 'i18n', f));
  const textes = await Promise.all([...catalogues, ...(await fichiersSource(join(ui, 'src')))].map((f) => readFile(f, 'utf8')));
  return [...pictogrammes(MARQUES + textes.join('\n'))];
}

/** Cuts `paquet`'s font to `voulus` (code points) and `alias`; the @font-face of `famille` and the file's bytes. */
async function decouperPolice({ paquet, source, famille, fichier, voulus, alias, plage: plageVoulue }) {
  const chemin = require.resolve(`${paquet}/files/${source}`);
  const script = join(ui, 'scripts/emojis.py');
  const liste = [...new Set(voulus)]
    .filter((cp) => !(cp in alias))
    .sort((a, b) => a - b)
    .map((cp) => cp.toString(16))
    .concat(plageVoulue ?? [])
    .join(',');
  const paires = Object.entries(alias).map(([de, vers]) => `${Number(de).toString(16)}=${vers.toString(16)}`);
  // Cutting reads the whole font (25 MB for the colour one): keep the result for the same inputs.
  const cle = createHash('sha256')
    .update(chemin + liste + paires.join())
    .update(await readFile(script))
    .update(require(`${paquet}/package.json`).version)
    .digest('hex')
    .slice(0, 16);
  const cache = join(ui, 'node_modules/.cache/fieldleaf-emojis');
  const sortie = join(cache, `${cle}.woff2`);
  const gardesFichier = join(cache, `${cle}.txt`);
  if (!existsSync(sortie) || !existsSync(gardesFichier)) {
    await mkdir(cache, { recursive: true });
    // Debian's fonttools: the npm subsetters (harfbuzz wasm) drop the COLR table.
    const python = process.env.FIELDLEAF_PYTHON ?? '/usr/bin/python3';
    const gardes = execFileSync(python, [script, chemin, sortie, liste, ...paires], { encoding: 'utf8' }).trim();
    await writeFile(gardesFichier, gardes);
  }
  const gardes = (await readFile(gardesFichier, 'utf8')).split(/\s+/).filter(Boolean).map((x) => parseInt(x, 16));
  const couverts = [...gardes, 0xfe0f, ...Object.keys(alias).map(Number).filter((de) => gardes.includes(alias[de]))].sort((a, b) => a - b);
  const plage = plageUnicode(couverts);
  const css = `\n@font-face{font-family:'${famille}';font-style:normal;font-weight:100 900;font-display:block;src:url('./${fichier}') format('woff2');unicode-range:${plage}}\n`;
  return { css, octets: await readFile(sortie), fichier };
}

await rm(dist, { recursive: true, force: true });
await mkdir(join(dist, 'assets'), { recursive: true });
await mkdir(join(dist, 'icons'), { recursive: true });

// Split: the 3D viewer (three.js, web-ifc) is a chunk the page imports on
// first use, so starting the program does not load it. Modules both sides use
// (i18n, dom helpers) sit in a shared chunk, one instance for the page.
await build({
  entryPoints: { 'index-CcZQIGKo': join(ui, 'src/main.ts') },
  bundle: true,
  format: 'esm',
  splitting: true,
  target: CIBLE,
  minify: process.env.FIELDLEAF_NON_MINIFIE !== "1",
  legalComments: 'none',
  outdir: join(dist, 'assets'),
  entryNames: '[name]',
  chunkNames: 'morceau-[hash]',
  plugins: [cataloguesManquants],
  logLevel: 'warning',
});
// The IFC reader's compiled module, found next to the viewer's chunk.
await copyFile(require.resolve('web-ifc/web-ifc.wasm'), join(dist, 'assets/web-ifc.wasm'));

const voulus = await pictogrammesInterface();
const polices = [
  await decouperPolice({
    paquet: '@fontsource/noto-color-emoji',
    source: 'noto-color-emoji-emoji-400-normal.woff2',
    famille: 'Fieldleaf Emoji',
    fichier: FICHIER_EMOJIS,
    voulus,
    alias: ALIAS,
  }),
  await decouperPolice({
    paquet: '@fontsource/noto-emoji',
    source: 'noto-emoji-emoji-400-normal.woff2',
    famille: 'Fieldleaf Papier',
    fichier: FICHIER_MARQUES,
    voulus: [...voulus, ...[...MARQUES_TEXTE].map((c) => c.codePointAt(0))],
    alias: ALIAS_PAPIER,
    plage: PLAGE_PAPIER,
  }),
];
const feuilles = (await readdir(join(ui, 'src/styles'))).filter((f) => f.endsWith('.css')).sort();
const css = (await Promise.all(feuilles.map((f) => readFile(join(ui, 'src/styles', f), 'utf8')))).join('\n') + polices.map((p) => p.css).join('');
const { code } = await transform(css, { loader: 'css', target: CIBLE, minify: true });
await writeFile(join(dist, 'assets/index-CC-LEGUM.css'), code);

const police = require.resolve('@fontsource/manrope/files/manrope-latin-700-normal.woff2');
await copyFile(police, join(dist, 'assets/manrope-700-BZp_XxE4.woff2'));

for (const p of polices) await writeFile(join(dist, `assets/${p.fichier}`), p.octets);

await copyFile(join(ui, 'static/index.html'), join(dist, 'index.html'));
await copyFile(join(ui, 'static/manifest.webmanifest'), join(dist, 'manifest.webmanifest'));
await copyFile(join(ui, 'static/icon.svg'), join(dist, 'icons/icon.svg'));
for (const taille of [32, 180, 192, 512]) await writeFile(join(dist, `icons/icon-${taille}.png`), png(taille));
await writeFile(join(dist, 'icons/icon-maskable-512.png'), png(512, true));
await writeFile(join(dist, 'favicon.ico'), ico([16, 32, 48]));

console.log('ui/dist written');
