// Which message the list shows when it has no row, and the date line of a row.

import type { CleTri, Filtre, Onglet } from './types';

export interface ContexteVide {
  recherche: string;
  onglet: Onglet;
  nbTous: number;
  filtre: Filtre;
}

/** The key (and a suffix) of the empty-list message: the first rule that applies. */
export function messageVide(c: ContexteVide): { cle: string; suffixe: string } {
  if (c.recherche.trim() !== '') {
    if (c.onglet === 'traite') return { cle: 'liste.videRechercheTraite', suffixe: '' };
    if (c.onglet === 'tous') return { cle: 'liste.videRechercheTous', suffixe: '' };
    return { cle: 'liste.videRecherche', suffixe: '' };
  }
  if (c.onglet === 'traite') return { cle: 'liste.videTraite', suffixe: '' };
  if (c.onglet === 'a_traiter' && c.nbTous > 0) return { cle: 'liste.rienATraiter', suffixe: ' 🎉' };
  if (c.filtre === 'all') return { cle: 'liste.vide', suffixe: '' };
  return { cle: 'liste.videDossier', suffixe: '' };
}

/** Modification date for the "modif" sort keys, creation date otherwise. */
export function ligneDate(tri: CleTri, note: { cree_le: string; modifie_le: string }): {
  cle: 'liste.modifieeLe' | 'liste.creeeLe';
  iso: string;
} {
  return tri.startsWith('modif')
    ? { cle: 'liste.modifieeLe', iso: note.modifie_le }
    : { cle: 'liste.creeeLe', iso: note.cree_le };
}

/** The tip of the current tab. */
export function cleAstuce(onglet: Onglet): string {
  return onglet === 'traite' ? 'liste.astuceTraite' : onglet === 'tous' ? 'liste.astuceTous' : 'liste.astuceATraiter';
}
