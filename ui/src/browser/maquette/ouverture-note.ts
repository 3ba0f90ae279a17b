// The note screen's way into the 3D viewer: reads the stored model, loads the
// viewer's module on first use, and gives it the note's actions (photo of the
// view, sharing the file, the wire tool's storage, reloading on close).

import { t } from '../../common/i18n';
import { nomFichierMaquette } from '../../common/maquettes';
import { texteVue } from '../../common/maquette-valeurs';
import type { Bloc } from '../../common/types';
import type { ContexteMedia } from '../contexte-media';
import { lireOctets } from '../octets';
import { toast } from '../toast';
import { stockageFils } from './stockage-fils';

function base64De(blob: Blob): Promise<string> {
  return new Promise((resoudre, rejeter) => {
    const lecteur = new FileReader();
    lecteur.onload = () => resoudre(String(lecteur.result).replace(/^[^,]*,/, ''));
    lecteur.onerror = () => rejeter(lecteur.error ?? new Error('lecture impossible'));
    lecteur.readAsDataURL(blob);
  });
}

/** Opens the viewer on a model part of the note; a model not on this device says so. */
export async function ouvrirMaquetteNote(ctx: ContexteMedia, partie: Bloc): Promise<void> {
  // Steps of an opening on the page's timeline (read by the benchmark).
  performance.clearMarks();
  const cle = String(partie.cle ?? '');
  const adresse = cle ? await ctx.depot.urlFichier(cle).catch(() => null) : null;
  const gzip = adresse ? await lireOctets(adresse) : null;
  performance.mark('maquette:lue');
  if (!gzip) {
    toast(t('note.maquetteAbsente'));
    return;
  }
  await ctx.vider();
  const { ouvrirVisionneuse } = await import('./visionneuse');
  const nom = typeof partie.nom === 'string' ? partie.nom : '';
  ouvrirVisionneuse(gzip, {
    nom,
    taille: typeof partie.taille === 'number' ? partie.taille : 0,
    surPhoto: async (image, etage) => {
      const texte = texteVue(t('note.vueMaquette', { nom }), etage);
      await ctx.depot.ajouterVueMaquette(ctx.noteId, partie.id, await base64De(image), texte);
      await ctx.recharger();
    },
    // The host writes the model out decompressed, from the store: a large
    // model never crosses the bridge.
    surPartage: async () => {
      await partagerMaquette(ctx, cle, nom);
    },
    fils: stockageFils(ctx, partie),
    surFermeture: () => {
      ctx.recharger().catch((e) => console.error(e));
    },
  });
}

/**
 * Shares a stored model: the save dialog proposes its file name, and the core
 * writes the decompressed model there. Answers whether it was written.
 */
export async function partagerMaquette(ctx: ContexteMedia, hash: string, nom: string | null): Promise<boolean> {
  const chemin = await ctx.plateforme.cheminEnregistrement(nomFichierMaquette(nom));
  if (!chemin) return false;
  await ctx.depot.ecrireMaquette(hash, chemin);
  return true;
}
