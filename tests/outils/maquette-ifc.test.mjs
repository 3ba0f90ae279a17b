// The sample models of scripts/maquette_ifc.py, read back by the IFC reader the
// viewer uses: a broken generator would otherwise only show as a blank viewer
// in the end-to-end tests. Run with `node --test` (ctest: outils_maquette_ifc).
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const racine = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const script = join(racine, 'scripts/maquette_ifc.py');
const dossier = mkdtempSync(join(tmpdir(), 'maquette-ifc-'));
process.on('exit', () => rmSync(dossier, { recursive: true, force: true }));

let api;

function generer(nom, ...args) {
  const sortie = join(dossier, `${nom}.ifc`);
  const plan = join(dossier, `${nom}.json`);
  const avecPlan = args[0] !== 'exemple' && args[0] !== 'grand';
  execFileSync('python3', [script, ...args, '--sortie', sortie, ...(avecPlan ? ['--plan', plan] : [])]);
  return {
    octets: new Uint8Array(readFileSync(sortie)),
    plan: avecPlan ? JSON.parse(readFileSync(plan, 'utf8')) : undefined,
  };
}

/** Opens a model as the viewer does and collects every element's placed vertices. */
function lire(octets) {
  const id = api.OpenModel(octets, { COORDINATE_TO_ORIGIN: true });
  assert.ok(id >= 0, `OpenModel gave ${id}`);
  const elements = new Map();
  api.StreamAllMeshes(id, (mesh) => {
    const el = elements.get(mesh.expressID) ?? {
      id: mesh.expressID,
      classe: api.GetNameFromTypeCode(api.GetLineType(id, mesh.expressID)).toUpperCase(),
      nom: api.GetLine(id, mesh.expressID).Name?.value ?? '',
      couleurs: [],
      points: [],
    };
    elements.set(mesh.expressID, el);
    for (let i = 0; i < mesh.geometries.size(); i++) {
      const g = mesh.geometries.get(i);
      const geo = api.GetGeometry(id, g.geometryExpressID);
      const v = api.GetVertexArray(geo.GetVertexData(), geo.GetVertexDataSize());
      const ix = api.GetIndexArray(geo.GetIndexData(), geo.GetIndexDataSize());
      assert.ok(ix.length > 0, `${el.nom}: no triangles`);
      const t = g.flatTransformation;
      for (let k = 0; k < v.length; k += 6) {
        const [x, y, z] = [v[k], v[k + 1], v[k + 2]];
        el.points.push([
          t[0] * x + t[4] * y + t[8] * z + t[12],
          t[1] * x + t[5] * y + t[9] * z + t[13],
          t[2] * x + t[6] * y + t[10] * z + t[14],
        ]);
      }
      el.couleurs.push([g.color.x, g.color.y, g.color.z, g.color.w]);
      geo.delete();
    }
  });
  return { id, elements };
}

async function etages(id) {
  const arbre = await api.properties.getSpatialStructure(id);
  const trouves = [];
  const parcourir = (n) => {
    // The reader spells the root's type in capitals and the others in mixed case.
    if (String(n.type).toUpperCase() === 'IFCBUILDINGSTOREY') {
      const l = api.GetLine(id, n.expressID);
      trouves.push({ nom: l.Name?.value, elevation: l.Elevation?.value, enfants: n.children.length });
    }
    n.children.forEach(parcourir);
  };
  parcourir(arbre);
  return trouves;
}

// Texts that the reader hands over still STEP-encoded.
const decoder = (s) =>
  s.replace(/\\X2\\((?:[0-9A-F]{4})+)\\X0\\/g, (_, h) =>
    String.fromCharCode(...h.match(/.{4}/g).map((u) => parseInt(u, 16))),
  );

const distance = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);

before(async () => {
  const WebIFC = await import(join(racine, 'ui/node_modules/web-ifc/web-ifc-api-node.js'));
  api = new WebIFC.IfcAPI();
  await api.Init();
});

describe('sample IFC models', () => {
  const cas = [
    // preset, arguments, storeys in the order written, elements by class
    ['maison', [], ['Étage', 'Rez-de-chaussée', 'Combles'], { IFCWALL: 9, IFCWINDOW: 3, IFCDOOR: 1, IFCSLAB: 3 }],
    ['un-etage', ['--un-etage'], ['Rez-de-chaussée'], { IFCWALL: 4, IFCWINDOW: 1, IFCDOOR: 1, IFCSLAB: 1 }],
    [
      'exemple',
      ['exemple'],
      ['Rez-de-chaussée', 'Étage'],
      { IFCWALL: 10, IFCWINDOW: 8, IFCDOOR: 1, IFCSLAB: 3, IFCSTAIR: 1 },
    ],
  ];
  for (const [nom, args, noms, classes] of cas) {
    test(`${nom}: every element has geometry and a storey; names decode; glass is see-through`, async () => {
      const { octets } = generer(nom, ...args);
      assert.equal(new TextDecoder().decode(octets.subarray(0, 13)), 'ISO-10303-21;');
      assert.ok(octets.length < 100_000, `${octets.length} bytes`);
      const { id, elements } = lire(octets);
      const compte = {};
      for (const e of elements.values()) {
        compte[e.classe] = (compte[e.classe] ?? 0) + 1;
        assert.ok(e.points.length > 0, e.nom);
        assert.doesNotMatch(e.nom, /\\/);
        const alpha = e.couleurs[0][3];
        if (e.classe === 'IFCWINDOW') assert.ok(Math.abs(alpha - 0.4) < 0.01, `${e.nom}: ${alpha}`);
        else assert.equal(alpha, 1, e.nom);
      }
      assert.deepEqual(compte, classes);
      const lus = await etages(id);
      assert.deepEqual(
        lus.map((e) => e.nom),
        noms,
      );
      assert.equal(
        lus.reduce((s, e) => s + e.enfants, 0),
        elements.size,
      );
      api.CloseModel(id);
    });
  }

  test('the house: storeys written 3, 0, 6 keep their elevations; property sets read back', async () => {
    const { octets } = generer('maison-proprietes');
    const { id, elements } = lire(octets);
    assert.deepEqual(
      (await etages(id)).map((e) => e.elevation),
      [3, 0, 6],
    );
    const mur = [...elements.values()].find((e) => e.nom === 'Mur séjour sud');
    assert.ok(mur);
    const valeurs = (pset) =>
      Object.fromEntries(
        pset.HasProperties.map((p) => [decoder(p.Name.value), decoder(String(p.NominalValue.value))]),
      );
    // This reader version gives the element's own sets without type
    // properties, and only the type's sets with them.
    const propres = await api.properties.getPropertySets(id, mur.id, true, false);
    assert.deepEqual(
      propres.map((s) => s.Name?.value),
      ['Pset_WallCommon', 'BaseQuantities'],
    );
    assert.deepEqual(
      propres[1].Quantities.map((q) => [q.Name.value, q.LengthValue.value]),
      [
        ['Height', 2.5],
        ['Width', 0.2],
      ],
    );
    assert.deepEqual(valeurs(propres[0]), { IsExternal: 'true', Reference: 'Mur extérieur 20 cm', Épaisseur: '0.2' });
    const deType = await api.properties.getPropertySets(id, mur.id, true, true);
    assert.deepEqual(
      deType.map((s) => s.Name?.value),
      ['Pset_Fabricant'],
    );
    assert.deepEqual(valeurs(deType[0]), { Fabricant: 'Parpaings du Sud' });
    const fenetre = [...elements.values()].find((e) => e.nom === 'Fenêtre séjour');
    const [psetF] = await api.properties.getPropertySets(id, fenetre.id, true, false);
    assert.equal(decoder(psetF.HasProperties[1].NominalValue.value), 'Fenêtre 100×120');
    // Upstairs the walls' type has its set by a relation, HasPropertySets
    // unset, as IFC4 exporters write it: this reader's type properties fail
    // on it (the viewer reads the relations itself).
    const murEtage = [...elements.values()].find((e) => e.nom === 'Mur étage sud');
    assert.ok(murEtage);
    await assert.rejects(api.properties.getPropertySets(id, murEtage.id, true, true), /HasPropertySets is not iterable/);
    api.CloseModel(id);
  });

  for (const [nom, args] of [
    ['maison', []],
    ['un-etage', ['--un-etage']],
  ]) {
    test(`${nom}: the plan's room corners are wall corners 4.00 m and 3.00 m apart in the scene`, () => {
      const { octets, plan } = generer(`${nom}-plan`, ...args);
      const { id, elements } = lire(octets);
      const murs = [...elements.values()].filter((e) => e.nom.startsWith('Mur séjour'));
      assert.equal(murs.length, 4);
      const coins = plan.piece.coinsScene;
      for (const c of coins) {
        // The long walls run past the corners: each corner is a vertex of one side wall.
        const touches = murs.filter((m) => m.points.some((p) => distance(p, c) < 1e-4));
        assert.equal(touches.length, 1, JSON.stringify(c));
      }
      assert.ok(Math.abs(distance(coins[0], coins[1]) - 4) < 1e-5);
      assert.ok(Math.abs(distance(coins[1], coins[2]) - 3) < 1e-5);
      assert.equal(plan.piece.largeur + plan.piece.profondeur, 7);
      api.CloseModel(id);
    });
  }

  test('the same command writes the same bytes, with distinct IFC GUIDs', () => {
    assert.deepEqual(generer('exemple-1', 'exemple').octets, generer('exemple-2', 'exemple').octets);
    const a = generer('maison-1').octets;
    assert.deepEqual(a, generer('maison-2').octets);
    const guids = [...new TextDecoder().decode(a).matchAll(/=IFC\w+\('([0-3][0-9A-Za-z_$]{21})'/g)].map((m) => m[1]);
    assert.ok(guids.length > 20);
    assert.equal(new Set(guids).size, guids.length);
  });

  test('the large model reaches about the asked size and stays readable', () => {
    const { octets } = generer('grand', 'grand', '--mo', '1');
    assert.ok(octets.length > 1_000_000 && octets.length < 1_100_000, `${octets.length} bytes`);
    const { id, elements } = lire(octets);
    assert.ok(elements.size > 1000, `${elements.size} elements`);
    api.CloseModel(id);
  });
});
