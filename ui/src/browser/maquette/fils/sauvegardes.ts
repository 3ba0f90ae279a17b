// Saves of the wire list: the last change starts a timer, saves run one after
// the other in order, and a failed save is tried again by the next change or
// by the final flush.

export class Sauvegardes {
  private minuteur: ReturnType<typeof setTimeout> | null = null;
  private chaine: Promise<void> = Promise.resolve();
  private version = 0;
  private enregistree = 0;

  constructor(
    private readonly enregistrer: () => Promise<void>,
    private readonly delai: number,
  ) {}

  planifier(): void {
    this.version++;
    if (this.minuteur) clearTimeout(this.minuteur);
    this.minuteur = setTimeout(() => void this.lancer(), this.delai);
  }

  private lancer(): Promise<void> {
    if (this.minuteur) clearTimeout(this.minuteur);
    this.minuteur = null;
    const version = this.version;
    this.chaine = this.chaine.then(async () => {
      try {
        // The list is read when its turn comes: the newest state goes out.
        await this.enregistrer();
        this.enregistree = Math.max(this.enregistree, version);
      } catch (e) {
        console.error(e);
      }
    });
    return this.chaine;
  }

  /** Starts what is pending now and waits for every save. */
  terminer(): Promise<void> {
    if (this.minuteur || this.enregistree < this.version) return this.lancer();
    return this.chaine;
  }

  abandonnerMinuteur(): void {
    if (this.minuteur) clearTimeout(this.minuteur);
    this.minuteur = null;
  }
}
