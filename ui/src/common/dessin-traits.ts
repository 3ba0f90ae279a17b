// Strokes drawn on a photo: the tool's colours and widths, and the stored
// form of a stroke ({c, w, p}) the core keeps in the photo part's `traits`.
// Points are in pixels of the picture drawn on, origin top left.

export const COULEURS = ['#e5383b', '#ffd60a', '#2f80ed', '#2fbf71', '#111111', '#ffffff'] as const;
/** The highlighter's colour when it is turned on. */
export const JAUNE = '#ffd60a';

/** Widths as fractions of the picture's longer side, so a drawing looks the same on any picture size. */
export const LARGEURS = { fin: 0.006, epais: 0.016 } as const;
export type ChoixLargeur = keyof typeof LARGEURS;

const FACTEUR_SURLIGNEUR = 3;
/** Alpha 0x66 appended to the colour: about 40 % opacity. */
const ALPHA_SURLIGNEUR = '66';

export type Point = [number, number];

export interface Trait {
  couleur: string;
  largeur: number;
  points: Point[];
}

export interface TraitStocke {
  c: string;
  w: number;
  p: number[];
}

export function largeurTrait(choix: ChoixLargeur, largeurImage: number, hauteurImage: number, surligneur: boolean): number {
  const base = LARGEURS[choix] * Math.max(largeurImage, hauteurImage);
  return surligneur ? base * FACTEUR_SURLIGNEUR : base;
}

export function couleurTrait(couleur: string, surligneur: boolean): string {
  return surligneur ? couleur + ALPHA_SURLIGNEUR : couleur;
}

/** Whole-number coordinates, without a point equal to the one before it (rounding often makes them equal). */
export function versStocke(traits: readonly Trait[]): TraitStocke[] {
  return traits.map((trait) => {
    const p: number[] = [];
    for (const [x, y] of trait.points) {
      const rx = Math.round(x) + 0;
      const ry = Math.round(y) + 0;
      const n = p.length;
      if (n >= 2 && p[n - 2] === rx && p[n - 1] === ry) continue;
      p.push(rx, ry);
    }
    return { c: trait.couleur, w: Math.round(trait.largeur * 10) / 10, p };
  });
}

/** Strokes from a part's `traits`; entries that are not strokes are skipped, an odd last number is ignored. */
export function depuisStocke(donnees: unknown): Trait[] {
  if (!Array.isArray(donnees)) return [];
  const traits: Trait[] = [];
  for (const d of donnees) {
    if (!d || typeof d !== 'object') continue;
    const { c, w, p } = d as Partial<Record<keyof TraitStocke, unknown>>;
    if (typeof c !== 'string' || typeof w !== 'number' || !Array.isArray(p)) continue;
    const points: Point[] = [];
    for (let i = 0; i + 1 < p.length; i += 2) {
      const x = Number(p[i]);
      const y = Number(p[i + 1]);
      if (Number.isFinite(x) && Number.isFinite(y)) points.push([x, y]);
    }
    if (points.length > 0) traits.push({ couleur: c, largeur: w, points });
  }
  return traits;
}
