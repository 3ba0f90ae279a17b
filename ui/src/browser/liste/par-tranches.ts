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

  return {
    remplir(elements, fabriquer) {
      const gen = ++generation;
      const debut = Math.min(premiere, elements.length);
      const morceau = document.createDocumentFragment();
      for (let i = 0; i < debut; i++) morceau.appendChild(fabriquer(elements[i]));
      liste.replaceChildren(morceau);
      restants = elements.length - debut;
      let suivant = debut;
      const tour = () => {
        if (gen !== generation) return;
        const fin = maintenant() + BUDGET_MS;
        // At least one step per turn, so a slow machine still moves on.
        do {
          const a = Math.min(suivant + PAS, elements.length);
          ajouter(elements, fabriquer, suivant, a);
          suivant = a;
        } while (suivant < elements.length && maintenant() < fin);
        restants = elements.length - suivant;
        if (restants > 0) planifier(tour);
      };
      if (restants > 0) planifier(tour);
    },
    remplacer(...noeuds) {
      generation++;
      restants = 0;
      liste.replaceChildren(...noeuds);
    },
    get restants() {
      return restants;
    },
    arreter() {
      generation++;
      restants = 0;
    },
  };
}
