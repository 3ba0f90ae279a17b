// Reading a model with web-ifc: the reader's start (its wasm served by the
// app's own scheme), the storeys of the spatial structure, and the geometry
// merged into one bucket per storey and colour with its element ranges.

import { IFCBUILDINGSTOREY, IFCPROJECT, IFCRELAGGREGATES, IFCRELCONTAINEDINSPATIALSTRUCTURE, IfcAPI, type FlatMesh, type PlacedGeometry } from 'web-ifc';
import { cleSeau, matriceNormale, type Plage } from '../../common/maquette-scene';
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

export interface Seau {
  etage: number;
  couleur: { x: number; y: number; z: number; w: number };
  positions: Float32Array;
  normales: Float32Array;
  indices: Uint32Array;
  plages: Plage[];
}

// Geometry as it streams: every placed geometry's transformed vertices and
// its indices appended to one staging area (grown by doubling, so a large
// model costs a few dozen reallocations, not one per bucket), with a record
// of where each piece lies. The buckets are cut out of it at the end, each
// allocated once at its exact size.
class Transit {
  positions = new Float32Array(1 << 16);
  normales = new Float32Array(1 << 16);
  indices = new Uint32Array(1 << 16);
  flottants = 0;
  entiers = 0;
  // Per piece: bucket, first float, floats, first index, indices, element.
  pieces: number[] = [];

  reserver(flottants: number, entiers: number): void {
    if (this.flottants + flottants > this.positions.length) {
      const taille = Math.max(this.flottants + flottants, this.positions.length * 2);
      this.positions = copieAgrandie(this.positions, new Float32Array(taille), this.flottants);
      this.normales = copieAgrandie(this.normales, new Float32Array(taille), this.flottants);
    }
    if (this.entiers + entiers > this.indices.length) {
      const taille = Math.max(this.entiers + entiers, this.indices.length * 2);
      this.indices = copieAgrandie(this.indices, new Uint32Array(taille), this.entiers);
    }
  }
}

function copieAgrandie<T extends Float32Array | Uint32Array>(ancien: T, neuf: T, utiles: number): T {
  neuf.set(ancien.subarray(0, utiles));
  return neuf;
}

interface EnteteSeau {
  etage: number;
  couleur: { x: number; y: number; z: number; w: number };
}

// The reader's memory: a geometry's vertices and indices are read where they
// lie instead of through copies (GetVertexArray and GetIndexArray copy each).
interface TasLecteur {
  HEAPF32: Float32Array;
  HEAPU32: Uint32Array;
}

/** Streams every mesh into buckets per (storey, colour). */
export function lireGeometrie(api: IfcAPI, modele: number, etageDe: Map<number, number>): Seau[] {
  const module = (api as unknown as { wasmModule: TasLecteur }).wasmModule;
  const numeros = new Map<string, number>();
  const entetes: EnteteSeau[] = [];
  const transit = new Transit();
  const m = new Float64Array(16);
  const n = new Float64Array(9);
  api.StreamAllMeshes(modele, (maille: FlatMesh) => {
    const element = maille.expressID;
    const etage = etageDe.get(element) ?? 0;
    const geometries = maille.geometries;
    for (let g = 0; g < geometries.size(); g++) {
      const placee: PlacedGeometry = geometries.get(g);
      // Read once: the reader's fields are getters that convert on each access.
      const couleur = placee.color;
      const placement = placee.flatTransformation;
      const cle = cleSeau(etage, couleur);
      let numero = numeros.get(cle);
      if (numero === undefined) {
        numero = entetes.length;
        numeros.set(cle, numero);
        entetes.push({ etage, couleur: { x: couleur.x, y: couleur.y, z: couleur.z, w: couleur.w } });
      }
      const geometrie = api.GetGeometry(modele, placee.geometryExpressID);
      try {
        const nombre = Math.floor(geometrie.GetVertexDataSize() / 6);
        const tailleIndices = geometrie.GetIndexDataSize();
        const compte = tailleIndices - (tailleIndices % 3);
        transit.reserver(nombre * 3, compte);
        // Taken after GetGeometry: growing the reader's memory replaces these arrays.
        const sommets = module.HEAPF32;
        const s0 = geometrie.GetVertexData() / 4;
        const source = module.HEAPU32;
        const i0 = geometrie.GetIndexData() / 4;
        for (let i = 0; i < 16; i++) m[i] = placement[i];
        matriceNormale(m, n);
        const positions = transit.positions;
        const normales = transit.normales;
        const premierFlottant = transit.flottants;
        for (let v = 0, i = s0, o = premierFlottant; v < nombre; v++, i += 6, o += 3) {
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
        const indices = transit.indices;
        const premierIndice = transit.entiers;
        for (let i = 0; i < compte; i++) indices[premierIndice + i] = source[i0 + i];
        transit.pieces.push(numero, premierFlottant, nombre * 3, premierIndice, compte, element);
        transit.flottants += nombre * 3;
        transit.entiers += compte;
      } finally {
        geometrie.delete();
      }
    }
  });
  return couperSeaux(transit, entetes);
}

/** The buckets out of the staging area: pieces in stream order, indices shifted, one range per run of an element. */
function couperSeaux(transit: Transit, entetes: EnteteSeau[]): Seau[] {
  const { pieces } = transit;
  const flottants = new Array<number>(entetes.length).fill(0);
  const entiers = new Array<number>(entetes.length).fill(0);
  for (let p = 0; p < pieces.length; p += 6) {
    flottants[pieces[p]] += pieces[p + 2];
    entiers[pieces[p]] += pieces[p + 4];
  }
  const seaux: Seau[] = entetes.map((e, k) => ({
    etage: e.etage,
    couleur: e.couleur,
    positions: new Float32Array(flottants[k]),
    normales: new Float32Array(flottants[k]),
    indices: new Uint32Array(entiers[k]),
    plages: [],
  }));
  const ecritsF = new Array<number>(entetes.length).fill(0);
  const ecritsI = new Array<number>(entetes.length).fill(0);
  for (let p = 0; p < pieces.length; p += 6) {
    const k = pieces[p];
    const seau = seaux[k];
    const debutF = pieces[p + 1];
    const nbF = pieces[p + 2];
    const debutI = pieces[p + 3];
    const nbI = pieces[p + 4];
    const element = pieces[p + 5];
    const f = ecritsF[k];
    const e = ecritsI[k];
    seau.positions.set(transit.positions.subarray(debutF, debutF + nbF), f);
    seau.normales.set(transit.normales.subarray(debutF, debutF + nbF), f);
    const base = f / 3;
    const cible = seau.indices;
    const source = transit.indices;
    for (let i = 0; i < nbI; i++) cible[e + i] = source[debutI + i] + base;
    const derniere = seau.plages[seau.plages.length - 1];
    if (nbI > 0 && (!derniere || derniere.element !== element)) seau.plages.push({ premier: e / 3, element });
    ecritsF[k] = f + nbF;
    ecritsI[k] = e + nbI;
  }
  return seaux.filter((s) => s.indices.length > 0);
}
