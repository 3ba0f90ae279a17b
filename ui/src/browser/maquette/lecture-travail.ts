// A second reader in a worker: starts its reader as soon as it loads, then
// opens its own copy of a model and reads one share of its elements while the
// page reads the other, so that a large model uses two cores. Started by
// `second-lecteur.ts`; it answers once and is ended.

import { demarrerLecteur, elementsAFormes, lireEtages, lireGeometrie, part } from './lecture-ifc';
import type { DemandeSecondLecteur, ReponseSecondLecteur } from './second-lecteur';

// The worker's own scope, typed here: the page's library describes a window.
const portee = self as unknown as {
  onmessage: ((e: MessageEvent<DemandeSecondLecteur>) => void) | null;
  postMessage(message: ReponseSecondLecteur, transfert?: Transferable[]): void;
};

const texte = (err: unknown) => (err instanceof Error ? err.message || err.name : String(err));

const lecteur = demarrerLecteur();
lecteur.then(
  () => portee.postMessage({ pret: true }),
  (err) => portee.postMessage({ erreur: texte(err) }),
);

portee.onmessage = async (e) => {
  const { octets, part: numero, parts } = e.data;
  try {
    const api = await lecteur;
    const modele = api.OpenModel(octets, { COORDINATE_TO_ORIGIN: true });
    if (modele < 0) throw new Error('modèle illisible');
    const { etageDe } = await lireEtages(api, modele, () => '');
    const seaux = lireGeometrie(api, modele, etageDe, part(elementsAFormes(api, modele), numero, parts));
    portee.postMessage(
      { seaux },
      seaux.flatMap((s) => [s.positions.buffer, s.normales.buffer, s.indices.buffer]),
    );
  } catch (err) {
    portee.postMessage({ erreur: texte(err) });
  }
};
