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
        if (!f) return repondre(numero, false, JSON.stringify({ code: 'operation', message: `unknown operation ${operation}` }));
        try {
          const resultat = await f(args);
          repondre(numero, true, JSON.stringify(resultat ?? null));
        } catch (e) {
          // As the host answers: {code, message}; a thrown error may carry its code.
          const code = (e as { code?: unknown })?.code;
          const message = e instanceof Error ? e.message : String(e);
          repondre(numero, false, JSON.stringify({ code: typeof code === 'string' ? code : 'inconnu', message }));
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

/** An error as the core or the host throws it: a code and a developer's text. */
export function erreurCodee(code: string, message = code): Error {
  return Object.assign(new Error(message), { code });
}

export const attendre = (ms = 0) => new Promise((r) => setTimeout(r, ms));
