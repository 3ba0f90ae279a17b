// Reading a model with web-ifc: the reader's start (its wasm served by the
// app's own scheme), the storeys of the spatial structure, the elements that
// have a shape, and the geometry merged into one bucket per storey and colour
// with its element ranges.

import {
  IFCBUILDINGSTOREY,
  IFCOPENINGELEMENT,
  IFCOPENINGSTANDARDCASE,
  IFCPROJECT,
  IFCRELAGGREGATES,
  IFCRELCONTAINEDINSPATIALSTRUCTURE,
  IFCSPACE,
  IfcAPI,
  type FlatMesh,
  type PlacedGeometry,
} from 'web-ifc';
import { cleSeau, matriceNormale, type Plage, type SeauMaillage } from '../../common/maquette-scene';
import { decoderStep } from '../../common/maquette-valeurs';

// fetch() cannot read the app's scheme in this web view, and the reader's
// loader insists on fetch for its wasm: serve that one scheme through XHR.
let fetchAdapte = false;
function adapterFetch(): void {
  if (fetchAdapte) return;
  fetchAdapte = true;
  const origine = globalThis.fetch?.bind(globalThis);
  globalThis.fetch = (entree: RequestInfo | URL, init?: RequestInit): Promise<Response> => {
    const url = typeof entree === 'string' ? entree : entree instanceof URL ? entree.href : entree.url;
    if (!url.startsWith('fieldleaf:') && origine) return origine(entree, init);
    return new Promise((resolve, reject) => {
      const xhr = new XMLHttpRequest();
      xhr.open('GET', url);
      xhr.responseType = 'arraybuffer';
      xhr.onload = () => {
        if (xhr.status !== 0 && xhr.status !== 200) return reject(new Error(`${url}: ${xhr.status}`));
        const type = url.endsWith('.wasm') ? 'application/wasm' : xhr.getResponseHeader('Content-Type') ?? '';
        resolve(new Response(xhr.response as ArrayBuffer, { status: 200, headers: { 'Content-Type': type } }));
      };
      xhr.onerror = () => reject(new TypeError(`${url}: unreadable`));
      xhr.send();
    });
  };
}

/** A new reader, its wasm taken next to the viewer's own module. */
export async function demarrerLecteur(): Promise<IfcAPI> {
  adapterFetch();
  const api = new IfcAPI();
  const dossier = new URL('.', import.meta.url).href;
  await api.Init((chemin) => dossier + chemin, true);
  return api;
}

export interface Etage {
  id: number;
  nom: string;
  elevation: number;
}

function texteAttribut(v: unknown): string {
  let x = v;
  while (x !== null && typeof x === 'object' && 'value' in x) x = (x as { value: unknown }).value;
  return typeof x === 'string' ? decoderStep(x).trim() : '';
}

function ids(api: IfcAPI, modele: number, type: number): number[] {
  const v = api.GetLineIDsWithType(modele, type);
  const sortie: number[] = [];
  for (let i = 0; i < v.size(); i++) sortie.push(v.get(i));
  return sortie;
}

function reference(v: unknown): number {
  return v !== null && typeof v === 'object' && 'value' in v ? Number((v as { value: unknown }).value) : NaN;
}

/**
 * The spatial structure as a map from each entity to its children: the
 * aggregation and spatial containment relations, read directly (the reader's
 * own tree builder reads every entity's type and is slow on big models).
 */
function enfantsSpatiaux(api: IfcAPI, modele: number): Map<number, number[]> {
  const enfants = new Map<number, number[]>();
  const relier = (type: number, parent: string, liste: string) => {
    for (const rel of ids(api, modele, type)) {
      const ligne = api.GetLine(modele, rel) as Record<string, unknown>;
      const de = reference(ligne[parent]);
      const membres = (ligne[liste] as unknown[]) ?? [];
      let l = enfants.get(de);
      if (!l) enfants.set(de, (l = []));
      for (const m of membres) {
        const id = reference(m);
        if (Number.isFinite(id)) l.push(id);
      }
    }
  };
  relier(IFCRELAGGREGATES, 'RelatingObject', 'RelatedObjects');
  relier(IFCRELCONTAINEDINSPATIALSTRUCTURE, 'RelatingStructure', 'RelatedElements');
  return enfants;
}

/**
 * The storeys, lowest first, and the storey of every entity under one. A
 * storey without a name or long name is called by `nomParDefaut(n)`, n its
 * order of discovery.
 */
export async function lireEtages(
  api: IfcAPI,
  modele: number,
  nomParDefaut: (n: number) => string,
): Promise<{ etages: Etage[]; etageDe: Map<number, number> }> {
  const etages: Etage[] = [];
  const etageDe = new Map<number, number>();
  let enfants: Map<number, number[]>;
  let racines: number[];
  let estEtage: Set<number>;
  try {
    enfants = enfantsSpatiaux(api, modele);
    racines = ids(api, modele, IFCPROJECT);
    estEtage = new Set(ids(api, modele, IFCBUILDINGSTOREY));
  } catch (e) {
    console.warn('maquette : structure spatiale illisible', e);
    return { etages, etageDe };
  }
  const vus = new Set<number>();
  const pile: [number, number][] = racines.map((r) => [r, 0]);
  pile.reverse();
  while (pile.length) {
    const [id, parent] = pile.pop()!;
    // A cycle in a damaged file must not loop forever.
    if (vus.has(id)) continue;
    vus.add(id);
    let courant = parent;
    if (estEtage.has(id)) {
      courant = id;
      let ligne: Record<string, unknown> = {};
      try {
        ligne = api.GetLine(modele, id) ?? {};
      } catch {
        // an unreadable storey still groups its elements
      }
      const nom = texteAttribut(ligne.Name) || texteAttribut(ligne.LongName) || nomParDefaut(etages.length + 1);
      let elevation = ligne.Elevation;
      while (elevation !== null && typeof elevation === 'object' && 'value' in elevation) elevation = (elevation as { value: unknown }).value;
      etages.push({ id, nom, elevation: typeof elevation === 'number' && Number.isFinite(elevation) ? elevation : 0 });
    }
    if (courant !== 0) etageDe.set(id, courant);
    // Children pushed in reverse so they are met in the structure's order.
    const liste = enfants.get(id) ?? [];
    for (let i = liste.length - 1; i >= 0; i--) pile.push([liste[i], courant]);
  }
  etages.sort((a, b) => a.elevation - b.elevation);
  return { etages, etageDe };
}

export type Seau = SeauMaillage;

/**
 * The elements whose shapes the reader draws, as its StreamAllMeshes visits
 * them: every element type present but openings and spaces, type by type.
 * Streaming shares of this list reads the same shapes in parallel.
 */
export function elementsAFormes(api: IfcAPI, modele: number): number[] {
  const exclus = new Set([IFCOPENINGELEMENT, IFCOPENINGSTANDARDCASE, IFCSPACE]);
  const sortie: number[] = [];
  for (const type of api.GetIfcEntityList(modele)) {
    if (exclus.has(type) || !api.IsIfcElement(type)) continue;
    const v = api.GetLineIDsWithType(modele, type);
    for (let i = 0; i < v.size(); i++) sortie.push(v.get(i));
  }
  return sortie;
}

/** Share `part` of `parts` of a list: every parts-th item from `part`, so that shares weigh alike. */
export function part<T>(liste: readonly T[], part: number, parts: number): T[] {
  return liste.filter((_, i) => i % parts === part);
}

// A bucket while it fills: arrays grown by doubling, cut to size at the end.
interface SeauOuvert {
  etage: number;
  couleur: { x: number; y: number; z: number; w: number };
  sommets: number;
  triangles: number;
  positions: Float32Array;
  normales: Float32Array;
  indices: Uint32Array;
  plages: Plage[];
}

function agrandir<T extends Float32Array | Uint32Array>(tableau: T, voulu: number): T {
  if (voulu <= tableau.length) return tableau;
  const neuf = new (tableau.constructor as { new (n: number): T })(Math.max(voulu, tableau.length * 2));
  neuf.set(tableau);
  return neuf;
}

/** Streams the meshes of `elements` (all of them when absent) into buckets per (storey, colour). */
export function lireGeometrie(api: IfcAPI, modele: number, etageDe: Map<number, number>, elements?: number[]): Seau[] {
  const seaux = new Map<string, SeauOuvert>();
  const m = new Float64Array(16);
  const n = new Float64Array(9);
  const lire = (maille: FlatMesh) => {
    const element = maille.expressID;
    const etage = etageDe.get(element) ?? 0;
    const geometries = maille.geometries;
    for (let g = 0; g < geometries.size(); g++) {
      const placee: PlacedGeometry = geometries.get(g);
      // Read once: the reader's fields are getters that convert on each access.
      const couleur = placee.color;
      const placement = placee.flatTransformation;
      const cle = cleSeau(etage, couleur);
      let seau = seaux.get(cle);
      if (!seau) {
        const c = couleur;
        seau = {
          etage,
          couleur: { x: c.x, y: c.y, z: c.z, w: c.w },
          sommets: 0,
          triangles: 0,
          positions: new Float32Array(3072),
          normales: new Float32Array(3072),
          indices: new Uint32Array(3072),
          plages: [],
        };
        seaux.set(cle, seau);
      }
      const geometrie = api.GetGeometry(modele, placee.geometryExpressID);
      try {
        const sommets = api.GetVertexArray(geometrie.GetVertexData(), geometrie.GetVertexDataSize());
        const source = api.GetIndexArray(geometrie.GetIndexData(), geometrie.GetIndexDataSize());
        for (let i = 0; i < 16; i++) m[i] = placement[i];
        matriceNormale(m, n);
        const nombre = Math.floor(sommets.length / 6);
        const base = seau.sommets;
        const positions = (seau.positions = agrandir(seau.positions, (base + nombre) * 3));
        const normales = (seau.normales = agrandir(seau.normales, (base + nombre) * 3));
        for (let v = 0, i = 0, o = base * 3; v < nombre; v++, i += 6, o += 3) {
          const x = sommets[i];
          const y = sommets[i + 1];
          const z = sommets[i + 2];
          positions[o] = m[0] * x + m[4] * y + m[8] * z + m[12];
          positions[o + 1] = m[1] * x + m[5] * y + m[9] * z + m[13];
          positions[o + 2] = m[2] * x + m[6] * y + m[10] * z + m[14];
          const a = sommets[i + 3];
          const b = sommets[i + 4];
          const c = sommets[i + 5];
          const nx = n[0] * a + n[3] * b + n[6] * c;
          const ny = n[1] * a + n[4] * b + n[7] * c;
          const nz = n[2] * a + n[5] * b + n[8] * c;
          const l = Math.sqrt(nx * nx + ny * ny + nz * nz) || 1;
          normales[o] = nx / l;
          normales[o + 1] = ny / l;
          normales[o + 2] = nz / l;
        }
        const compte = source.length - (source.length % 3);
        const debut = seau.triangles * 3;
        const indices = (seau.indices = agrandir(seau.indices, debut + compte));
        for (let i = 0; i < compte; i++) indices[debut + i] = source[i] + base;
        const derniere = seau.plages[seau.plages.length - 1];
        if (!derniere || derniere.element !== element) seau.plages.push({ premier: seau.triangles, element });
        seau.sommets += nombre;
        seau.triangles += compte / 3;
      } finally {
        geometrie.delete();
      }
    }
  };
  if (elements) api.StreamMeshes(modele, elements, lire);
  else api.StreamAllMeshes(modele, lire);
  const sortie: Seau[] = [];
  for (const s of seaux.values()) {
    if (s.triangles === 0) continue;
    sortie.push({
      etage: s.etage,
      couleur: s.couleur,
      positions: s.positions.slice(0, s.sommets * 3),
      normales: s.normales.slice(0, s.sommets * 3),
      indices: s.indices.slice(0, s.triangles * 3),
      plages: s.plages,
    });
  }
  return sortie;
}
