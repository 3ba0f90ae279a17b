import { beforeAll, describe, expect, it } from 'vitest';
import { CATALOGUES } from '../../ui/src/common/catalogues';
import { initialiser } from '../../ui/src/common/i18n';
import { TAILLE_PDF_MAX, verifierPdf, type FichierDecrit } from '../../ui/src/common/choix-pdf';

// The size in a refusal is written in the interface's language.
beforeAll(async () => {
  await initialiser('fr', [], CATALOGUES);
});

const fichier = (nom: string, type: string, taille: number | null = 1000): FichierDecrit => ({
  chemin: `/tmp/${nom}`,
  nom,
  taille,
  type,
});

describe('which picked files a note takes as PDFs', () => {
  it.each([
    ['a PDF by its type', fichier('devis.pdf', 'application/pdf'), null],
    ['an upper-case ending with a generic type', fichier('report.PDF', 'application/octet-stream'), null],
    ['a file the system has no type for', fichier('scan', ''), null],
    ['a PDF type under another name', fichier('plan.bin', 'application/pdf'), null],
    ['text', fichier('notes.txt', 'text/plain'), { cle: 'note.pasUnPdf', valeurs: { nom: 'notes.txt' } }],
    ['exactly 30 MiB', fichier('gros.pdf', 'application/pdf', TAILLE_PDF_MAX), null],
    [
      'one byte more',
      fichier('gros.pdf', 'application/pdf', TAILLE_PDF_MAX + 1),
      { cle: 'note.pdfTropGros', valeurs: { nom: 'gros.pdf', taille: '30,0 Mo' } },
    ],
    [
      'the size shown with one decimal',
      fichier('plans.pdf', 'application/pdf', 33_030_144),
      { cle: 'note.pdfTropGros', valeurs: { nom: 'plans.pdf', taille: '31,5 Mo' } },
    ],
    [
      'the type checked before the size',
      fichier('film.mp4', 'video/mp4', TAILLE_PDF_MAX * 10),
      { cle: 'note.pasUnPdf', valeurs: { nom: 'film.mp4' } },
    ],
    ['a size the system could not tell', fichier('x.pdf', 'application/pdf', null), null],
  ])('%s', (_cas, f, refus) => {
    const verdict = verifierPdf(f);
    if (refus === null) expect(verdict).toEqual({ accepte: true });
    else expect(verdict).toEqual({ accepte: false, ...refus });
  });
});
