// An in-memory stand-in for the core's note-file and backup operations and
// the host's dialogs: a "disk" of paths holding what the core would find in
// them, answers and failures as the bridge gives them. Not the formats.

import { erreurCodee, fauxHote, type FauxHote, type Gestionnaire } from '../aides/faux-hote';

export type Contenu =
  | { genre: 'note'; titre: string; version?: number }
  | { genre: 'sauvegarde'; cree_le: string; notes: number; dossiers: number; version?: number; nouveautes?: number }
  | { genre: 'autre' };

export interface FauxEchange extends FauxHote {
  notes: Array<{ id: string; titre: string; supprime?: boolean }>;
  meta: Record<string, unknown>;
  disque: Map<string, Contenu>;
  /** Folders that exist, for the automatic backup. */
  dossiers: Set<string>;
  /** What the next dialogs answer, in order; then null / nothing. */
  enregistrer: Array<string | null>;
  fichiers: string[][];
  choixDossiers: Array<string | null>;
  /** Names the save dialog proposed. */
  proposes: string[];
  /** Failures forced on an operation: its name → error code. */
  pannes: Record<string, string>;
  rappel: { afficher: boolean; derniere: string | null };
  maintenant: string;
}

const INTERDITS = /[\\/:*?"<>|\u0000-\u001f]+/g;

function lireNote(c: Contenu | undefined): { titre: string } {
  if (!c) throw erreurCodee('introuvable');
  if (c.genre === 'sauvegarde') throw erreurCodee('sauvegarde');
  if (c.genre !== 'note') throw erreurCodee('illisible');
  if ((c.version ?? 2) > 3) throw erreurCodee('version');
  return c;
}

function lireArchive(c: Contenu | undefined) {
  if (!c || c.genre !== 'sauvegarde') throw erreurCodee('illisible');
  if ((c.version ?? 1) > 1) throw erreurCodee('version');
  return c;
}

export function fauxEchange(depart: { notes?: FauxEchange['notes']; meta?: Record<string, unknown> } = {}): FauxEchange {
  const meta: Record<string, unknown> = { ...(depart.meta ?? {}) };
  const hote = fauxHote({
    version: () => '1.7.0 (PC)',
    lireMeta: ({ cle, defaut }) => (cle in meta ? meta[cle] : defaut),
    ecrireMeta: ({ cle, valeur }) => void (meta[cle] = valeur),
    lire: ({ id }) => notes.find((n) => n.id === id) ?? null,
  });
  const notes = depart.notes ?? [{ id: 'n1', titre: 'Visite' }];
  return equiperEchange(hote, notes, meta);
}

/**
 * Adds the exchange operations and dialogs to another fake host, over its
 * notes and settings (the list's fake core, the note screen's).
 */
export function equiperEchange(hote: FauxHote, notes: FauxEchange['notes'], meta: Record<string, unknown>): FauxEchange {
  let suite = 0;
  let e!: FauxEchange;
  const panne = (operation: string) => {
    if (e.pannes[operation]) throw erreurCodee(e.pannes[operation]);
  };
  const vivantes = () => notes.filter((n) => !n.supprime);
  const nomSauvegarde = (iso: string) => `Fieldleaf-sauvegarde-${iso.slice(0, 10)}.fieldleaf`;
  const sauvegarder = (chemin: string, maintenant: string) => {
    panne('sauvegarder');
    e.disque.set(chemin, { genre: 'sauvegarde', cree_le: maintenant, notes: vivantes().length, dossiers: 0 });
    meta.sauvegarde_derniere = maintenant;
    return { notes: vivantes().length, dossiers: 0, fichiers: 0, derniere: maintenant };
  };

  const operations: Record<string, Gestionnaire> = {
    dialogue_enregistrer: ({ nom }) => {
      e.proposes.push(nom);
      return e.enregistrer.length ? e.enregistrer.shift() : null;
    },
    dialogue_fichiers: () => e.fichiers.shift() ?? [],
    dialogue_dossier: () => (e.choixDossiers.length ? e.choixDossiers.shift() : null),
    nomFichierNote: ({ titre, repli }) => ({ nom: (String(titre).trim() || repli).replace(INTERDITS, '_').slice(0, 80) + '.brivane' }),
    exporterNote: ({ noteId, chemin }) => {
      panne('exporterNote');
      const n = notes.find((x) => x.id === noteId);
      if (!n) throw erreurCodee('introuvable');
      e.disque.set(chemin, { genre: 'note', titre: n.titre });
      return {};
    },
    examinerFichier: ({ chemin }) => {
      const c = e.disque.get(chemin);
      if (c?.genre === 'sauvegarde') return { genre: 'sauvegarde', titre: '' };
      return { genre: 'note', titre: lireNote(c).titre };
    },
    importerFichierNote: ({ chemin }) => {
      const { titre } = lireNote(e.disque.get(chemin));
      panne('importerFichierNote');
      const id = `importee-${++suite}`;
      const maintenant = e.maintenant;
      notes.push({ id, titre, statut: 'a_traiter', dossier_id: null, cree_le: maintenant, modifie_le: maintenant } as FauxEchange['notes'][number]);
      hote.emettre('changement');
      return { id, titre: titre.trim() || 'Nouvelle note' };
    },
    nomSauvegarde: ({ maintenant }) => ({ nom: nomSauvegarde(maintenant ?? e.maintenant) }),
    sauvegarder: ({ chemin, maintenant }) => sauvegarder(chemin, maintenant ?? e.maintenant),
    lireSauvegarde: ({ chemin }) => {
      const a = lireArchive(e.disque.get(chemin));
      return { cree_le: a.cree_le, notes: a.notes, dossiers: a.dossiers };
    },
    restaurerSauvegarde: ({ chemin }) => {
      const a = lireArchive(e.disque.get(chemin));
      panne('restaurerSauvegarde');
      const nombre = a.nouveautes ?? 0;
      a.nouveautes = 0;
      return { nombre };
    },
    tenterSauvegardeAuto: ({ force, maintenant }) => {
      panne('tenterSauvegardeAuto');
      const quand = maintenant ?? e.maintenant;
      const dossier = meta.sauvegarde_auto as { id: string; nom: string } | null | undefined;
      if (!dossier) return { resultat: 'rien', dossier: '' };
      const essai = meta.sauvegarde_auto_essai as string | undefined;
      if (!force && essai && Date.parse(quand) - Date.parse(essai) < 86_400_000) return { resultat: 'rien', dossier: dossier.nom };
      if (!vivantes().length) return { resultat: 'rien', dossier: dossier.nom };
      meta.sauvegarde_auto_essai = quand;
      if (!e.dossiers.has(dossier.id)) return { resultat: 'erreur', dossier: dossier.nom, message: 'dossier introuvable' };
      sauvegarder(`${dossier.id}/${nomSauvegarde(quand)}`, quand);
      return { resultat: 'faite', dossier: dossier.nom, derniere: quand };
    },
    rappelSauvegarde: () => {
      panne('rappelSauvegarde');
      return e.rappel;
    },
  };
  for (const [nom, f] of Object.entries(operations)) hote.gerer(nom, f);
  e = Object.assign(hote, {
    notes,
    meta,
    disque: new Map<string, Contenu>(),
    dossiers: new Set<string>(),
    enregistrer: [] as Array<string | null>,
    fichiers: [] as string[][],
    choixDossiers: [] as Array<string | null>,
    proposes: [] as string[],
    pannes: {} as Record<string, string>,
    rappel: { afficher: false, derniere: null },
    maintenant: '2026-12-14T09:30:00.000Z',
  });
  return e;
}
