// Typed text is saved 400 ms after the last change of its key (the title, a
// card, a group title). A flush runs every pending save at once, in the order
// in which their keys were first registered, before any structural change,
// so that typed text is never lost or overwritten by a later render.
// A save that fails is kept under its key until it is stored (a retry, the
// next flush) or replaced by newer typing, and the screen is told.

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
  private readonly echecs = new Map<string, Action>();
  // Saves handed to the chain and not finished, by key.
  private readonly enCours = new Map<string, number>();
  private readonly jetons = new Map<string, unknown>();
  // Every save, fired or flushed, runs on this one chain: strictly one after another.
  private file: Promise<void> = Promise.resolve();

  constructor(
    /** Called after a save that its own timer started (not after a flush). */
    private readonly apres: () => void = () => {},
    private readonly delai = DELAI_SAUVEGARDE_MS,
    private readonly minuterie: Minuterie = minuterieFenetre,
    /** Called once per run of saves in which one failed (the first error). */
    private readonly surEchec: (erreur: unknown) => void = () => {},
  ) {}

  /** Replaces the pending save of `cle` and restarts its timer. */
  enregistrer(cle: string, action: Action): void {
    // Map.set keeps the key's first place, which is the flush order.
    this.attente.set(cle, action);
    this.echecs.delete(cle);
    const ancien = this.jetons.get(cle);
    if (ancien !== undefined) this.minuterie.annuler(ancien);
    this.jetons.set(
      cle,
      this.minuterie.poser(() => this.declencher(cle), this.delai),
    );
  }

  /** Something typed is not stored yet: waiting, running or failed. */
  enAttente(): boolean {
    return this.attente.size > 0 || this.echecs.size > 0 || this.enCours.size > 0;
  }

  /** The text of `cle` on screen is newer than the stored one. */
  nonStocke(cle: string): boolean {
    return this.attente.has(cle) || this.echecs.has(cle) || this.enCours.has(cle);
  }

  private declencher(cle: string): void {
    this.jetons.delete(cle);
    const action = this.attente.get(cle);
    if (!action) return;
    this.attente.delete(cle);
    this.enchainer([[cle, action]]).then((ok) => {
      if (ok) this.apres();
    });
  }

  /** Resolves true when every action was stored. */
  private enchainer(actions: Array<[string, Action]>): Promise<boolean> {
    for (const [cle] of actions) this.enCours.set(cle, (this.enCours.get(cle) ?? 0) + 1);
    const suite = this.file.then(async () => {
      let premiere: { erreur: unknown } | null = null;
      for (const [cle, action] of actions) {
        try {
          await action();
        } catch (e) {
          console.error('save failed:', e);
          premiere ??= { erreur: e };
          // Newer typing of the key replaces the failed text.
          if (!this.attente.has(cle)) this.echecs.set(cle, action);
        } finally {
          const n = (this.enCours.get(cle) ?? 1) - 1;
          if (n > 0) this.enCours.set(cle, n);
          else this.enCours.delete(cle);
        }
      }
      if (premiere) this.surEchec(premiere.erreur);
      return premiere === null;
    });
    this.file = suite.then(
      () => undefined,
      () => undefined,
    );
    return suite;
  }

  /**
   * Runs every pending save now, failed ones again first; resolves when they
   * and any running save have finished, true when all were stored.
   */
  vider(): Promise<boolean> {
    for (const jeton of this.jetons.values()) this.minuterie.annuler(jeton);
    this.jetons.clear();
    const actions = [...this.echecs.entries(), ...this.attente.entries()];
    this.echecs.clear();
    this.attente.clear();
    return this.enchainer(actions);
  }
}
