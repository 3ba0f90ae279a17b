// The note menu (⋮): the export actions, run once the pending text saves are
// stored, the note's versions, and opening or folding every group.

import { langue, t } from '../../common/i18n';
import { groupes } from '../../common/cartes-note';
import type { ChoixExport } from '../../common/depot';
import { photosDeNote } from '../../common/photos-note';
import { tache } from './actions-note';
import type { EtatNote } from './contexte';
import { menuNote } from './feuilles-note';
import { ouvrirVersions } from './versions-note';

export function ouvrirMenuNote(n: EtatNote): void {
  const exports = n.services.exportsNote({ noteId: n.noteId, ...choixExport(n) }).map((a) => ({
    ...a,
    faire: () =>
      tache(async () => {
        await n.vider();
        a.faire();
      }),
  }));
  const plier = (tout: boolean) =>
    tache(async () => {
      await n.vider();
      const vue = await n.depot.vueNote(n.noteId, langue());
      if (!vue) return;
      n.vue = vue;
      for (const g of groupes(vue)) {
        if (tout) n.plis.add(g.id);
        else n.plis.delete(g.id);
      }
      await n.retenirPlis();
      await n.recharger();
    });
  const versions = { texte: '🕓 ' + t('versions.menu'), faire: () => ouvrirVersions(n) };
  menuNote({
    exports: [...exports, versions],
    aDesGroupes: groupes(n.vue).length > 0,
    toutOuvrir: () => plier(false),
    toutRefermer: () => plier(true),
  });
}

/** What the exports take: the selected cards (all when none is), and the photos shown undrawn. */
function choixExport(n: EtatNote): ChoixExport {
  const cartes = n.selection.size > 0 ? Array.from(n.selection) : null;
  const photos: Record<string, 'origine'> = {};
  for (const p of photosDeNote(n.vue.note.blocs)) {
    const montree = n.visionneuse.cle(p);
    if (montree && montree !== String(p.cle ?? '') && montree === p.origine) photos[String(p.id)] = 'origine';
  }
  return { cartes, photos: Object.keys(photos).length > 0 ? photos : null };
}
