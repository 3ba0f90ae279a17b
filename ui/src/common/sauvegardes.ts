// Typed text is saved 400 ms after the last change of its key (the title, a
// card, a group title). A flush runs every pending save at once, in the order
// in which their keys were first registered, before any structural change,
// so that typed text is never lost or overwritten by a later render.

export type Action = () => Promise<unknown>;

export interface Minuterie {
  poser(f: () => void, ms: number): unknown;
  annuler(jeton: unknown): void;
}

const minuterieFenetre: Minuterie = {
  poser: (f, ms) => setTimeout(f, ms),
  annuler: (j) => clearTimeout(j as ReturnType<typeof setTimeout>),
};

export const DELAI_SAUVEGARDE_MS = 400;

export class Sauvegardes {
  private readonly attente = new Map<string, Action>();
  private readonly jetons = new Map<string, unknown>();
  // Every save, fired or flushed, runs on this one chain: strictly one after another.
  private file: Promise<void> = Promise.resolve();

  constructor(
    /** Called after a save that its own timer started (not after a flush). */
    private readonly apres: () => void = () => {},
    private readonly delai = DELAI_SAUVEGARDE_MS,
    private readonly minuterie: Minuterie = minuterieFenetre,
  ) {}

  /** Replaces the pending save of `cle` and restarts its timer. */
  enregistrer(cle: string, action: Action): void {
    // Map.set keeps the key's first place, which is the flush order.
    this.attente.set(cle, action);
    const ancien = this.jetons.get(cle);
    if (ancien !== undefined) this.minuterie.annuler(ancien);
    this.jetons.set(
      cle,
      this.minuterie.poser(() => this.declencher(cle), this.delai),
    );
  }

  enAttente(): boolean {
    return this.attente.size > 0;
  }

  private declencher(cle: string): void {
    this.jetons.delete(cle);
    const action = this.attente.get(cle);
    if (!action) return;
    this.attente.delete(cle);
    this.enchainer([action]).then(this.apres, () => {});
  }

  private enchainer(actions: Action[]): Promise<void> {
    const suite = this.file.then(async () => {
      for (const action of actions) {
        try {
          await action();
        } catch (e) {
          console.error('save failed:', e);
        }
      }
    });
    this.file = suite;
    return suite;
  }

  /** Runs every pending save now; resolves when they and any running save have finished. */
  vider(): Promise<void> {
    for (const jeton of this.jetons.values()) this.minuterie.annuler(jeton);
    this.jetons.clear();
    const actions = Array.from(this.attente.values());
    this.attente.clear();
    return this.enchainer(actions);
  }
}
