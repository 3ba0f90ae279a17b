// Calls and events between the page and the host, over a transport that the
// browser side injects (WebChannel in the program, a fake in tests).

import { erreurDepuisReponse } from './erreurs';

export interface Transport {
  /** Sends one call; the answer comes back through `surReponse`. */
  envoyer(numero: number, operation: string, argumentsJson: string): void;
  /** Registers the one receiver of answers: ok with the result JSON, or not ok with {code, message} as JSON. */
  surReponse(rappel: (numero: number, ok: boolean, resultatJson: string) => void): void;
  /** Registers the one receiver of named events with their JSON payload. */
  surEvenement(rappel: (nom: string, donneesJson: string) => void): void;
}

interface Attente {
  resoudre(valeur: unknown): void;
  rejeter(erreur: Error): void;
}

function lireJson(texte: string): unknown {
  if (texte === '' || texte === undefined || texte === null) return null;
  try {
    return JSON.parse(texte);
  } catch {
    return texte;
  }
}

export class Pont {
  private numero = 0;
  private readonly attentes = new Map<number, Attente>();
  private readonly ecouteurs = new Map<string, Set<(donnees: unknown) => void>>();

  constructor(private readonly transport: Transport) {
    transport.surReponse((numero, ok, resultatJson) => this.repondre(numero, ok, resultatJson));
    transport.surEvenement((nom, donneesJson) => this.emettre(nom, lireJson(donneesJson)));
  }

  /** One call; rejects with an ErreurPont carrying the host's `code` and text. */
  appeler<T = unknown>(operation: string, args: Record<string, unknown> = {}): Promise<T> {
    const numero = ++this.numero;
    return new Promise<T>((resoudre, rejeter) => {
      this.attentes.set(numero, { resoudre: resoudre as (v: unknown) => void, rejeter });
      try {
        this.transport.envoyer(numero, operation, JSON.stringify(args));
      } catch (e) {
        this.attentes.delete(numero);
        rejeter(e instanceof Error ? e : new Error(String(e)));
      }
    });
  }

  /** Listens to a host event; returns the function that stops listening. */
  ecouter(nom: string, rappel: (donnees: unknown) => void): () => void {
    let ensemble = this.ecouteurs.get(nom);
    if (!ensemble) this.ecouteurs.set(nom, (ensemble = new Set()));
    // Each registration is its own entry, so the same function may listen twice.
    const entree = (d: unknown) => rappel(d);
    ensemble.add(entree);
    return () => {
      ensemble!.delete(entree);
    };
  }

  private repondre(numero: number, ok: boolean, resultatJson: string): void {
    const attente = this.attentes.get(numero);
    if (!attente) return;
    this.attentes.delete(numero);
    const valeur = lireJson(resultatJson);
    if (ok) attente.resoudre(valeur);
    else attente.rejeter(erreurDepuisReponse(valeur));
  }

  private emettre(nom: string, donnees: unknown): void {
    const ensemble = this.ecouteurs.get(nom);
    if (!ensemble) return;
    for (const rappel of [...ensemble]) {
      try {
        rappel(donnees);
      } catch (e) {
        console.error(e);
      }
    }
  }
}
