// The note list's state, kept by the shell for as long as the program runs.
// tri and dossier are saved on every change; the tip only once dismissed.

import type { CleTri, Filtre, Onglet } from './types';
import { CLES_TRI } from './types';

export interface EtatListe {
  onglet: Onglet;
  recherche: string;
  tri: CleTri;
  dossier: Filtre;
  astuce: boolean;
}

export interface LecteurReglages {
  lireMeta<T>(cle: string, defaut: T): Promise<T>;
  ecrireMeta(cle: string, valeur: unknown): Promise<unknown>;
}

export async function lireEtatListe(reglages: LecteurReglages): Promise<EtatListe> {
  const [tri, dossier, astuce] = await Promise.all([
    reglages.lireMeta<string>('tri', 'modif-recent'),
    reglages.lireMeta<string>('dossier', 'all'),
    reglages.lireMeta<boolean>('astuce_glisser', true),
  ]);
  return {
    onglet: 'a_traiter',
    recherche: '',
    tri: (CLES_TRI as readonly string[]).includes(tri) ? (tri as CleTri) : 'modif-recent',
    dossier: typeof dossier === 'string' && dossier ? dossier : 'all',
    astuce: astuce !== false,
  };
}

/** Merges `changements` into `etat` and saves what is persisted. */
export async function appliquerChangements(
  etat: EtatListe,
  changements: Partial<EtatListe>,
  reglages: LecteurReglages,
): Promise<void> {
  Object.assign(etat, changements);
  const ecritures: Promise<unknown>[] = [];
  if (changements.tri) ecritures.push(reglages.ecrireMeta('tri', changements.tri));
  if (changements.dossier) ecritures.push(reglages.ecrireMeta('dossier', changements.dossier));
  if (changements.astuce === false) ecritures.push(reglages.ecrireMeta('astuce_glisser', false));
  await Promise.all(ecritures);
}
