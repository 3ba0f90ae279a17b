// Live reordering while a card, a group or a part is dragged: where the
// dragged element belongs among its siblings for the wanted top edge.

export interface Frere {
  /** Top edge in window coordinates, as laid out now. */
  haut: number;
  hauteur: number;
  /** Whether the sibling comes after the dragged element in the current order. */
  apres: boolean;
}

const SEUIL_MAX = 80;

/**
 * The number of siblings whose top plus min(half their height, 80 px) lies
 * above the wanted top; siblings after the dragged element are measured as
 * if it (its height plus the row gap) were taken out.
 */
export function indexCible(hautVoulu: number, freres: readonly Frere[], retrait: number): number {
  let n = 0;
  for (const f of freres) {
    const haut = f.apres ? f.haut - retrait : f.haut;
    if (haut + Math.min(f.hauteur / 2, SEUIL_MAX) < hautVoulu) n++;
  }
  return n;
}

/** Autoscroll step: -12 near the band's top, +12 near its bottom, else 0. */
export function pasDefilement(y: number, hautBande: number, basBande: number): number {
  if (y < hautBande + 90) return -12;
  if (y > basBande - 90) return 12;
  return 0;
}
