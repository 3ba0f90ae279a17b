// An in-memory stand-in for the core's note operations, enough to drive the
// note screen in happy-dom: plain card lists, no sanitiser (the editor's
// content is stored as it comes), the group view built as the core does.

import { fauxHote, type FauxHote } from '../aides/faux-hote';
import type { Bloc, Note } from '../../../ui/src/common/types';

export interface FauxNoteCoeur extends FauxHote {
  note: Note;
  plis: string[];
}

function vue(note: Note, plis: string[]) {
  const entetes = new Map(note.blocs.filter((b) => b.type === 'groupe').map((b) => [b.id, { groupe: b, membres: [] as Bloc[] }]));
  const items: unknown[] = [];
  for (const b of note.blocs) {
    if (b.type === 'groupe') items.push(entetes.get(b.id));
    else if (typeof b.groupe === 'string' && entetes.has(b.groupe)) entetes.get(b.groupe)!.membres.push(b);
    else items.push({ carte: b });
  }
  const formes = Object.fromEntries(note.blocs.map((b) => [b.id, String(b.html ?? b.texte ?? '')]));
  return { note: structuredClone(note), titre: note.titre || 'Nouvelle note', items: structuredClone(items), formes, plis: [...plis] };
}

export function fauxNote(blocs: Bloc[], titre = ''): FauxNoteCoeur {
  const note: Note = { id: 'n1', titre, blocs, statut: 'a_traiter', cree_le: '2025-03-01T08:00:00.000Z', modifie_le: '2025-03-01T08:00:00.000Z' };
  let plis: string[] = [];
  let suite = 0;
  const carte = (id: string) => note.blocs.find((b) => b.id === id)!;
  const touche = () => (note.modifie_le = new Date(Date.UTC(2025, 2, 3, 9, suite++)).toISOString());
  const hote = fauxHote({
    vueNote: () => vue(note, plis),
    lire: () => structuredClone(note),
    plis: () => plis,
    retenirPlis: ({ ids }) => void (plis = ids),
    listerFichiers: () => [],
    descripteursFichiers: ({ hashes }) => hashes.filter((h: string) => h.startsWith('pdf')).map((hash: string) => ({ hash, taille: 2048 })),
    urlFichier: ({ hash }) => (hash.startsWith('absent') ? null : `fieldleaf://app/f/${hash}`),
    nomsGroupes: () => null,
    jeterSiVide: () => note.titre === '' && note.blocs.length === 0,
    titre: ({ texte }) => {
      note.titre = texte;
      touche();
      return note;
    },
    texte: ({ carteId, texte }) => {
      carte(carteId).texte = texte;
      touche();
      return note;
    },
    texteEditeur: ({ carteId, balisage }) => {
      carte(carteId).texte = balisage;
      touche();
      return { texte: balisage, html: null };
    },
    statut: ({ valeur }) => void (note.statut = valeur),
    ajouterTexte: ({ groupe }) => {
      const b: Bloc = { id: `t${++suite}`, type: 'texte', texte: '', ...(groupe ? { groupe } : {}) };
      note.blocs.push(b);
      return b.id;
    },
    supprimerBloc: ({ carteId }) => {
      note.blocs = note.blocs.filter((b) => b.id !== carteId);
      for (const b of note.blocs) if (b.groupe === carteId) delete b.groupe;
      return note;
    },
    placer: ({ carteId, index }) => {
      const i = note.blocs.findIndex((b) => b.id === carteId);
      const [b] = note.blocs.splice(i, 1);
      note.blocs.splice(Math.min(index, note.blocs.length), 0, b);
      return note;
    },
    grouper: ({ ids, options }) => {
      const id = options.groupe ?? `groupe-${++suite}`;
      if (!options.groupe) note.blocs.push({ id, type: 'groupe', texte: String(options.titre ?? '').trim() });
      for (const b of note.blocs) if (ids.includes(b.id)) b.groupe = id;
      const entetes = note.blocs.filter((b) => b.type === 'groupe');
      const libres = note.blocs.filter((b) => b.type !== 'groupe' && !b.groupe);
      note.blocs = [...libres, ...entetes.flatMap((g) => [g, ...note.blocs.filter((b) => b.groupe === g.id)])];
      return id;
    },
  });
  // Live views, not copies: the screen's calls replace these values.
  return Object.defineProperties(hote, {
    note: { get: () => note },
    plis: { get: () => plis },
  }) as FauxNoteCoeur;
}
