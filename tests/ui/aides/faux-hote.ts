// A host for tests: answers calls with the given handlers (asynchronously, as
// WebChannel does) and can emit events.

import { Pont, type Transport } from '../../../ui/src/common/pont';

export type Gestionnaire = (args: Record<string, any>) => unknown;

export interface FauxHote {
  pont: Pont;
  appels: Array<{ operation: string; args: Record<string, any> }>;
  emettre(nom: string, donnees?: unknown): void;
  gerer(operation: string, f: Gestionnaire): void;
}

export function fauxHote(gestionnaires: Record<string, Gestionnaire> = {}): FauxHote {
  let repondre: (numero: number, ok: boolean, json: string) => void = () => {};
  let evenement: (nom: string, json: string) => void = () => {};
  const table = { ...gestionnaires };
  const appels: FauxHote['appels'] = [];
  const transport: Transport = {
    envoyer(numero, operation, argumentsJson) {
      const args = JSON.parse(argumentsJson);
      appels.push({ operation, args });
      queueMicrotask(async () => {
        const f = table[operation];
        if (!f) return repondre(numero, false, JSON.stringify(`unknown operation ${operation}`));
        try {
          const resultat = await f(args);
          repondre(numero, true, JSON.stringify(resultat ?? null));
        } catch (e) {
          repondre(numero, false, JSON.stringify(e instanceof Error ? e.message : String(e)));
        }
      });
    },
    surReponse: (r) => (repondre = r),
    surEvenement: (r) => (evenement = r),
  };
  return {
    pont: new Pont(transport),
    appels,
    emettre: (nom, donnees = null) => evenement(nom, JSON.stringify(donnees)),
    gerer: (operation, f) => (table[operation] = f),
  };
}

export const attendre = (ms = 0) => new Promise((r) => setTimeout(r, ms));
