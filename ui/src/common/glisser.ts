// The numbers of the row swipe gesture, apart from the DOM so they can be checked.

export const LARGEUR_BOUTON = 84;
export const SEUIL_DECISION = 10;
export const IGNORER_CLICS_MS = 400;
export const DUREE_GLISSE_MS = 200;

/** Offset past which releasing a row changes its status: min(140, 35 % of the row). */
export function seuilArmement(largeurLigne: number): number {
  return Math.min(140, largeurLigne * 0.35);
}

/** Card offset for a horizontal finger distance; past the open actions the card follows at a third. */
export function decalage(depart: number, distance: number, largeurActions: number): number {
  const brut = depart + distance;
  if (brut < -largeurActions) return -largeurActions + (brut + largeurActions) / 3;
  return brut;
}

/** After 10 px, the gesture is horizontal when the horizontal distance is the larger. */
export function direction(dx: number, dy: number): 'aucune' | 'horizontale' | 'verticale' {
  if (Math.abs(dx) < SEUIL_DECISION && Math.abs(dy) < SEUIL_DECISION) return 'aucune';
  return Math.abs(dx) > Math.abs(dy) ? 'horizontale' : 'verticale';
}

/** What releasing a horizontal gesture does. */
export function issue(offset: number, largeurLigne: number, largeurActions: number): 'statut' | 'ouvrir' | 'fermer' {
  if (offset > seuilArmement(largeurLigne)) return 'statut';
  if (offset < -largeurActions / 2) return 'ouvrir';
  return 'fermer';
}
