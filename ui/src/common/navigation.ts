// The stack of screens. It lives only in memory: every start shows the list.

export type Entree = { ecran: 'liste' } | { ecran: 'note'; id: string } | { ecran: 'reglages' };

export class Pile {
  private entrees: Entree[] = [{ ecran: 'liste' }];

  sommet(): Entree {
    return this.entrees[this.entrees.length - 1];
  }

  taille(): number {
    return this.entrees.length;
  }

  /** Pushes `entree`, dropping the top entry first when replacing. */
  pousser(entree: Entree, remplacer = false): void {
    if (remplacer && this.entrees.length > 0) this.entrees.pop();
    this.entrees.push(entree);
  }

  /** Drops the top entry when another one stays under it; says whether it did. */
  retirer(): boolean {
    if (this.entrees.length <= 1) return false;
    this.entrees.pop();
    return true;
  }

  copie(): Entree[] {
    return this.entrees.map((e) => ({ ...e }));
  }
}
