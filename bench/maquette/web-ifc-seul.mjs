// Reference for the viewer's opening time: web-ifc alone in Node opening a
// model and streaming every mesh (vertex and index data read, then freed),
// as the viewer does, without any scene. Prints the median of the runs.
//
//   node bench/maquette/web-ifc-seul.mjs model.ifc [--runs 3]

import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const ici = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.resolve(ici, '../../ui/package.json'));
const { IfcAPI } = require('web-ifc');

/** Milliseconds to initialise the reader, open `octets` and stream all its meshes; and the triangles read. */
export async function ouvrirSeul(octets) {
  const debut = performance.now();
  const api = new IfcAPI();
  await api.Init(undefined, true);
  const modele = api.OpenModel(octets, { COORDINATE_TO_ORIGIN: true });
  if (modele < 0) throw new Error('unreadable model');
  let triangles = 0;
  api.StreamAllMeshes(modele, (maille) => {
    const geometries = maille.geometries;
    for (let i = 0; i < geometries.size(); i++) {
      const g = api.GetGeometry(modele, geometries.get(i).geometryExpressID);
      api.GetVertexArray(g.GetVertexData(), g.GetVertexDataSize());
      triangles += api.GetIndexArray(g.GetIndexData(), g.GetIndexDataSize()).length / 3;
      g.delete();
    }
  });
  const duree = performance.now() - debut;
  api.CloseModel(modele);
  return { duree, triangles };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const fichier = process.argv[2];
  const runs = Number(process.argv[process.argv.indexOf('--runs') + 1]) || 3;
  const octets = new Uint8Array(readFileSync(fichier));
  const durees = [];
  let triangles = 0;
  for (let i = 0; i < runs; i++) {
    const r = await ouvrirSeul(octets);
    durees.push(r.duree);
    triangles = r.triangles;
  }
  durees.sort((a, b) => a - b);
  console.log(`web-ifc alone (Node): ${durees[Math.floor(runs / 2)].toFixed(0)} ms median of ${runs}, ${triangles} triangles`);
}
