// The page's modules point down only: common ← the browser's widgets ← the
// editor ← the features (export, note files and backups, photos, 3D viewer) ←
// the screens ← the shell ← the entry (main.ts and the services it builds).
// A module imports lower layers or its own feature, and no import chain comes
// back to where it started.

// @vitest-environment node
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, normalize, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, test } from 'vitest';

const SOURCES = join(dirname(fileURLToPath(import.meta.url)), '../../ui/src');

/** Each folder's layer; a file directly in browser/ is a widget. */
const COUCHES: Record<string, number> = {
  common: 0,
  browser: 1,
  'browser/clavier': 1,
  'browser/editeur': 2,
  'browser/export': 3,
  'browser/sauvegarde': 3,
  'browser/photos': 3,
  'browser/maquette': 3,
  'browser/liste': 4,
  'browser/note': 4,
  'browser/reglages': 4,
  'browser/shell': 5,
  '.': 6,
};

function fichiers(dossier: string): string[] {
  return readdirSync(dossier, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? fichiers(join(dossier, e.name)) : e.name.endsWith('.ts') ? [join(dossier, e.name)] : [],
  );
}

const IMPORT = /(?:import|export)[^'"]*?from\s+['"](\.[^'"]+)['"]|import\(\s*['"](\.[^'"]+)['"]\s*\)/g;

/** Module (path under ui/src, no extension) → the page modules it imports. */
function graphe(): Map<string, string[]> {
  const g = new Map<string, string[]>();
  for (const f of fichiers(SOURCES)) {
    const source = readFileSync(f, 'utf8');
    const cibles = Array.from(source.matchAll(IMPORT), (m) => normalize(join(dirname(f), m[1] ?? m[2])))
      .filter((c) => !c.endsWith('.json') && !c.endsWith('.mjs'))
      .map((c) => relative(SOURCES, c).replace(/\.ts$/, ''));
    g.set(relative(SOURCES, f).replace(/\.ts$/, ''), cibles);
  }
  return g;
}

/** The folder of the table a module lies in (a feature's subfolders are the feature's). */
function dossier(module: string): string {
  for (let d = dirname(module); ; d = dirname(d)) {
    if (d in COUCHES) return d;
    if (d === '.' || d === '') throw new Error(`no layer for ${module}`);
  }
}

const couche = (module: string): number => COUCHES[dossier(module)];

describe("the page's imports", () => {
  const g = graphe();

  test('every module lies in a known layer', () => {
    for (const m of g.keys()) expect(() => couche(m), m).not.toThrow();
  });

  test('point to lower layers or the same feature', () => {
    const montantes: string[] = [];
    for (const [m, cibles] of g) {
      for (const c of cibles) {
        if (dossier(c) !== dossier(m) && couche(c) >= couche(m)) montantes.push(`${m} → ${c}`);
      }
    }
    expect(montantes).toEqual([]);
  });

  test('form no cycle', () => {
    const cycles: string[] = [];
    const etat = new Map<string, 'en cours' | 'fini'>();
    const pile: string[] = [];
    const visiter = (m: string): void => {
      etat.set(m, 'en cours');
      pile.push(m);
      for (const c of g.get(m) ?? []) {
        if (etat.get(c) === 'en cours') cycles.push([...pile.slice(pile.indexOf(c)), c].join(' → '));
        else if (!etat.has(c)) visiter(c);
      }
      pile.pop();
      etat.set(m, 'fini');
    };
    for (const m of g.keys()) if (!etat.has(m)) visiter(m);
    expect(cycles).toEqual([]);
  });
});
