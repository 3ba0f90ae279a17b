// Category of a model's entity, from its IFC class name: a catalogue key under
// `maquette.types.`, else a readable form of the class name.

const CLASSES: Record<string, string> = {
  IFCWALL: 'mur',
  IFCWALLSTANDARDCASE: 'mur',
  IFCWALLELEMENTEDCASE: 'mur',
  IFCCURTAINWALL: 'murRideau',
  IFCSLAB: 'dalle',
  IFCROOF: 'toiture',
  IFCBEAM: 'poutre',
  IFCCOLUMN: 'poteau',
  IFCMEMBER: 'montant',
  IFCPLATE: 'plaque',
  IFCDOOR: 'porte',
  IFCWINDOW: 'fenetre',
  IFCSTAIR: 'escalier',
  IFCSTAIRFLIGHT: 'voleeEscalier',
  IFCRAMP: 'rampe',
  IFCRAMPFLIGHT: 'voleeRampe',
  IFCRAILING: 'gardeCorps',
  IFCCOVERING: 'revetement',
  IFCFOOTING: 'fondation',
  IFCPILE: 'pieu',
  IFCSPACE: 'piece',
  IFCOPENINGELEMENT: 'ouverture',
  IFCFURNISHINGELEMENT: 'mobilier',
  IFCFURNITURE: 'mobilier',
  IFCBUILDINGELEMENTPROXY: 'element',
  IFCFLOWSEGMENT: 'conduit',
  IFCPIPESEGMENT: 'tuyau',
  IFCDUCTSEGMENT: 'gaine',
  IFCCABLESEGMENT: 'cable',
  IFCCABLECARRIERSEGMENT: 'cheminCables',
  IFCFLOWFITTING: 'raccord',
  IFCPIPEFITTING: 'raccordTuyau',
  IFCDUCTFITTING: 'raccordGaine',
  IFCFLOWTERMINAL: 'terminal',
  IFCSANITARYTERMINAL: 'sanitaire',
  IFCLIGHTFIXTURE: 'luminaire',
  IFCOUTLET: 'prise',
  IFCSWITCHINGDEVICE: 'interrupteur',
  IFCELECTRICAPPLIANCE: 'appareilElectrique',
  IFCDISTRIBUTIONBOARD: 'tableauElectrique',
  IFCAIRTERMINAL: 'boucheAir',
  IFCVALVE: 'vanne',
  IFCPUMP: 'pompe',
  IFCBOILER: 'chaudiere',
  IFCSPACEHEATER: 'radiateur',
  IFCFLOWCONTROLLER: 'regulateur',
  IFCENERGYCONVERSIONDEVICE: 'equipement',
  IFCBUILDINGSTOREY: 'etage',
  IFCBUILDING: 'batiment',
  IFCSITE: 'terrain',
};

/** The catalogue key (under `maquette.types.`) of an IFC class, or null. */
export function cleCategorie(classe: string): string | null {
  return CLASSES[classe.toUpperCase()] ?? null;
}

/**
 * Label of an entity's category: the catalogue's text for a known class, else
 * the class name without its "Ifc", else the label of a generic element.
 */
export function libelleCategorie(classe: string, texte: (cle: string) => string): string {
  const cle = cleCategorie(classe);
  if (cle) return texte(`maquette.types.${cle}`);
  const nu = classe.replace(/^ifc/i, '');
  return nu || texte('maquette.types.element');
}
