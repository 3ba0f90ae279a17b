// Builds the page into ui/dist under the fixed asset names the host embeds.

import { build, transform } from 'esbuild';
import { copyFile, mkdir, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { ico, png } from './icones.mjs';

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

await rm(dist, { recursive: true, force: true });
await mkdir(join(dist, 'assets'), { recursive: true });
await mkdir(join(dist, 'icons'), { recursive: true });

await build({
  entryPoints: [join(ui, 'src/main.ts')],
  bundle: true,
  format: 'esm',
  target: CIBLE,
  minify: process.env.FIELDLEAF_NON_MINIFIE !== "1",
  legalComments: 'none',
  outfile: join(dist, 'assets/index-CcZQIGKo.js'),
  plugins: [cataloguesManquants],
  logLevel: 'warning',
});

const feuilles = (await readdir(join(ui, 'src/styles'))).filter((f) => f.endsWith('.css')).sort();
const css = (await Promise.all(feuilles.map((f) => readFile(join(ui, 'src/styles', f), 'utf8')))).join('\n');
const { code } = await transform(css, { loader: 'css', target: CIBLE, minify: true });
await writeFile(join(dist, 'assets/index-CC-LEGUM.css'), code);

const police = require.resolve('@fontsource/manrope/files/manrope-latin-700-normal.woff2');
await copyFile(police, join(dist, 'assets/manrope-700-BZp_XxE4.woff2'));

await copyFile(join(ui, 'static/index.html'), join(dist, 'index.html'));
await copyFile(join(ui, 'static/manifest.webmanifest'), join(dist, 'manifest.webmanifest'));
await copyFile(join(ui, 'static/icon.svg'), join(dist, 'icons/icon.svg'));
for (const taille of [32, 180, 192, 512]) await writeFile(join(dist, `icons/icon-${taille}.png`), png(taille));
await writeFile(join(dist, 'icons/icon-maskable-512.png'), png(512, true));
await writeFile(join(dist, 'favicon.ico'), ico([16, 32, 48]));

console.log('ui/dist written');
