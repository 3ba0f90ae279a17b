// IFC models on the note screen: adding the picked files (the core checks,
// compresses and stores each on its worker lane).

import { messageIntakeMaquette } from '../../common/maquettes';
import { t } from '../../common/i18n';
import { nomDeChemin } from '../../common/nom-chemin';
import { retirerToast, toast } from '../toast';
import type { NoteOuverte } from './contexte';

/** The preparation message stays until replaced or removed. */
const DUREE_PREPARATION = 600_000;

export async function ajouterMaquettes(n: NoteOuverte, groupe: string | null): Promise<void> {
  const chemins = await n.plateforme.choisirFichiers('ifc', true);
  if (!chemins.length) return;
  const fichiers = await n.plateforme.decrireFichiers(chemins).catch(() => null);
  await n.vider();
  await n.deplier(groupe);
  let dernier: string | null = null;
  let preparation = '';
  for (const [i, chemin] of chemins.entries()) {
    const f = fichiers?.[i];
    const nom = f?.nom || nomDeChemin(chemin);
    // Refused before it is said to be prepared; the intake checks again.
    const ifc = await n.depot.enTeteMaquette(chemin).catch((e: unknown) => e);
    if (ifc !== true) {
      if (ifc !== false) console.error('model intake:', ifc);
      const m = messageIntakeMaquette(ifc === false ? { code: 'pasUneMaquette' } : ifc, nom, f?.taille);
      toast(t(m.cle, m.valeurs));
      continue;
    }
    preparation = t('note.preparationMaquette', { nom });
    toast(preparation, null, DUREE_PREPARATION);
    try {
      dernier = await n.depot.ajouterMaquetteFichier(n.noteId, chemin, nom || 'maquette.ifc', groupe);
    } catch (e) {
      // Each file on its own: the message replaces the preparation one and the next file is tried.
      console.error('model intake:', e);
      const m = messageIntakeMaquette(e, nom, f?.taille);
      toast(t(m.cle, m.valeurs));
    }
  }
  // The preparation message goes; a refusal of the last file stays to be read.
  retirerToast(preparation);
  if (dernier) {
    await n.montrer(dernier);
  } else {
    await n.recharger();
  }
}
