// Which property and quantity sets belong to an element of a model, read from
// the model's lines as the reader gives them (references as { value } handles,
// $ as null). An element's sets come by IfcRelDefinesByProperties, its type's
// by the type's HasPropertySets (absent, one or a list) and, in IFC4 and
// later, by relations aimed at the type too. Pure: the page hands the lines.

export type Ligne = Record<string, unknown>;

/** The model's lines by id; null for an id the model does not hold. */
export type LireLigne = (id: number) => Ligne | null;

/** Element or type id → ids of its sets; element id → ids of its types. */
export interface IndexRelations {
  ensembles: Map<number, number[]>;
  types: Map<number, number[]>;
}

export interface Propriete {
  nom: string;
  /** The raw values (reader wrappers or plain): one, a list, or two bounds. */
  valeurs: unknown[];
  bornes?: boolean;
  unite: string;
}

export interface Ensemble {
  nom: string;
  quantites: boolean;
  proprietes: Propriete[];
}

/** The ids an attribute refers to: none for $, one handle, or a list of them. */
export function references(v: unknown): number[] {
  if (v === null || v === undefined) return [];
  if (Array.isArray(v)) return v.flatMap(references);
  if (typeof v === 'number') return [v];
  if (typeof v === 'object' && typeof (v as { value?: unknown }).value === 'number') return [(v as { value: number }).value];
  return [];
}

function ajouter(carte: Map<number, number[]>, cle: number, ids: number[]): void {
  const liste = carte.get(cle);
  if (liste) liste.push(...ids);
  else carte.set(cle, [...ids]);
}

/** Indexes the IfcRelDefinesByProperties and IfcRelDefinesByType lines of a model. */
export function indexerRelations(parProprietes: Iterable<Ligne>, parType: Iterable<Ligne>): IndexRelations {
  const index: IndexRelations = { ensembles: new Map(), types: new Map() };
  for (const r of parProprietes) {
    // IFC4 allows a list of sets (IfcPropertySetDefinitionSet) where IFC2x3 has one.
    const ensembles = references(r.RelatingPropertyDefinition);
    for (const objet of references(r.RelatedObjects)) ajouter(index.ensembles, objet, ensembles);
  }
  for (const r of parType) {
    const types = references(r.RelatingType);
    for (const objet of references(r.RelatedObjects)) ajouter(index.types, objet, types);
  }
  return index;
}

function texte(v: unknown): string {
  const brut = v !== null && typeof v === 'object' && 'value' in v ? (v as { value: unknown }).value : v;
  return typeof brut === 'string' ? brut : '';
}

function enumeration(v: unknown): string {
  return texte(v).replace(/^\.|\.$/g, '');
}

const PREFIXES: Record<string, string> = {
  EXA: 'E', PETA: 'P', TERA: 'T', GIGA: 'G', MEGA: 'M', KILO: 'k', HECTO: 'h', DECA: 'da',
  DECI: 'd', CENTI: 'c', MILLI: 'm', MICRO: 'µ', NANO: 'n', PICO: 'p', FEMTO: 'f', ATTO: 'a',
};
const NOMS_SI: Record<string, [string, string]> = {
  METRE: ['m', ''], SQUARE_METRE: ['m', '²'], CUBIC_METRE: ['m', '³'], GRAM: ['g', ''], SECOND: ['s', ''],
  RADIAN: ['rad', ''], STERADIAN: ['sr', ''], WATT: ['W', ''], JOULE: ['J', ''], NEWTON: ['N', ''], PASCAL: ['Pa', ''],
  VOLT: ['V', ''], AMPERE: ['A', ''], OHM: ['Ω', ''], HERTZ: ['Hz', ''], KELVIN: ['K', ''], DEGREE_CELSIUS: ['°C', ''],
  LUMEN: ['lm', ''], LUX: ['lx', ''], CANDELA: ['cd', ''], LITRE: ['l', ''],
};
const NOMS_CONVERTIS: Record<string, string> = { DEGREE: '°', FOOT: 'ft', INCH: 'in', 'SQUARE FOOT': 'ft²', 'CUBIC FOOT': 'ft³', POUND: 'lb' };

/** The symbol of an IfcSIUnit or IfcConversionBasedUnit line ("mm", "m²", "°"); empty for others. */
export function symboleUnite(u: Ligne | null): string {
  if (!u) return '';
  const nom = enumeration(u.Name);
  if (u.Prefix !== undefined && NOMS_SI[nom]) {
    const [base, exposant] = NOMS_SI[nom];
    return (PREFIXES[enumeration(u.Prefix)] ?? '') + base + exposant;
  }
  return NOMS_CONVERTIS[nom.toUpperCase()] ?? nom.toLowerCase();
}

/** Unit type (LENGTHUNIT, AREAUNIT…) → symbol, from the project's IfcUnitAssignment. */
export function unitesDuProjet(assignation: Ligne | null, lire: LireLigne): Map<string, string> {
  const unites = new Map<string, string>();
  for (const id of references(assignation?.Units)) {
    const u = lire(id);
    const type = enumeration(u?.UnitType);
    const symbole = symboleUnite(u);
    if (type && symbole && !unites.has(type)) unites.set(type, symbole);
  }
  return unites;
}

// A quantity's value field and the project unit it is counted in.
const CHAMPS_QUANTITE: [string, string][] = [
  ['LengthValue', 'LENGTHUNIT'],
  ['AreaValue', 'AREAUNIT'],
  ['VolumeValue', 'VOLUMEUNIT'],
  ['WeightValue', 'MASSUNIT'],
  ['TimeValue', 'TIMEUNIT'],
  ['CountValue', ''],
  ['NumberValue', ''],
];

// A typed property value (its reader name) and the project unit it is in.
const MESURES: Record<string, string> = {
  IFCLENGTHMEASURE: 'LENGTHUNIT',
  IFCPOSITIVELENGTHMEASURE: 'LENGTHUNIT',
  IFCNONNEGATIVELENGTHMEASURE: 'LENGTHUNIT',
  IFCAREAMEASURE: 'AREAUNIT',
  IFCVOLUMEMEASURE: 'VOLUMEUNIT',
  IFCMASSMEASURE: 'MASSUNIT',
  IFCPLANEANGLEMEASURE: 'PLANEANGLEUNIT',
  IFCPOSITIVEPLANEANGLEMEASURE: 'PLANEANGLEUNIT',
  IFCTHERMODYNAMICTEMPERATUREMEASURE: 'THERMODYNAMICTEMPERATUREUNIT',
  IFCPOWERMEASURE: 'POWERUNIT',
};
const MESURES_FIXES: Record<string, string> = { IFCTHERMALTRANSMITTANCEMEASURE: 'W/(m²·K)' };

function uniteMesure(valeur: unknown, unites: Map<string, string>): string {
  const nom = valeur !== null && typeof valeur === 'object' ? String((valeur as { name?: unknown }).name ?? '').toUpperCase() : '';
  return MESURES_FIXES[nom] ?? unites.get(MESURES[nom] ?? '') ?? '';
}

function membres(p: Ligne, prefixe: string, lire: LireLigne, unites: Map<string, string>, vus: Set<number>): Propriete[] {
  const nom = prefixe + texte(p.Name);
  const propre = p.Unit ? symboleUnite(lire(references(p.Unit)[0] ?? -1)) : '';
  // Complex properties and quantities nest theirs; the nesting shows in the name.
  if ('HasProperties' in p || 'HasQuantities' in p) {
    return references(p.HasProperties ?? p.HasQuantities).flatMap((id) => lireMembre(id, `${nom} / `, lire, unites, vus));
  }
  for (const [champ, typeUnite] of CHAMPS_QUANTITE) {
    if (champ in p) return [{ nom, valeurs: [p[champ]], unite: propre || unites.get(typeUnite) || '' }];
  }
  if ('NominalValue' in p) return [{ nom, valeurs: [p.NominalValue], unite: propre || uniteMesure(p.NominalValue, unites) }];
  const liste = (v: unknown): unknown[] => (Array.isArray(v) ? v : v === null || v === undefined ? [] : [v]);
  if ('EnumerationValues' in p) return [{ nom, valeurs: liste(p.EnumerationValues), unite: '' }];
  if ('ListValues' in p) return [{ nom, valeurs: liste(p.ListValues), unite: propre || uniteMesure(liste(p.ListValues)[0], unites) }];
  if ('UpperBoundValue' in p || 'LowerBoundValue' in p) {
    const bornes = [p.LowerBoundValue, p.UpperBoundValue].filter((b) => b !== null && b !== undefined);
    return [{ nom, valeurs: bornes, bornes: true, unite: propre || uniteMesure(bornes[0], unites) }];
  }
  return [];
}

function lireMembre(id: number, prefixe: string, lire: LireLigne, unites: Map<string, string>, vus: Set<number>): Propriete[] {
  if (vus.has(id)) return []; // a malformed file may nest a property in itself
  vus.add(id);
  const p = lire(id);
  return p ? membres(p, prefixe, lire, unites, vus) : [];
}

/** The ids of an element's sets, its own first, then its types', each once. */
export function idsEnsembles(element: number, index: IndexRelations, lire: LireLigne): number[] {
  const ids = [...(index.ensembles.get(element) ?? [])];
  for (const type of index.types.get(element) ?? []) {
    ids.push(...references(lire(type)?.HasPropertySets), ...(index.ensembles.get(type) ?? []));
  }
  return [...new Set(ids)];
}

/** An element's property and quantity sets, in that order, with the members that have a name. */
export function ensemblesDe(element: number, index: IndexRelations, lire: LireLigne, unites: Map<string, string>): Ensemble[] {
  const sortie: Ensemble[] = [];
  for (const id of idsEnsembles(element, index, lire)) {
    const e = lire(id);
    if (!e) continue;
    const quantites = 'Quantities' in e;
    const vus = new Set<number>();
    const proprietes = references(quantites ? e.Quantities : e.HasProperties)
      .flatMap((m) => lireMembre(m, '', lire, unites, vus))
      .filter((p) => p.nom !== '');
    sortie.push({ nom: texte(e.Name), quantites, proprietes });
  }
  return sortie;
}

/** A property's text: its values in the language's format (a list joined by commas, bounds by a dash), then its unit. */
export function texteMembre(p: Propriete, formater: (v: unknown) => string): string {
  const valeurs = p.valeurs.map(formater).filter((v) => v !== '');
  if (!valeurs.length) return '';
  const texteValeurs = valeurs.join(p.bornes ? ' – ' : ', ');
  return p.unite ? `${texteValeurs} ${p.unite}` : texteValeurs;
}
