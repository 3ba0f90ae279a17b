// A small in-memory stand-in for the core behind the bridge, enough for the
// shell and list tests: it is not the listing rule, only a plausible one
// (plain substring search, modification order, title order by localeCompare).

import { fauxHote, type FauxHote, type Gestionnaire } from './faux-hote';

export interface FauxNote {
  id: string;
  titre: string;
  statut: 'a_traiter' | 'traite';
  dossier_id: string | null;
  cree_le: string;
  modifie_le: string;
  supprime?: boolean;
}

export interface FauxCoeur extends FauxHote {
  notes: FauxNote[];
  dossiers: Array<{ id: string; nom: string; supprime?: boolean }>;
  meta: Record<string, unknown>;
  /** The `liste` answer, for tests that put their own handler in front of it. */
  lister: Gestionnaire;
}

export function fauxCoeur(depart: Partial<Pick<FauxCoeur, 'notes' | 'dossiers' | 'meta'>> = {}): FauxCoeur {
  const notes = depart.notes ?? [];
  const dossiers = depart.dossiers ?? [];
  const meta: Record<string, unknown> = { ...(depart.meta ?? {}) };
  let horloge = 1000;
  const maintenant = () => new Date(Date.UTC(2025, 2, 3, 8, 0, horloge++)).toISOString();
  let hote!: FauxHote;
  const change = () => queueMicrotask(() => hote.emettre('changement'));
  const vivants = () => dossiers.filter((d) => !d.supprime);
  const effectif = (n: FauxNote) => (vivants().some((d) => d.id === n.dossier_id) ? n.dossier_id : null);
  const passe = (n: FauxNote, f: string) => f === 'all' || (f === 'none' ? effectif(n) === null : effectif(n) === f);
  let suite = 0;

  const lister: Gestionnaire = ({ onglet, recherche, dossier, tri, debut, nombre }) => {
    const filtre = dossier === 'all' || dossier === 'none' || vivants().some((d) => d.id === dossier) ? dossier : 'all';
    const mots = String(recherche).toLowerCase().split(/\s+/).filter(Boolean);
    const candidats = notes.filter((n) => !n.supprime && passe(n, filtre) && mots.every((m) => n.titre.toLowerCase().includes(m)));
    const montres = candidats
      .filter((n) => onglet === 'tous' || n.statut === onglet)
      .sort((a, b) => (a.modifie_le < b.modifie_le ? 1 : -1))
      .sort((a, b) => (tri === 'titre-az' ? a.titre.localeCompare(b.titre, 'fr', { numeric: true }) : 0));
    return {
      nbLignes: montres.length,
      notes: montres.slice(debut ?? 0, nombre == null ? undefined : (debut ?? 0) + nombre).map((n) => ({ id: n.id, titre: n.titre, statut: n.statut, dossier: effectif(n), cree_le: n.cree_le, modifie_le: n.modifie_le, vignette: null, photo: false })),
      nbATraiter: candidats.filter((n) => n.statut !== 'traite').length,
      nbTraitees: candidats.filter((n) => n.statut === 'traite').length,
      nbTous: candidats.length,
      filtre,
      dossiers: vivants().map((d) => ({ id: d.id, nom: d.nom, nombre: notes.filter((n) => !n.supprime && effectif(n) === d.id).length })),
      nbToutes: notes.filter((n) => !n.supprime).length,
      nbSans: notes.filter((n) => !n.supprime && effectif(n) === null).length,
      nbCorbeille: notes.filter((n) => n.supprime && n.titre).length,
    };
  };

  hote = fauxHote({
    version: () => '1.7.0 (PC)',
    appareil: () => 'appareil-1',
    neuf: () => notes.length === 0,
    // The core's rule on a system in French.
    langue_interface: ({ choix }) => (['fr', 'en', 'es', 'de'].includes(choix as string) ? choix : 'fr'),
    lireMeta: ({ cle, defaut }) => (cle in meta ? meta[cle] : defaut),
    ecrireMeta: ({ cle, valeur }) => void (meta[cle] = valeur),
    codeSynchro: () => (meta.code_synchro ??= 'ABCD2345'),
    synchro_ecouter: () => null,
    adresses_locales: () => ['192.168.1.20', '10.0.0.5'],
    prochain_fichier_recu: () => null,
    titreAffiche: ({ id }) => notes.find((n) => n.id === id)?.titre || 'Sans titre',
    jeterSiVide: () => false,
    liste: (args) => lister(args),
    creer: ({ dossierId }) => {
      const n: FauxNote = { id: `n${++suite}`, titre: '', statut: 'a_traiter', dossier_id: dossierId ?? null, cree_le: maintenant(), modifie_le: maintenant() };
      notes.push(n);
      change();
      return n;
    },
    statut: ({ id, valeur }) => {
      const n = notes.find((x) => x.id === id)!;
      n.statut = valeur;
      n.modifie_le = maintenant();
      change();
    },
    ranger: ({ noteId, dossierId }) => {
      notes.find((x) => x.id === noteId)!.dossier_id = dossierId;
      change();
    },
    supprimer: ({ id }) => {
      notes.find((x) => x.id === id)!.supprime = true;
      change();
    },
    restaurerNote: ({ id }) => {
      const n = notes.find((x) => x.id === id);
      if (!n?.supprime) return false;
      n.supprime = false;
      change();
      return true;
    },
    creerDossier: ({ nom }) => {
      const id = `d${++suite}`;
      dossiers.push({ id, nom });
      change();
      return id;
    },
    renommerDossier: ({ id, nom }) => {
      dossiers.find((d) => d.id === id)!.nom = nom;
      change();
    },
    supprimerDossier: ({ id }) => {
      dossiers.find((d) => d.id === id)!.supprime = true;
      for (const n of notes) if (n.dossier_id === id) n.dossier_id = null;
      change();
    },
    nomsGroupes: () => (meta.nomsGroupes as string[] | null) ?? null,
    retenirNomsGroupes: ({ liste }) => void (meta.nomsGroupes = liste),
  });
  return Object.assign(hote, { notes, dossiers, meta, lister });
}

export function note(id: string, titre: string, extra: Partial<FauxNote> = {}): FauxNote {
  return { id, titre, statut: 'a_traiter', dossier_id: null, cree_le: '2025-03-01T10:00:00.000Z', modifie_le: '2025-03-02T10:00:00.000Z', ...extra };
}
