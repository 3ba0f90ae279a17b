// Changes stored by someone else (a phone through the hub) reach the open
// note as `changement` events, as do the page's own saves. The screen re-reads
// the note and renders only when something it does not already show changed.

import type { VueNote } from '../../common/types';

/** What the screen shows of a note, by save key: the title, each card or group header, the order. */
export function empreintes(vue: VueNote & { fils?: unknown }): Map<string, string> {
  const n = vue.note;
  const m = new Map<string, string>();
  m.set('titre', n.titre ?? '');
  m.set('#ordre', JSON.stringify([n.statut, n.blocs.map((b) => b.id)]));
  m.set('#fils', JSON.stringify(vue.fils ?? null));
  for (const b of n.blocs) m.set(b.id, JSON.stringify([b, vue.formes[b.id] ?? null]));
  return m;
}

/**
 * The keys whose print differs between two views. Dates and stamps are left
 * out: a save moves them without changing what is shown.
 */
export function cartesChangees(avant: Map<string, string>, apres: Map<string, string>): Set<string> {
  const changees = new Set<string>();
  for (const [cle, v] of apres) if (avant.get(cle) !== v) changees.add(cle);
  for (const cle of avant.keys()) if (!apres.has(cle)) changees.add(cle);
  return changees;
}

/**
 * Calls `f` once for a burst of `signaler()` calls: after `delai` ms of calm
 * at most, and never two runs at once (a signal during a run asks for one more).
 */
export function regroupeur(f: () => Promise<void>, delai: number): { signaler(): void; arreter(): void } {
  let jeton: ReturnType<typeof setTimeout> | null = null;
  let enCours = false;
  let encore = false;
  let arrete = false;
  const lancer = async (): Promise<void> => {
    jeton = null;
    if (arrete) return;
    enCours = true;
    try {
      await f();
    } catch (e) {
      console.error('note follow:', e);
    } finally {
      enCours = false;
    }
    if (encore && !arrete) {
      encore = false;
      jeton = setTimeout(() => void lancer(), delai);
    }
  };
  return {
    signaler() {
      if (arrete) return;
      if (enCours) encore = true;
      else if (jeton === null) jeton = setTimeout(() => void lancer(), delai);
    },
    arreter() {
      arrete = true;
      if (jeton !== null) clearTimeout(jeton);
      jeton = null;
    },
  };
}
