// The file name a path ends with, for the names shown before the core answers.

/** Last part of a path, whichever separator the system uses. */
export function nomDeChemin(chemin: string): string {
  const parties = chemin.split(/[\\/]/);
  return parties[parties.length - 1] || chemin;
}
