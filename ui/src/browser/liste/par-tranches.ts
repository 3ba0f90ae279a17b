// Rows of a long list go in by slices: the first screenful at once, the rest
// on later frames, so a refresh paints (and the search field answers) without
// waiting for thousands of rows. A newer refresh drops the slices still due.

/** Rows inserted at once: more than a tall window shows. */
export const PREMIERE_TRANCHE = 80;
/** Rows built between two looks at the clock in a later turn. */
const PAS = 40;
/** Time a later turn may take before leaving the frame to paint and input. */
const BUDGET_MS = 8;

export type Planifier = (tour: () => void) => void;

// A hidden page gets no frames; a message turn keeps the rows coming there.
const canal = typeof MessageChannel === 'function' ? new MessageChannel() : null;
const enAttente: Array<() => void> = [];
if (canal) canal.port1.onmessage = () => enAttente.shift()?.();

export const prochainTour: Planifier = (tour) => {
  if (typeof requestAnimationFrame === 'function' && !document.hidden) requestAnimationFrame(tour);
  else if (canal) (enAttente.push(tour), canal.port2.postMessage(0));
  else setTimeout(tour, 0);
};

export interface RemplisseurTranches {
  /** Replaces the list's children: the first rows now, the others on later turns. */
  remplir<T>(elements: readonly T[], fabriquer: (element: T) => Node): void;
  /** Appends rows that arrived after `remplir`, by slices, unless the list was refilled since. */
  completer<T>(elements: readonly T[], fabriquer: (element: T) => Node): void;
  /** Replaces the children with `noeuds` and drops the slices still due. */
  remplacer(...noeuds: Node[]): void;
  /** Rows still to insert (0 once the list is complete). */
  readonly restants: number;
  /** Drops the slices still due (screen left). */
  arreter(): void;
}

export function remplisseurTranches(
  liste: HTMLElement,
  { premiere = PREMIERE_TRANCHE, planifier = prochainTour, maintenant = () => performance.now() }: { premiere?: number; planifier?: Planifier; maintenant?: () => number } = {},
): RemplisseurTranches {
  let generation = 0;
  let restants = 0;

  const ajouter = <T>(elements: readonly T[], fabriquer: (e: T) => Node, de: number, a: number) => {
    const morceau = document.createDocumentFragment();
    for (let i = de; i < a; i++) morceau.appendChild(fabriquer(elements[i]));
    liste.appendChild(morceau);
  };

  // Rows still due, in order: what remplir() could not insert at once, then
  // what completer() brought.
  let file: Array<{ elements: readonly unknown[]; fabriquer: (e: unknown) => Node; suivant: number }> = [];
  // The generation a later turn is already planned for, if any.
  let planifiee: number | null = null;

  const planifierTour = (gen: number) => {
    if (planifiee === gen) return;
    planifiee = gen;
    planifier(() => tour(gen));
  };

  const tour = (gen: number) => {
    // A refill since then planned its own turns.
    if (gen !== generation) return;
    planifiee = null;
    const fin = maintenant() + BUDGET_MS;
    // At least one step per turn, so a slow machine still moves on.
    do {
      const lot = file[0];
      const a = Math.min(lot.suivant + PAS, lot.elements.length);
      ajouter(lot.elements, lot.fabriquer, lot.suivant, a);
      restants -= a - lot.suivant;
      lot.suivant = a;
      if (lot.suivant >= lot.elements.length) file.shift();
    } while (file.length > 0 && maintenant() < fin);
    if (file.length > 0) planifierTour(gen);
  };

  const poursuivre = <T>(elements: readonly T[], fabriquer: (e: T) => Node, suivant: number) => {
    if (suivant >= elements.length) return;
    file.push({ elements, fabriquer: fabriquer as (e: unknown) => Node, suivant });
    restants += elements.length - suivant;
    planifierTour(generation);
  };

  return {
    remplir(elements, fabriquer) {
      generation++;
      const debut = Math.min(premiere, elements.length);
      const morceau = document.createDocumentFragment();
      for (let i = 0; i < debut; i++) morceau.appendChild(fabriquer(elements[i]));
      liste.replaceChildren(morceau);
      file = [];
      restants = 0;
      poursuivre(elements, fabriquer, debut);
    },
    completer(elements, fabriquer) {
      poursuivre(elements, fabriquer, 0);
    },
    remplacer(...noeuds) {
      generation++;
      file = [];
      restants = 0;
      liste.replaceChildren(...noeuds);
    },
    get restants() {
      return restants;
    },
    arreter() {
      generation++;
      file = [];
      restants = 0;
    },
  };
}
