// The wire tool's storage for one model part of the open note: the wires as
// the viewer starts with them, the two repository calls that store them, and
// the save of the list as a file.

import type { StockageFils, Fil } from './moteur';
import type { Bloc } from '../../common/types';
import type { ContexteMedia } from '../contexte-media';

/** The text as Base64 of its UTF-8 bytes, for the host's file write. */
export function base64Utf8(texte: string): string {
  const octets = new TextEncoder().encode(texte);
  let binaire = '';
  for (let i = 0; i < octets.length; i += 0x8000) binaire += String.fromCharCode(...octets.subarray(i, i + 0x8000));
  return btoa(binaire);
}

/** The storage handed to the viewer (`fils` option) for one model part. */
export function stockageFils(ctx: ContexteMedia, partie: Bloc): StockageFils {
  // The tool edits its own copy; the core stores wires in their full shape.
  const liste = Array.isArray(partie.fils)
    ? (partie.fils as Fil[]).map((f) => ({ ...f, points: (Array.isArray(f.points) ? f.points : []).map((p) => [...p] as [number, number, number]) }))
    : [];
  return {
    liste,
    enregistrer: async (fils, recap) => {
      await ctx.depot.enregistrerFils(ctx.noteId, partie.id, fils, recap);
    },
    recap: async (texte) => {
      await ctx.depot.recapFils(ctx.noteId, partie.id, texte);
    },
    exporter: (nom, texte) => ctx.plateforme.partager({ nom, base64: base64Utf8(texte) }),
  };
}
