// The page's side of the viewer's second reader (lecture-travail.ts). Started
// when the user opens a model, before its bytes are read, so that the worker
// has loaded and started its reader by the time the page's own reader keeps
// the page's thread busy (a worker's scripts load through that thread). It is
// then handed a copy of the model and the share to read, and gives back its
// buckets, or null when it could not help, so that the page reads that share
// itself.

import type { SeauMaillage } from '../../common/maquette-scene';

export interface DemandeSecondLecteur {
  octets: Uint8Array;
  part: number;
  parts: number;
}

export type ReponseSecondLecteur = { pret: true } | { seaux: SeauMaillage[] } | { erreur: string };

export interface SecondLecteur {
  /** Settles once the worker's reader has started, or failed (false). */
  pret: Promise<boolean>;
  /** Share `part` of `parts` of the model's buckets, read on a copy of `octets`; null when the page must read it. */
  lire(octets: Uint8Array, part: number, parts: number): Promise<SeauMaillage[] | null>;
  /** Ends the worker and its copy of the model (idempotent). */
  arreter(): void;
}

/** Starts the worker; null when workers are not available. */
export function lancerSecondLecteur(): SecondLecteur | null {
  if (typeof Worker === 'undefined') return null;
  let travailleur: Worker;
  try {
    travailleur = new Worker(new URL('./lecture-travail.js', import.meta.url), { type: 'module' });
  } catch (e) {
    console.warn('maquette : second lecteur indisponible', e);
    return null;
  }
  let finPret: (oui: boolean) => void = () => {};
  const pret = new Promise<boolean>((r) => (finPret = r));
  let fin: (seaux: SeauMaillage[] | null) => void = () => {};
  const resultat = new Promise<SeauMaillage[] | null>((r) => (fin = r));
  let arrete = false;
  const arreter = () => {
    if (arrete) return;
    arrete = true;
    travailleur.terminate();
    finPret(false);
    fin(null);
  };
  travailleur.onmessage = (e: MessageEvent<ReponseSecondLecteur>) => {
    const reponse = e.data;
    if ('pret' in reponse) return finPret(true);
    if ('seaux' in reponse) fin(reponse.seaux);
    else console.warn('maquette : le second lecteur a échoué', reponse.erreur);
    arreter();
  };
  travailleur.onerror = (e) => {
    console.warn('maquette : second lecteur arrêté', e.message);
    arreter();
  };
  return {
    pret,
    lire(octets, numero, parts) {
      if (!arrete) {
        const copie = octets.slice();
        const demande: DemandeSecondLecteur = { octets: copie, part: numero, parts };
        travailleur.postMessage(demande, [copie.buffer]);
      }
      return resultat;
    },
    arreter,
  };
}
