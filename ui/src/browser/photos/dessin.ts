// Drawing on a photo: entry from the viewer's "✏️". Finds the picture to
// draw on (the photo as taken when it was drawn on before, with its strokes),
// opens the tool, and stores what it reports.

import { toast } from '../toast';
import { t } from '../../common/i18n';
import { parties } from '../../common/cartes-note';
import { depuisStocke } from '../../common/dessin-traits';
import type { Bloc } from '../../common/types';
import type { ContexteMedia } from '../contexte-media';
import { chargerImage } from './dessin-image';
import { ouvrirOutilDessin } from './dessin-ecran';

const texteOuNul = (v: unknown): string | null => (typeof v === 'string' && v !== '' ? v : null);

/** The part as stored now (the viewer's copy may predate a save), or the given one. */
async function partieActuelle(ctx: ContexteMedia, partie: Bloc): Promise<Bloc | null> {
  const note = await ctx.depot.lire(ctx.noteId);
  if (!note) return null;
  for (const carte of note.blocs) {
    const trouvee = parties(carte).find((p) => p.id === partie.id);
    if (trouvee) return trouvee.genre === 'photo' ? trouvee.bloc : null;
  }
  return null;
}

/**
 * Opens the drawing tool on a photo part and stores the result with
 * `enregistrerDessin`. Resolves true when a drawing was stored or removed,
 * false when the tool was cancelled, nothing changed, or it could not open
 * (its message is shown here).
 */
export async function dessinerPhoto(ctx: ContexteMedia, partie: Bloc): Promise<boolean> {
  await ctx.vider();
  const actuelle = await partieActuelle(ctx, partie);
  if (!actuelle) return false;
  const origine = texteOuNul(actuelle.origine);
  const hash = origine ?? texteOuNul(actuelle.cle);
  const adresse = hash ? await ctx.depot.urlFichier(hash) : null;
  if (!adresse) {
    toast(t(origine ? 'dessin.origineAbsente' : 'dessin.photoIllisible'));
    return false;
  }
  let image;
  try {
    image = await chargerImage(adresse);
  } catch (e) {
    console.error('drawing: the picture cannot be decoded', e);
    toast(t('dessin.photoIllisible'));
    return false;
  }
  return ouvrirOutilDessin({
    image,
    traits: origine ? depuisStocke(actuelle.traits) : [],
    enregistrer: async ({ base64, traits }) => {
      await ctx.depot.enregistrerDessin(ctx.noteId, actuelle.id, base64, traits);
    },
  });
}
