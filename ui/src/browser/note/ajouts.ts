// Adding to the note: text, photos (camera series or gallery, then how to
// arrange them) and PDFs, at the end of the note or into a group (IFC models:
// maquettes.ts).

import { verifierPdf } from '../../common/choix-pdf';
import { codeErreur, messageErreur } from '../../common/erreurs';
import { t } from '../../common/i18n';
import { nomDeChemin } from '../../common/nom-chemin';
import { toast } from '../toast';
import { feuilleRanger, feuilleSerie } from './feuilles-note';
import type { NoteOuverte } from './contexte';

export async function ajouterTexte(n: NoteOuverte, groupe: string | null): Promise<void> {
  await n.vider();
  await n.deplier(groupe);
  const id = await n.depot.ajouterTexte(n.noteId, groupe);
  await n.montrer(id);
}

/**
 * Why a picture could not be added: a picture that cannot be read says so
 * alone; another cause (a file gone, a full disk) is added after it.
 */
export function messagePhotoIllisible(e: unknown): string {
  const code = codeErreur(e);
  if (code === 'image' || code === 'jpeg') return t('note.photoIllisible');
  return `${t('note.photoIllisible')} ${messageErreur(e)}`;
}

/** Adds each picture in turn; one that cannot be added shows a message and the next is tried. */
async function ajouterChemins(n: NoteOuverte, chemins: string[], groupe: string | null): Promise<string[]> {
  const ids: string[] = [];
  for (const chemin of chemins) {
    try {
      ids.push(await n.depot.ajouterPhoto(n.noteId, { chemin }, groupe));
    } catch (e) {
      console.error('photo intake:', e);
      toast(messagePhotoIllisible(e));
    }
  }
  return ids;
}

async function ranger(n: NoteOuverte, ids: string[]): Promise<void> {
  if (ids.length === 0) return n.recharger();
  if (ids.length === 1) return n.montrer(ids[0]);
  await new Promise<void>((fini) => {
    feuilleRanger(
      ids.length,
      () => {
        void (async () => {
          await n.vider();
          const fusion = await n.depot.fusionner(n.noteId, ids).catch(() => null);
          await n.montrer(fusion ?? ids[ids.length - 1], false);
        })().finally(fini);
      },
      () => void n.montrer(ids[ids.length - 1], false).finally(fini),
    );
  });
}

export async function ajouterPhotos(n: NoteOuverte, source: 'camera' | 'galerie', groupe: string | null): Promise<void> {
  const chemins = await n.plateforme.photos(source);
  if (!chemins.length) return;
  await n.vider();
  await n.deplier(groupe);
  const ids = await ajouterChemins(n, chemins, groupe);
  if (source === 'galerie' || ids.length === 0) return ranger(n, ids);
  // Camera: offer the next picture until the user is done.
  await n.recharger();
  await new Promise<void>((fini) => {
    feuilleSerie({
      nombre: () => ids.length,
      suivante: async () => {
        const encore = await n.plateforme.photos('camera');
        if (!encore.length) return;
        ids.push(...(await ajouterChemins(n, encore.slice(0, 1), groupe)));
        await n.recharger();
      },
      terminer: () => void ranger(n, ids).finally(fini),
    });
  });
}

export async function ajouterPdfs(n: NoteOuverte, groupe: string | null): Promise<void> {
  const chemins = await n.plateforme.choisirFichiers('pdf', true);
  if (!chemins.length) return;
  const fichiers = await n.plateforme.decrireFichiers(chemins);
  await n.vider();
  await n.deplier(groupe);
  let dernier: string | null = null;
  for (const f of fichiers) {
    // Refusals are per file, and each message replaces the one before.
    const verdict = verifierPdf(f);
    if (!verdict.accepte) {
      toast(t(verdict.cle, verdict.valeurs));
      continue;
    }
    try {
      dernier = await n.depot.ajouterPdf(n.noteId, f.chemin, f.nom || nomDeChemin(f.chemin) || 'document.pdf', groupe);
    } catch (e) {
      // A PDF that cannot be stored ends the adding; those stored before it stay.
      console.error('PDF intake:', e);
      toast(messageErreur(e));
      break;
    }
  }
  if (dernier) await n.montrer(dernier);
  else await n.recharger();
}
