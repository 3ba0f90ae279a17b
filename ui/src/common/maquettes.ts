// IFC models: the file name a shared model gets, and the message a refused
// or failed intake shows. No DOM.

import { codeErreur } from './erreurs';
import { texteTaille } from './taille-fichier';

/** Name proposed when sharing: the model's name when it ends in ".ifc" (any case), else the name (or "maquette") + ".ifc". */
export function nomFichierMaquette(nom: string | null | undefined): string {
  const n = (nom ?? '').trim();
  if (/\.ifc$/i.test(n)) return n;
  return `${n || 'maquette'}.ifc`;
}

/** The catalogue key and values of the message for a file that could not be added. */
export function messageIntakeMaquette(
  e: unknown,
  nom: string,
  taille: number | null | undefined,
): { cle: string; valeurs: Record<string, string> } {
  switch (codeErreur(e)) {
    case 'pasUneMaquette':
      return { cle: 'note.pasUneMaquette', valeurs: { nom } };
    case 'trop':
      return { cle: 'note.maquetteTropGrosse', valeurs: { nom, taille: texteTaille(taille ?? 0) } };
    default:
      return { cle: 'note.maquetteIllisible', valeurs: { nom } };
  }
}
