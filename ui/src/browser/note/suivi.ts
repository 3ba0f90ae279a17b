// Changes stored by someone else (a phone through the hub) reach the open
// note as `changement` events, as do the page's own saves. The screen re-reads
// the note and renders only when something it does not already show changed;
// a note deleted elsewhere sends the screen back to the list.

import { langue, t } from '../../common/i18n';
import type { Depot } from '../../common/depot';
import type { VueNote } from '../../common/types';
import { toast } from '../toast';
import type { VueAvecFils } from './contexte';
import type { ChaineRendus } from './rendu-note';

/** Changes from elsewhere come in bursts (a phone sends several records): one read for them. */
const CALME_SUIVI_MS = 80;

/** What the screen shows of a note, by save key: the title, each card or group header, the order. */
function empreintes(vue: VueNote & { fils?: unknown }): Map<string, string> {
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
function cartesChangees(avant: Map<string, string>, apres: Map<string, string>): Set<string> {
  const changees = new Set<string>();
  for (const [cle, v] of apres) if (avant.get(cle) !== v) changees.add(cle);
  for (const cle of avant.keys()) if (!apres.has(cle)) changees.add(cle);
  return changees;
}

/**
 * Calls `f` once for a burst of `signaler()` calls: after `delai` ms of calm
 * at most, and never two runs at once (a signal during a run asks for one more).
 */
function regroupeur(f: () => Promise<void>, delai: number): { signaler(): void; arreter(): void } {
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

/** What following asks of the open screen. */
export interface NoteSuivie {
  depot: Depot;
  noteId: string;
  rendus: ChaineRendus;
  /** Left, or deleted here: nothing more to follow. */
  fini(): boolean;
  /** A fresh view was read: keep it and refresh the date line. */
  vueLue(vue: VueAvecFils): void;
  rendre(generation: number): Promise<void>;
  /** The note was deleted elsewhere: back to the list. */
  disparue(): Promise<void>;
}

export class SuiviNote {
  // What the page shows, by save key; and the keys our own saves stored since the last read.
  private vu = new Map<string, string>();
  private readonly ecrits = new Set<string>();
  private readonly signaux = regroupeur(() => this.suivre(), CALME_SUIVI_MS);

  constructor(private readonly n: NoteSuivie) {}

  /** A `changement` event: one read for a burst. */
  signaler(): void {
    this.signaux.signaler();
  }

  arreter(): void {
    this.signaux.arreter();
  }

  /** One of our saves stored this key: its change is already on screen. */
  ecrit(cle: string): void {
    this.ecrits.add(cle);
  }

  /** A render is about to show this view. */
  montre(vue: VueAvecFils): void {
    this.vu = empreintes(vue);
  }

  /**
   * After a stored change: re-read the note and render it if something changed
   * that our own saves did not put there. Fields being typed in are kept by the render.
   */
  private async suivre(): Promise<void> {
    const n = this.n;
    if (n.fini()) return;
    await n.rendus.attendre();
    const generation = n.rendus.generation;
    const ecrits = new Set(this.ecrits);
    this.ecrits.clear();
    const vue = await n.depot.vueNote(n.noteId, langue());
    if (n.fini()) return;
    if (generation !== n.rendus.generation) {
      // A render of our own read the note afresh meanwhile.
      for (const cle of ecrits) this.ecrits.add(cle);
      return;
    }
    if (!vue) {
      await n.disparue();
      toast(t('note.supprimeeAilleurs'));
      return;
    }
    const neuve = empreintes(vue);
    const autres = Array.from(cartesChangees(this.vu, neuve)).filter((cle) => !ecrits.has(cle));
    n.vueLue(vue);
    if (autres.length === 0) {
      this.vu = neuve;
      return;
    }
    await n.rendus.lancer((g) => n.rendre(g));
  }
}
