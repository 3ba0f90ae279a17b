// Printing on paper: the core lays the note out as for the PDF export; the
// page shows only that layout while the system print dialog is open, then
// puts everything back as it was. (Qt prints the window as pictures: right
// for paper, which is why the PDF export has a path of its own.)

import type { ChoixExport, Depot } from '../../common/depot';
import { langue, t } from '../../common/i18n';
import type { Plateforme } from '../../common/plateforme';
import { toast } from '../toast';

/** Resolves once every picture of `racine` is decoded or has failed; a failure is not retried. */
export function imagesDecodees(racine: ParentNode): Promise<void> {
  const images = Array.from(racine.querySelectorAll('img'));
  return Promise.all(images.map((img) => img.decode().catch(() => undefined))).then(() => undefined);
}

/**
 * Loads the marks' outline font for the sheet's text: used only in print, it
 * would otherwise load after the page was printed, and the boxes print blank.
 * A font that cannot load leaves the fallback fonts; printing goes on.
 */
export function marquesChargees(feuille: HTMLElement): Promise<void> {
  if (!document.fonts?.load) return Promise.resolve();
  return document.fonts.load("11pt 'Fieldleaf Papier'", feuille.textContent ?? '').then(
    () => undefined,
    () => undefined,
  );
}

/** The title a PDF printer proposes as the file name. */
export function titreImpression(titre: unknown): string {
  const propre = typeof titre === 'string' ? titre.trim() : '';
  return propre || t('menuNote.nomFichier');
}

export async function imprimerNote(depot: Depot, plateforme: Plateforme, noteId: string, choix: ChoixExport): Promise<void> {
  let feuille: HTMLElement | null = null;
  const titreAvant = document.title;
  try {
    const [note, mise] = await Promise.all([depot.lire(noteId), depot.miseEnPageImpression(noteId, choix, langue())]);
    const modele = document.createElement('template');
    modele.innerHTML = mise.html;
    feuille = modele.content.querySelector<HTMLElement>('.print-sheet');
    if (!feuille) throw new Error('print layout without .print-sheet');
    document.body.append(feuille);
    document.body.classList.add('printing');
    await Promise.all([imagesDecodees(feuille), marquesChargees(feuille)]);
    document.title = titreImpression(note?.titre);
    await plateforme.imprimer(document.title);
  } catch (e) {
    console.error('print:', e);
    toast(t('menuNote.impressionImpossible'));
  } finally {
    document.title = titreAvant;
    feuille?.remove();
    document.body.classList.remove('printing');
  }
}
