// A group name not yet taken in the note: the name itself, else the name
// followed by " 2", " 3"… Titles are compared trimmed and without case.

const cle = (s: string): string => s.trim().toLowerCase();

export function nomUnique(nom: string, titres: readonly string[]): string {
  const pris = new Set(titres.map(cle));
  if (!pris.has(cle(nom))) return nom;
  for (let n = 2; ; n++) {
    const essai = `${nom} ${n}`;
    if (!pris.has(cle(essai))) return essai;
  }
}

