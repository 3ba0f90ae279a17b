// How values read from a model are written in the viewer: IFC wraps values in
// { value } objects, booleans come as STEP enums, and texts carry the STEP
// string escapes.

/** Decodes the STEP string escapes: \X2\…\X0\ (UTF-16 units), then \X\hh, then \S\c. */
export function decoderStep(texte: string): string {
  if (!texte.includes('\\')) return texte;
  return texte
    .replace(/\\X2\\((?:[0-9A-Fa-f]{4})+)\\X0\\/g, (_, hex: string) => {
      let sortie = '';
      for (let i = 0; i < hex.length; i += 4) sortie += String.fromCharCode(parseInt(hex.slice(i, i + 4), 16));
      return sortie;
    })
    .replace(/\\X\\([0-9A-Fa-f]{2})/g, (_, hex: string) => String.fromCharCode(parseInt(hex, 16)))
    .replace(/\\S\\([\s\S])/g, (_, c: string) => String.fromCharCode(c.charCodeAt(0) + 128));
}

const formats = new Map<string, Intl.NumberFormat>();
function formatNombre(langue: string): Intl.NumberFormat {
  let f = formats.get(langue);
  if (!f) formats.set(langue, (f = new Intl.NumberFormat(langue, { maximumFractionDigits: 3, useGrouping: false })));
  return f;
}

/**
 * A model's value as text: empty for nothing, whole numbers as they are, other
 * numbers to three decimals in the language's format, yes/no for booleans and
 * STEP logicals, other texts decoded.
 */
export function formaterValeur(valeur: unknown, langue: string, oui: string, non: string): string {
  let v = valeur;
  while (v !== null && typeof v === 'object' && 'value' in v) v = (v as { value: unknown }).value;
  if (v === null || v === undefined) return '';
  if (typeof v === 'number') {
    if (!Number.isFinite(v)) return String(v);
    return Number.isInteger(v) ? String(v) : formatNombre(langue).format(Math.round(v * 1000) / 1000);
  }
  if (typeof v === 'boolean') return v ? oui : non;
  if (typeof v !== 'string') return '';
  if (v === '.T.' || v === 'T') return oui;
  if (v === '.F.' || v === 'F') return non;
  return decoderStep(v);
}

/** The value of a property or quantity: the first present of its value fields. */
export function valeurPropriete(p: Record<string, unknown>): unknown {
  for (const champ of ['NominalValue', 'LengthValue', 'AreaValue', 'VolumeValue', 'CountValue', 'WeightValue', 'TimeValue']) {
    const v = p[champ];
    if (v !== null && v !== undefined) return v;
  }
  return null;
}

/** Text of the photo added from a view: "Vue de la maquette X · Étage 1", leaving out empty parts. */
export function texteVue(vue: string, etage: string): string {
  return [vue.trim(), etage.trim()].filter((s) => s !== '').join(' · ');
}
