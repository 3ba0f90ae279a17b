// The rows after the first screens, read part by part: each part is asked for
// once the previous one is in, so a search typed meanwhile waits for one part
// at most instead of the whole list.

import type { LigneListe } from '../../common/types';

/** Rows asked for at a time once the first screens show. */
export const PARTIE_SUITE = 1000;

/**
 * Reads rows `deja` … `total` − 1 through `lire(debut, nombre)` and hands each
 * part to `recevoir`, which returns false when the rows are no longer wanted.
 * Stops early on an empty part (the list got shorter meanwhile).
 */
export async function lireLaSuite(
  lire: (debut: number, nombre: number) => Promise<LigneListe[]>,
  deja: number,
  total: number,
  recevoir: (lignes: LigneListe[]) => boolean,
  taille = PARTIE_SUITE,
): Promise<void> {
  let debut = deja;
  while (debut < total) {
    const lignes = await lire(debut, taille);
    if (lignes.length === 0 || !recevoir(lignes)) return;
    debut += lignes.length;
  }
}
