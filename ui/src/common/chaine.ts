// Runs jobs one after another: each starts once the previous one has ended,
// whether it succeeded or failed. The shell chains its renders with it so
// that two screens are never built at the same time.

export class Chaine {
  private fin: Promise<void> = Promise.resolve();

  /** Queues `travail`; the promise settles when this job has ended. */
  ajouter<T>(travail: () => Promise<T> | T): Promise<T> {
    const resultat = this.fin.then(() => travail());
    this.fin = resultat.then(
      () => undefined,
      () => undefined,
    );
    return resultat;
  }
}
