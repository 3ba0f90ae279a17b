// The PC platform adapter: what the screens ask of the host, over the bridge.
// Picked files travel as paths and bytes as base64 text, never as arrays.

import { ADRESSE_APERCUS, ADRESSE_FICHIERS } from './adresses';
import type { FichierDecrit } from './choix-pdf';
import type { Pont } from './pont';

/** A file to save: its name and either base64 bytes the page made or a stored file's hash. */
export type FichierAPartager = { nom: string; base64: string } | { nom: string; hash: string };

/** A note file the host handed over: its path; the core reads it when importing. */
export interface FichierRecu {
  chemin: string;
}

/** Bytes of the package received so far, and its size (-1 when unknown). */
export type ProgressionMaj = (recu: number, total: number) => void;

export interface MiseAJourDisponible {
  version: string;
  /** Always true here: the host installs the release in place and starts again. */
  integree: boolean;
  /** Downloads, verifies and installs the release; fails when any step fails. */
  lancer(progression?: ProgressionMaj): Promise<void>;
}

export type FiltreFichiers = 'photos' | 'tous' | 'pdf' | 'ifc';

export interface Plateforme {
  readonly version: string;
  readonly bureau: boolean;
  /** Paths of the chosen pictures; several unless `source` is "camera". */
  photos(source?: string): Promise<string[]>;
  /** Paths of the chosen files (empty when cancelled). */
  choisirFichiers(filtre: FiltreFichiers, plusieurs: boolean): Promise<string[]>;
  /** Name, size and type (from the name) of picked files, in the same order. */
  decrireFichiers(chemins: string[]): Promise<FichierDecrit[]>;
  /** The path chosen in the save dialog proposing `nom`, or null when cancelled; the core writes the file. */
  cheminEnregistrement(nom: string): Promise<string | null>;
  imprimer(titre?: string): Promise<void>;
  /** Prints a print layout (the core's html) to a PDF at `chemin`, a path a save dialog granted. */
  imprimerPdf(chemin: string, html: string, langue: string): Promise<void>;
  /** Saves the file where the save dialog points; answers whether it was written (false: cancelled). */
  partager(fichier: FichierAPartager): Promise<boolean>;
  ouvrirPdf(adresse: string, nom?: string): Promise<void>;
  ouvrirUrl(url: string): Promise<void>;
  surFichierRecu(rappel: (fichier: FichierRecu) => void): () => void;
  /**
   * The window is closing: `avant` stores what is being typed; the host is
   * told when it has finished (or failed), and then closes.
   */
  surFermeture(avant: () => Promise<void>): () => void;
  miseAJour(): Promise<MiseAJourDisponible | null>;
  /**
   * The interface language for the `langue` setting's value, by the core's one
   * rule (the setting, else the system's preferred languages, else English).
   */
  langueInterface(choix: string): Promise<string>;
  sauvegardeAuto: {
    choisirDossier(): Promise<{ id: string; nom: string } | null>;
  };
  serveurSynchro: {
    adresses(): Promise<string[]>;
    /** Starts the LAN listener announcing `id`; the core answers the phones itself. */
    ecouter(id: string): Promise<void>;
  };
}

/** Address of the first-page preview of the PDF stored under `hash` (the host renders it). */
export function adresseApercu(hash: string): string {
  return ADRESSE_APERCUS + hash;
}

/** The hash behind a stored-file address, or the text itself when it is already a hash. */
export function hashDeAdresse(adresse: string): string {
  const sans = adresse.startsWith(ADRESSE_FICHIERS) ? adresse.slice(ADRESSE_FICHIERS.length) : adresse;
  return sans.split(/[?#]/)[0];
}

export async function creerPlateforme(pont: Pont): Promise<Plateforme> {
  const version = await pont.appeler<string>('version').catch(() => '');
  let drainEnCours: Promise<void> | null = null;

  const plateforme: Plateforme = {
    version,
    bureau: true,
    photos(source) {
      return pont.appeler<string[]>('dialogue_fichiers', { filtre: 'photos', plusieurs: source !== 'camera' });
    },
    choisirFichiers(filtre, plusieurs) {
      return pont.appeler<string[]>('dialogue_fichiers', { filtre, plusieurs });
    },
    decrireFichiers(chemins) {
      return pont.appeler<FichierDecrit[]>('decrire_fichiers', { chemins });
    },
    async cheminEnregistrement(nom) {
      const chemin = await pont.appeler<string | null>('dialogue_enregistrer', { nom });
      return chemin || null;
    },
    async imprimer() {
      await pont.appeler('imprimer');
    },
    async imprimerPdf(chemin, html, langue) {
      await pont.appeler('imprimer_pdf', { chemin, html, langue });
    },
    async partager(fichier) {
      const chemin = await pont.appeler<string | null>('dialogue_enregistrer', { nom: fichier.nom });
      if (!chemin) return false;
      const contenu = 'hash' in fichier ? { hash: fichier.hash } : { base64: fichier.base64 };
      await pont.appeler('ecrire_fichier', { chemin, ...contenu });
      return true;
    },
    async ouvrirPdf(adresse, nom) {
      await pont.appeler('ouvrir_pdf', { nom: nom || 'document.pdf', hash: hashDeAdresse(adresse) });
    },
    async ouvrirUrl(url) {
      await pont.appeler('ouvrir_url', { url });
    },
    surFichierRecu(rappel) {
      // One drain at a time: the event and the start-up drain may overlap, and
      // each file must reach the callback once, in queue order.
      const drainer = () => {
        const suite = (drainEnCours ?? Promise.resolve()).then(async () => {
          for (;;) {
            const fichier = await pont.appeler<FichierRecu | null>('prochain_fichier_recu');
            if (!fichier) return;
            rappel(fichier);
          }
        });
        drainEnCours = suite.catch((e) => console.error(e));
      };
      const arreter = pont.ecouter('fichiers-recus', drainer);
      drainer();
      return arreter;
    },
    surFermeture(avant) {
      return pont.ecouter('fermeture', () => {
        void Promise.resolve()
          .then(avant)
          .catch((e) => console.error('closing:', e))
          .finally(() => pont.appeler('fermeture_prete').catch(() => undefined));
      });
    },
    async miseAJour() {
      const offre = await pont.appeler<{ version?: unknown } | null>('maj_verifier');
      if (!offre || typeof offre.version !== 'string') return null;
      const version = offre.version;
      return {
        version,
        integree: true,
        async lancer(progression) {
          const arreter = progression
            ? pont.ecouter('maj-progression', (d) => {
                const { recu, total } = (d ?? {}) as { recu?: unknown; total?: unknown };
                if (typeof recu === 'number' && typeof total === 'number') progression(recu, total);
              })
            : undefined;
          try {
            await pont.appeler('maj_installer', { version });
          } finally {
            arreter?.();
          }
        },
      };
    },
    async langueInterface(choix) {
      return String(await pont.appeler<string>('langue_interface', { choix }));
    },
    sauvegardeAuto: {
      async choisirDossier() {
        const chemin = await pont.appeler<string | null>('dialogue_dossier');
        return chemin ? { id: chemin, nom: chemin } : null;
      },
    },
    serveurSynchro: {
      async adresses() {
        const liste = await pont.appeler<string[]>('adresses_locales');
        return Array.isArray(liste) ? liste : [];
      },
      async ecouter(id) {
        await pont.appeler('synchro_ecouter', { id });
      },
    },
  };
  return plateforme;
}
