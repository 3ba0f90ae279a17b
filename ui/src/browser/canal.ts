// Binds the bridge to the host object that Qt WebChannel publishes.
// The host page sets window.hotePret, a Promise of the object `hote`.

import { Pont, type Transport } from '../common/pont';

interface Signal<A extends unknown[]> {
  connect(rappel: (...args: A) => void): void;
}

export interface ObjetHote {
  appeler(numero: number, operation: string, argumentsJson: string): void;
  reponse: Signal<[number, boolean, string]>;
  evenement: Signal<[string, string]>;
}

declare global {
  interface Window {
    hotePret?: Promise<ObjetHote>;
  }
}

export function transportHote(hote: ObjetHote): Transport {
  return {
    envoyer: (numero, operation, argumentsJson) => hote.appeler(numero, operation, argumentsJson),
    surReponse: (rappel) => hote.reponse.connect(rappel),
    surEvenement: (rappel) => hote.evenement.connect(rappel),
  };
}

export async function ouvrirCanal(): Promise<Pont> {
  if (!window.hotePret) throw new Error('window.hotePret absent: the page is not running inside Fieldleaf');
  const hote = await window.hotePret;
  return new Pont(transportHote(hote));
}
