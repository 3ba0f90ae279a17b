// @vitest-environment node
/// <reference types="node" />
// The viewer's reading of a model with the real IFC reader (its Node build)
// on the generated test house: storeys, buckets and element ranges.

import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { IfcAPI } from '../../../ui/node_modules/web-ifc/web-ifc-api-node.js';
import type { IfcAPI as BrowserIfcAPI } from '../../../ui/node_modules/web-ifc/web-ifc-api';
import { lireEtages, lireGeometrie } from '../../../ui/src/browser/maquette/lecture-ifc';
import { elementDuTriangle } from '../../../ui/src/common/maquette-scene';

const GENERATEUR = resolve(__dirname, '../../../scripts/maquette_ifc.py');
const maison = (...args: string[]) => execFileSync('python3', [GENERATEUR, 'maison', ...args]).toString('latin1');
const octets = (texte: string) => new Uint8Array(Buffer.from(texte, 'latin1'));
const nomParDefaut = (n: number) => `Étage ${n}`;

// The Node build of the reader; the viewer's functions take the browser build's type.
let api: BrowserIfcAPI;
beforeAll(async () => {
  api = new IfcAPI() as unknown as BrowserIfcAPI;
  await api.Init(undefined, true);
});

function ouvrir(texte: string): number {
  const id = api.OpenModel(octets(texte), { COORDINATE_TO_ORIGIN: true });
  expect(id).toBeGreaterThanOrEqual(0);
  return id;
}

describe('storeys of a model', () => {
  it.each([
    ['three storeys written 3, 0, 6 come lowest first, names decoded', maison(), ['Rez-de-chaussée', 'Étage', 'Combles'], [0, 3, 6]],
    ['a one-storey house', maison('--un-etage'), ['Rez-de-chaussée'], [0]],
    [
      'a storey without a name takes its long name; one without either is numbered in discovery order',
      maison()
        .replace(/(IFCBUILDINGSTOREY\('[^']*',\$,)'Rez-de-chauss[^']*'/, '$1$')
        .replace(/(IFCBUILDINGSTOREY\('[^']*',\$,)'Combles'/, '$1$'),
      ['RDC', 'Étage', 'Étage 3'],
      [0, 3, 6],
    ],
  ])('%s', async (_, texte, noms, elevations) => {
    const modele = ouvrir(texte);
    try {
      const { etages, etageDe } = await lireEtages(api, modele, nomParDefaut);
      expect(etages.map((e) => e.nom)).toEqual(noms);
      expect(etages.map((e) => e.elevation)).toEqual(elevations);
      // Every element with geometry sits under a storey in this house.
      const ids = new Set<number>();
      api.StreamAllMeshes(modele, (m) => ids.add(m.expressID));
      for (const id of ids) expect(etages.map((e) => e.id)).toContain(etageDe.get(id));
    } finally {
      api.CloseModel(modele);
    }
  });
});

describe('geometry merged per storey and colour', () => {
  it('keeps every triangle, each element reachable through its ranges, with unit normals', async () => {
    const modele = ouvrir(maison());
    try {
      const { etages, etageDe } = await lireEtages(api, modele, nomParDefaut);
      const seaux = lireGeometrie(api, modele, etageDe);
      let attendus = 0;
      const elements = new Set<number>();
      api.StreamAllMeshes(modele, (m) => {
        elements.add(m.expressID);
        for (let i = 0; i < m.geometries.size(); i++) {
          const g = api.GetGeometry(modele, m.geometries.get(i).geometryExpressID);
          attendus += g.GetIndexDataSize() / 3;
          g.delete();
        }
      });
      expect(seaux.reduce((n, s) => n + s.indices.length / 3, 0)).toBe(attendus);

      const cles = seaux.map((s) => `${s.etage}|${s.couleur.x.toFixed(2)}|${s.couleur.y.toFixed(2)}|${s.couleur.z.toFixed(2)}|${s.couleur.w.toFixed(2)}`);
      expect(new Set(cles).size).toBe(seaux.length);
      expect(new Set(seaux.map((s) => s.etage))).toEqual(new Set(etages.map((e) => e.id)));

      const vus = new Set<number>();
      for (const s of seaux) {
        const triangles = s.indices.length / 3;
        expect(s.plages[0].premier).toBe(0);
        for (let i = 1; i < s.plages.length; i++) {
          expect(s.plages[i].premier).toBeGreaterThan(s.plages[i - 1].premier);
          expect(s.plages[i].element).not.toBe(s.plages[i - 1].element);
        }
        expect(s.plages[s.plages.length - 1].premier).toBeLessThan(triangles);
        for (const p of s.plages) {
          vus.add(p.element);
          expect(etageDe.get(p.element)).toBe(s.etage);
          expect(elementDuTriangle(s.plages, p.premier)).toBe(p.element);
        }
        expect(Math.max(...s.indices)).toBeLessThan(s.positions.length / 3);
        for (let i = 0; i < s.normales.length; i += 3) {
          expect(Math.hypot(s.normales[i], s.normales[i + 1], s.normales[i + 2])).toBeCloseTo(1, 4);
        }
      }
      expect(vus).toEqual(elements);
    } finally {
      api.CloseModel(modele);
    }
  });

  it('places the vertices where the reader puts the model: the room corners are corners of the scene', async () => {
    const dossier = mkdtempSync(join(tmpdir(), 'maquette-'));
    try {
      const texte = execFileSync('python3', [GENERATEUR, 'maison', '--plan', join(dossier, 'plan.json')]).toString('latin1');
      const plan = JSON.parse(readFileSync(join(dossier, 'plan.json'), 'utf8'));
      const modele = ouvrir(texte);
      try {
        const { etages, etageDe } = await lireEtages(api, modele, nomParDefaut);
        const rdc = etages.find((e) => e.nom === plan.piece.etage)!;
        const seaux = lireGeometrie(api, modele, etageDe).filter((s) => s.etage === rdc.id);
        for (const [x, y, z] of plan.piece.coinsScene as [number, number, number][]) {
          const present = seaux.some((s) => {
            for (let i = 0; i < s.positions.length; i += 3)
              if (Math.abs(s.positions[i] - x) < 1e-3 && Math.abs(s.positions[i + 1] - y) < 1e-3 && Math.abs(s.positions[i + 2] - z) < 1e-3) return true;
            return false;
          });
          expect(present, `corner ${[x, y, z]}`).toBe(true);
        }
      } finally {
        api.CloseModel(modele);
      }
    } finally {
      rmSync(dossier, { recursive: true, force: true });
    }
  });
});
