// Editing the list of group-name suggestions before it is saved.

/** The saved names, or the built-in list packed into one message and split at ",". */
export function nomsDepart(sauves: string[] | null, integres: string): string[] {
  if (Array.isArray(sauves)) return [...sauves];
  return integres.split(',');
}

export function echanger(noms: readonly string[], i: number, j: number): string[] {
  const copie = [...noms];
  if (i < 0 || j < 0 || i >= copie.length || j >= copie.length) return copie;
  [copie[i], copie[j]] = [copie[j], copie[i]];
  return copie;
}

export function retirer(noms: readonly string[], i: number): string[] {
  return noms.filter((_, k) => k !== i);
}
