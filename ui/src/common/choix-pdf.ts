// Which picked files a note takes as PDFs: the type the system reports from
// the name, or the ".pdf" ending, and at most 30 MiB. The content is not
// inspected: the system's viewer judges it when the PDF is opened.

import { texteTaille } from './taille-fichier';

/** The largest PDF a note takes, inclusive. */
export const TAILLE_PDF_MAX = 31_457_280;

/** A picked file as the host describes it. */
export interface FichierDecrit {
  chemin: string;
  nom: string;
  /** Bytes; null when the system could not tell. */
  taille: number | null;
  /** MIME type from the name; "" when the system has none for it. */
  type: string;
}

export type VerdictPdf =
  | { accepte: true }
  | { accepte: false; cle: 'note.pasUnPdf'; valeurs: { nom: string } }
  | { accepte: false; cle: 'note.pdfTropGros'; valeurs: { nom: string; taille: string } };

export function verifierPdf(f: FichierDecrit): VerdictPdf {
  const nom = f.nom || 'document.pdf';
  if (f.type && f.type !== 'application/pdf' && !nom.toLowerCase().endsWith('.pdf')) {
    return { accepte: false, cle: 'note.pasUnPdf', valeurs: { nom } };
  }
  if (f.taille !== null && f.taille > TAILLE_PDF_MAX) {
    return { accepte: false, cle: 'note.pdfTropGros', valeurs: { nom, taille: texteTaille(f.taille) } };
  }
  return { accepte: true };
}
