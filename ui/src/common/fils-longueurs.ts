// Wires traced on a model: lengths, totals by cable type, the texts that show
// them, and the rules for a new wire and for the reserve field.

import { t } from './i18n';

export type Point3 = [number, number, number];

export interface Fil {
  id: string;
  nom: string;
  type: string;
  couleur: string;
  reserve: number;
  points: Point3[];
}

export interface TotalType {
  type: string;
  metres: number;
  nombre: number;
}

/** New wires take these in turn. */
export const COULEURS_FILS = ['#e53935', '#1e88e5', '#43a047', '#fb8c00', '#8e24aa', '#00897b', '#6d4c41', '#3949ab'] as const;

export function distance(a: readonly number[], b: readonly number[]): number {
  return Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

export function longueurTracee(points: readonly (readonly number[])[]): number {
  let l = 0;
  for (let i = 1; i < points.length; i++) l += distance(points[i - 1], points[i]);
  return l;
}

/** Traced length plus the reserve; nothing traced counts 0 whatever the reserve. */
export function longueurTotale(fil: Fil): number {
  const l = longueurTracee(fil.points);
  return l > 0 ? l + Math.max(0, fil.reserve) : 0;
}

/** Wires of some length grouped by trimmed type without case, the first spelling kept. */
export function totauxParType(fils: readonly Fil[]): TotalType[] {
  const groupes = new Map<string, TotalType>();
  for (const fil of fils) {
    const total = longueurTotale(fil);
    if (total <= 0) continue;
    const type = fil.type.trim();
    const cle = type.toLowerCase();
    const g = groupes.get(cle);
    if (g) {
      g.metres += total;
      g.nombre++;
    } else {
      groupes.set(cle, { type, metres: total, nombre: 1 });
    }
  }
  return [...groupes.values()];
}

const formats = new Map<string, Intl.NumberFormat>();

/** "12,50 m" in French: two decimals in the language's number format. */
export function texteLongueur(metres: number, langue: string): string {
  let f = formats.get(langue);
  if (!f) formats.set(langue, (f = new Intl.NumberFormat(langue, { minimumFractionDigits: 2, maximumFractionDigits: 2 })));
  return `${f.format(metres)} m`;
}

/** The reserve field: "," is a decimal point too; anything else unreadable is 0. */
export function lireReserve(saisie: string): number {
  const n = Number(saisie.trim().replace(',', '.'));
  return Number.isFinite(n) && n > 0 ? n : 0;
}

/**
 * A wire appended to `fils`: the next colour of the cycle and no type yet (a
 * type filled in for the user was typed after, not over); the types already
 * used are offered first (`typesProposes`).
 */
export function nouveauFil(fils: readonly Fil[], id: string): Fil {
  return {
    id,
    nom: t('fils.filN', { n: fils.length + 1 }),
    type: '',
    couleur: COULEURS_FILS[fils.length % COULEURS_FILS.length],
    reserve: 0,
    points: [],
  };
}

/** The summary card's text for the model named `nom`. */
export function texteRecap(fils: readonly Fil[], nom: string, langue: string): string {
  const lignes = [`〰️ ${t('fils.recapTitre', { nom: nom.trim() || t('note.maquette') }).trim()}`];
  const totaux = totauxParType(fils);
  for (const total of totaux) {
    const type = total.type || t('fils.sansType');
    lignes.push(`• ${type} : ${texteLongueur(total.metres, langue)} (${t('fils.nbFils', { count: total.nombre })})`);
  }
  // The grand total counts the model's wires as its tile does.
  if (totaux.length) {
    const metres = totaux.reduce((somme, total) => somme + total.metres, 0);
    lignes.push(t('fils.recapTotal', { longueur: texteLongueur(metres, langue), nombre: t('fils.nbFils', { count: fils.length }) }));
  }
  const traces = fils.filter((f) => longueurTracee(f.points) > 0);
  if (traces.length) {
    lignes.push(t('fils.detail'));
    for (const f of traces) {
      const type = f.type.trim() ? ` (${f.type.trim()})` : '';
      const reserve = f.reserve > 0 ? ` + ${texteLongueur(f.reserve, langue)} ${t('fils.deReserve')}` : '';
      lignes.push(`– ${f.nom.trim() || t('fils.sansNom')}${type} : ${texteLongueur(longueurTracee(f.points), langue)}${reserve}`);
    }
  }
  return lignes.join('\n');
}

/** The types offered in a wire's type field: those of the wires, the last first, then `suggestions`; each once, whatever its case. */
export function typesProposes(fils: readonly Fil[], suggestions: readonly string[]): string[] {
  const vus = new Set<string>();
  const types: string[] = [];
  for (const type of [...fils.map((f) => f.type).reverse(), ...suggestions]) {
    const propre = type.trim();
    const cle = propre.toLowerCase();
    if (!propre || vus.has(cle)) continue;
    vus.add(cle);
    types.push(propre);
  }
  return types;
}
