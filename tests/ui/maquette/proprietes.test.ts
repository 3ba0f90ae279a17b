import { describe, expect, test } from 'vitest';
import { ensemblesDe, indexerRelations, references, symboleUnite, texteMembre, unitesDuProjet, type Ligne } from '../../../ui/src/common/maquette-proprietes';

// Lines shaped as the reader gives them: references as { value, type: 5 },
// typed values as { value, name }, enumerations as { value, type: 3 }, $ as null.

const ref = (value: number) => ({ value, type: 5 });
const refs = (...ids: number[]) => ids.map(ref);
const label = (value: string) => ({ value, type: 1, name: 'IFCLABEL' });
const mesure = (value: number, name: string) => ({ value, type: 4, name });
const enume = (value: string) => ({ type: 3, value });

function modele(lignes: Record<number, Ligne>) {
  return (id: number) => lignes[id] ?? null;
}

// A wall (1) whose own sets come by relation, one of them a list of two (IFC4),
// and whose type (2) has one set in HasPropertySets and one by relation.
const lignes: Record<number, Ligne> = {
  1: { Name: label('Mur 1') },
  2: { Name: label('Voile 20'), HasPropertySets: refs(30) },
  10: { Name: label('Pset_WallCommon'), HasProperties: refs(11, 12, 13) },
  11: { Name: label('IsExternal'), NominalValue: { value: 'T', type: 3, name: 'IFCBOOLEAN' }, Unit: null },
  12: { Name: label('ThermalTransmittance'), NominalValue: mesure(0.28, 'IFCTHERMALTRANSMITTANCEMEASURE'), Unit: null },
  13: { Name: label('Width'), NominalValue: mesure(240, 'IFCPOSITIVELENGTHMEASURE'), Unit: null },
  20: { Name: label('BaseQuantities'), MethodOfMeasurement: null, Quantities: refs(21, 22, 23, 24) },
  21: { Name: label('Length'), Unit: null, LengthValue: mesure(4.5, 'IFCLENGTHMEASURE'), Formula: null },
  22: { Name: label('NetSideArea'), Unit: null, AreaValue: mesure(11.25, 'IFCAREAMEASURE'), Formula: null },
  23: { Name: label('NetVolume'), Unit: ref(90), VolumeValue: mesure(2.7, 'IFCVOLUMEMEASURE'), Formula: null },
  24: { Name: label('Couches'), HasQuantities: refs(25) },
  25: { Name: label('Isolant'), Unit: null, LengthValue: mesure(120, 'IFCLENGTHMEASURE') },
  30: { Name: label('Pset_Fabricant'), HasProperties: refs(31, 32) },
  31: { Name: label('Finition'), EnumerationValues: [label('Brut'), label('Enduit')], EnumerationReference: null },
  32: { Name: label('Plage'), LowerBoundValue: mesure(10, 'IFCLENGTHMEASURE'), UpperBoundValue: mesure(20, 'IFCLENGTHMEASURE'), Unit: null },
  40: { Name: label('Pset_Type'), HasProperties: refs(41) },
  41: { Name: label('Reference'), NominalValue: label('V20'), Unit: null },
  // The project's units: millimetres, square and cubic metres.
  80: { Units: refs(81, 82, 83, 84) },
  81: { UnitType: enume('LENGTHUNIT'), Prefix: enume('MILLI'), Name: enume('METRE') },
  82: { UnitType: enume('AREAUNIT'), Prefix: null, Name: enume('SQUARE_METRE') },
  83: { UnitType: enume('VOLUMEUNIT'), Prefix: null, Name: enume('CUBIC_METRE') },
  84: { UnitType: enume('PLANEANGLEUNIT'), Name: label('DEGREE'), ConversionFactor: ref(99) },
  90: { UnitType: enume('VOLUMEUNIT'), Prefix: enume('DECI'), Name: enume('CUBIC_METRE') },
};
const lire = modele(lignes);
const unites = unitesDuProjet(lignes[80], lire);
const index = indexerRelations(
  [
    { RelatedObjects: refs(1), RelatingPropertyDefinition: refs(10, 20) },
    { RelatedObjects: refs(2), RelatingPropertyDefinition: ref(40) },
    { RelatedObjects: refs(7), RelatingPropertyDefinition: ref(10) },
  ],
  [{ RelatedObjects: refs(1), RelatingType: ref(2) }],
);
const formater = (v: unknown) => {
  let x = v;
  while (x !== null && typeof x === 'object' && 'value' in x) x = (x as { value: unknown }).value;
  return x === 'T' ? 'oui' : String(x ?? '');
};
const textes = (id: number) =>
  Object.fromEntries(ensemblesDe(id, index, lire, unites).map((e) => [e.nom, Object.fromEntries(e.proprietes.map((p) => [p.nom, texteMembre(p, formater)]))]));

describe('property and quantity sets of an element', () => {
  test('its own sets (one relation giving a list), then its type’s (HasPropertySets, then by relation)', () => {
    expect(ensemblesDe(1, index, lire, unites).map((e) => [e.nom, e.quantites])).toEqual([
      ['Pset_WallCommon', false],
      ['BaseQuantities', true],
      ['Pset_Fabricant', false],
      ['Pset_Type', false],
    ]);
  });

  test('values carry their unit: the project’s for the kind, the own unit first, fixed for derived measures', () => {
    expect(textes(1)).toEqual({
      Pset_WallCommon: { IsExternal: 'oui', ThermalTransmittance: '0.28 W/(m²·K)', Width: '240 mm' },
      BaseQuantities: { Length: '4.5 mm', NetSideArea: '11.25 m²', NetVolume: '2.7 dm³', 'Couches / Isolant': '120 mm' },
      Pset_Fabricant: { Finition: 'Brut, Enduit', Plage: '10 – 20 mm' },
      Pset_Type: { Reference: 'V20' },
    });
  });

  test.each([
    ['HasPropertySets absent ($)', { Name: label('T'), HasPropertySets: null }],
    ['HasPropertySets a single reference', { Name: label('T'), HasPropertySets: ref(10) }],
    ['a type line the model lacks', undefined],
  ])('a type with %s leaves the element’s own sets whole', (_, type) => {
    const l = modele({ ...lignes, 2: type as Ligne });
    const noms = ensemblesDe(1, index, l, unites).map((e) => e.nom);
    expect(noms.slice(0, 2)).toEqual(['Pset_WallCommon', 'BaseQuantities']);
    expect(noms).toContain('Pset_Type');
  });

  test('an element without relations has no set; a set shared by two elements is read for each; a set listed twice shows once', () => {
    expect(ensemblesDe(5, index, lire, unites)).toEqual([]);
    expect(ensemblesDe(7, index, lire, unites).map((e) => e.nom)).toEqual(['Pset_WallCommon']);
    const double = indexerRelations([{ RelatedObjects: refs(1), RelatingPropertyDefinition: ref(10) }, { RelatedObjects: refs(1), RelatingPropertyDefinition: ref(10) }], []);
    expect(ensemblesDe(1, double, lire, unites)).toHaveLength(1);
  });

  test('a property nested in itself is read once', () => {
    const l = modele({ ...lignes, 24: { Name: label('Boucle'), HasQuantities: refs(24, 25) } });
    expect(ensemblesDe(1, index, l, unites)[1].proprietes.map((p) => p.nom)).toEqual(['Length', 'NetSideArea', 'NetVolume', 'Boucle / Isolant']);
  });
});

describe('unit symbols and references', () => {
  test.each([
    [{ Prefix: null, Name: enume('METRE') }, 'm'],
    [{ Prefix: enume('CENTI'), Name: enume('METRE') }, 'cm'],
    [{ Prefix: enume('MILLI'), Name: enume('SQUARE_METRE') }, 'mm²'],
    [{ Prefix: enume('KILO'), Name: enume('GRAM') }, 'kg'],
    [{ Prefix: null, Name: enume('DEGREE_CELSIUS') }, '°C'],
    [{ Name: label('DEGREE'), ConversionFactor: ref(1) }, '°'],
    [{ Name: label('FOOT'), ConversionFactor: ref(1) }, 'ft'],
    [{ Elements: refs(1, 2) }, ''],
    [null, ''],
  ])('%j is %s', (u, attendu) => expect(symboleUnite(u as Ligne | null)).toBe(attendu));

  test.each([
    [null, []],
    [ref(4), [4]],
    [refs(4, 5), [4, 5]],
    [[ref(4), null, 'x'], [4]],
  ])('references of %j', (v, attendu) => expect(references(v)).toEqual(attendu));
});
