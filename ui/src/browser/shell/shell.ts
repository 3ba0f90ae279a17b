// The shell: start-up, the stack of screens, chained renders and the back action.

import { Chaine } from '../../common/chaine';
import { changerLangue, initialiser, langue as langueCourante, resoudreLangue, type Catalogues } from '../../common/i18n';
import { Pile, type Entree } from '../../common/navigation';
import { appliquerChangements, lireEtatListe, type EtatListe } from '../../common/etat-liste';
import type { Depot } from '../../common/depot';
import type { FichierRecu, Plateforme } from '../../common/plateforme';
import type { Ecran } from '../ecran';
import { appelerRetour } from '../retour';
import { fermerDerniereFeuille } from '../feuilles';
import { actionDeTouche, estChamp, type AvecTouches } from '../clavier/raccourcis';
import { choisirFichiers } from '../fichiers';
import { oublierFrappe, retenirFrappe } from '../frappe-anticipee';
import { construireListe } from '../liste/ecran-liste';
import { construireNote } from '../note/ecran-note';
import { construireReglages } from '../reglages/ecran-reglages';
import { planifierMiseAJour } from './mise-a-jour';
import { fileDesRecus } from './recus';
import type { Services } from './services';

export const CONDITION_BUREAU = '(min-width: 900px)';

export interface Shell {
  rendre(): Promise<void>;
  naviguer(entree: Entree, remplacer?: boolean): Promise<void>;
  retour(): Promise<void>;
  pile: Pile;
  etat: EtatListe;
}

export async function demarrer(
  racine: HTMLElement,
  depot: Depot,
  plateforme: Plateforme,
  catalogues: Catalogues,
  services: Services,
): Promise<Shell> {
  // 1. The host opened the repository before the page loaded; read what it knows.
  const appareil = await depot.appareil();

  // 2. Language.
  let choixLangue = await depot.lireMeta<string>('langue', 'auto');
  document.documentElement.lang = await initialiser(await langueDe(plateforme, choixLangue), [], catalogues);

  // 3. The core put the tutorial note into a brand-new store when it opened it.

  // 4. List state and stack.
  const etat = await lireEtatListe(depot);
  const pile = new Pile();
  const chaine = new Chaine();
  let courant: (Ecran & AvecTouches) | null = null;
  let courantEstListe = false;
  const bureau = () => plateforme.bureau && window.matchMedia(CONDITION_BUREAU).matches;
  // The list stays built under the screens opened from it, with its scroll
  // position, so that Back shows it at once; it is built anew when the layout
  // or the language changed meanwhile.
  let listeGardee: { ecran: Ecran & AvecTouches; defilement: number; bureau: boolean; langue: string } | null = null;
  let defilementListe = 0;
  let enHaut = false;

  // A request made while another render waits to start joins it: that render
  // has not read anything yet, so it shows the latest state for both callers.
  let enAttente: Promise<void> | null = null;
  const rendre = (): Promise<void> => {
    if (enAttente) return enAttente;
    const rendu = chaine.ajouter(async () => {
      enAttente = null;
      const entree = pile.sommet();
      if (courant?.quitter) await courant.quitter();
      let reprise: { ecran: Ecran & AvecTouches; defilement: number } | null = null;
      if (entree.ecran === 'liste' && listeGardee) {
        if (listeGardee.bureau === bureau() && listeGardee.langue === langueCourante()) reprise = listeGardee;
        else listeGardee.ecran.liberer?.();
        listeGardee = null;
      }
      const ecran = reprise ? reprise.ecran : await construire(entree);
      if (courant && courantEstListe && entree.ecran !== 'liste' && courant.reprendre) {
        listeGardee = { ecran: courant, defilement: defilementListe, bureau: bureau(), langue: langueCourante() };
      } else {
        courant?.liberer?.();
      }
      courant = ecran;
      courantEstListe = entree.ecran === 'liste';
      racine.replaceChildren(ecran.element);
      if (enHaut && !reprise) window.scrollTo(0, 0);
      enHaut = false;
      if (reprise) {
        window.scrollTo(0, reprise.defilement);
        ecran.reprendre?.();
      } else {
        ecran.affiche?.();
      }
    });
    enAttente = rendu;
    return rendu;
  };

  // Closing the window leaves the screen as Back would: typing stored, an
  // untouched new note discarded. After any render already under way.
  plateforme.surFermeture(() =>
    chaine.ajouter(async () => {
      if (courant?.quitter) await courant.quitter();
    }),
  );

  const naviguer = (entree: Entree, remplacer = false): Promise<void> => {
    // A second push of the screen already on top (a double click, a double "+") is dropped.
    if (!remplacer && memeEntree(pile.sommet(), entree)) return enAttente ?? Promise.resolve();
    if (pile.sommet().ecran === 'liste') defilementListe = window.scrollY;
    pile.pousser(entree, remplacer);
    // The screen left stays where it is until the new one replaces it.
    enHaut = true;
    return rendre();
  };

  const retour = async (): Promise<void> => {
    if (fermerDerniereFeuille()) return;
    if (appelerRetour()) return;
    if (pile.retirer()) await rendre();
  };

  const importer = async (): Promise<void> => {
    const [chemin] = await choisirFichiers(plateforme, '', { plusieurs: false });
    if (!chemin) return;
    const id = await services.importerFichier({ chemin }, { demander: false });
    if (id) await naviguer({ ecran: 'note', id });
  };

  const construire = async (entree: Entree): Promise<Ecran & AvecTouches> => {
    if (entree.ecran === 'note') {
      return construireNote({ depot, plateforme, id: entree.id, retour, services });
    }
    if (entree.ecran === 'reglages') {
      const [adresses, code] = await Promise.all([
        plateforme.serveurSynchro.adresses().catch(() => [] as string[]),
        depot.codeSynchro(),
      ]);
      return construireReglages({
        depot,
        plateforme,
        choixLangue,
        appairage: { cote: 'pc', adresses, code },
        retour,
        note: (id) => naviguer({ ecran: 'note', id }, true),
        langue: async (choix) => {
          choixLangue = choix;
          await depot.ecrireMeta('langue', choix);
          document.documentElement.lang = await changerLangue(await langueDe(plateforme, choix), []);
          await rendre();
        },
        importer,
        carteSauvegarde: services.carteSauvegarde,
      });
    }
    return construireListe({
      depot,
      plateforme,
      etat,
      bureau: bureau(),
      note: (id) => naviguer({ ecran: 'note', id }),
      reglages: () => naviguer({ ecran: 'reglages' }),
      importer,
      exportsNote: services.exportsNote,
      changerEtat: async (changements, rendu = true) => {
        await appliquerChangements(etat, changements, depot);
        if (rendu) await rendre();
      },
    });
  };

  // 5. Repository changes refresh the list in place (its scroll position kept);
  // other screens refresh themselves. A render waiting to start reads afresh anyway.
  depot.surChangement(() => {
    if (pile.sommet().ecran !== 'liste' || enAttente) return;
    void chaine
      .ajouter(() => {
        if (pile.sommet().ecran !== 'liste') return;
        if (courantEstListe && courant?.rafraichir) courant.rafraichir();
        else void rendre().catch((e) => console.error(e));
      })
      .catch((e) => console.error(e));
  });

  // 6. The list switches layout at 900 px.
  window.matchMedia(CONDITION_BUREAU).addEventListener('change', () => {
    if (pile.sommet().ecran === 'liste') void rendre().catch((e) => console.error(e));
  });

  // Ctrl+N on a note: a new note in its place, so that Back still leads to the list. One at a time.
  let enCreation = false;
  const nouvelleDepuisNote = async (): Promise<void> => {
    if (enCreation) return;
    enCreation = true;
    retenirFrappe();
    try {
      const note = await depot.creer(null);
      await naviguer({ ecran: 'note', id: note.id }, true);
    } catch (e) {
      oublierFrappe();
      throw e;
    } finally {
      enCreation = false;
    }
  };

  // Keyboard and mouse back.
  document.addEventListener('keydown', (e) => {
    // A page holds one shell; one whose root has left the page (tests) answers nothing.
    if (e.defaultPrevented || !racine.isConnected) return;
    if (e.key === 'Escape' && !e.ctrlKey && !e.altKey && !e.metaKey && !e.shiftKey) {
      // Escape first leaves the field being typed into (without its own
      // Escape action, such as clearing the search); the next one goes back.
      const focus = document.activeElement;
      if (estChamp(focus) && !document.querySelector('.sheet-backdrop')) {
        e.preventDefault();
        focus.blur();
      } else {
        void retour();
      }
      return;
    }
    if (e.altKey && e.key === 'ArrowLeft') {
      void retour();
      return;
    }
    const action = actionDeTouche(e);
    if (!action) return;
    const sommet = pile.sommet().ecran;
    const feuille = !!document.querySelector('.sheet-backdrop');
    switch (action) {
      case 'retour':
        // Ctrl+W would close the window in a browser; here it is Back.
        e.preventDefault();
        void retour();
        return;
      case 'reglages':
        e.preventDefault();
        if (!feuille && sommet !== 'reglages') void naviguer({ ecran: 'reglages' }).catch((x) => console.error(x));
        return;
      case 'nouvelle':
        e.preventDefault();
        if (feuille) return;
        if (sommet === 'liste') courant?.touche?.(action);
        else if (sommet === 'note') void nouvelleDepuisNote().catch((x) => console.error(x));
        return;
      case 'chercher':
        e.preventDefault();
        if (!feuille && sommet === 'liste') courant?.touche?.(action);
        return;
      default:
        // Delete and F2 act on the focused row or folder; inside a field they edit text.
        if (!feuille && sommet === 'liste' && !estChamp(document.activeElement) && courant?.touche?.(action)) e.preventDefault();
    }
  });
  window.addEventListener('mouseup', (e) => {
    if (e.button === 3) void retour();
  });

  // 7. Pairing code (the core creates it on first use).
  await depot.codeSynchro().catch((e) => console.error(e));

  // 8. LAN listener; a failure is logged and start-up goes on.
  await plateforme.serveurSynchro.ecouter(appareil).catch((e) => console.error('LAN listener:', e));

  // 9. Update offer.
  planifierMiseAJour(racine, plateforme);

  // 10. First screen.
  await rendre().catch((e) => console.error(e));
  document.documentElement.dataset.pret = '1';
  performance.mark('fieldleaf-premiere-liste');
  requestAnimationFrame(() => setTimeout(() => performance.mark('fieldleaf-liste-peinte')));

  // 11. Background backup start-up.
  void services.sauvegardeDemarrage().catch((e) => console.error(e));

  // 12. Received files, one import after another.
  const recevoir = fileDesRecus(services.importerFichier, (id) => void naviguer({ ecran: 'note', id }));
  plateforme.surFichierRecu((fichier: FichierRecu) => {
    void recevoir(fichier).catch((e) => console.error(e));
  });

  return { rendre, naviguer, retour, pile, etat };
}

function memeEntree(a: Entree, b: Entree): boolean {
  return a.ecran === b.ecran && (a.ecran !== 'note' || b.ecran !== 'note' || a.id === b.id);
}

/** The language the host's rule gives for a choice; a host that cannot tell leaves a code as it is, else English. */
async function langueDe(plateforme: Plateforme, choix: string): Promise<string> {
  return plateforme.langueInterface(choix).catch(() => resoudreLangue(choix, []));
}

export { langueCourante };
