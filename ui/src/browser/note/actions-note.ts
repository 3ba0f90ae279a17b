// What the user does on the note screen: adding, the cards' and groups'
// buttons, the selection bar, moving, the status pill and deleting. Every change
// goes through the repository after the pending text saves ran, then the
// screen re-reads the note; a failure is logged and shown as a toast.

import { codeErreur, messageErreur } from '../../common/erreurs';
import { langue, t } from '../../common/i18n';
import { groupes, nombreParties, parties } from '../../common/cartes-note';
import { nomsDepart } from '../../common/noms-groupes';
import type { Bloc } from '../../common/types';
import { confirmer } from '../feuilles';
import { toast } from '../toast';
import { supprimerAvecAnnuler } from '../corbeille/suppression';
import { ajouterPdfs, ajouterPhotos, ajouterTexte } from './ajouts';
import type { ActionsAjout, ActionsSelection } from './barres';
import type { EtatNote } from './contexte';
import type { ActionsCartes } from './faces';
import { feuilleAjouterDans, feuilleGrouper, type ChoixGroupe } from './feuilles-note';
import type { ActionsGroupe } from './groupe';
import { ajouterMaquettes } from './maquettes';

export const idCss = (id: string): string => CSS.escape(id);

/** Failures of opening a PDF that are shown as their own text. */
const ERREURS_DITES = new Set(['pasUnPdf', 'application']);

/** Runs a user action; a failure is logged and shown, never thrown into an event handler. */
export function tache(f: () => Promise<unknown>): void {
  f().catch((e) => {
    console.error('note action:', e);
    toast(messageErreur(e));
  });
}

export class ActionsNote {
  /**
   * One addition at a time: a second push of "Texte" or of the add bar while
   * the first one is still being stored and rendered is dropped.
   */
  private ajoutEnCours = false;

  constructor(private readonly n: EtatNote) {}

  /** The add bar's buttons, and the group sheet's: at the end of the note, or into `groupe`. */
  ajouts(groupe: string | null): ActionsAjout {
    const n = this.n;
    return {
      camera: () => this.ajout(() => ajouterPhotos(n, 'camera', groupe)),
      galerie: () => this.ajout(() => ajouterPhotos(n, 'galerie', groupe)),
      pdf: () => this.ajout(() => ajouterPdfs(n, groupe)),
      maquette: () => this.ajout(() => ajouterMaquettes(n, groupe)),
      texte: () => this.ajout(() => ajouterTexte(n, groupe)),
    };
  }

  private ajout(f: () => Promise<unknown>): void {
    if (this.ajoutEnCours) return;
    this.ajoutEnCours = true;
    tache(() => f().finally(() => (this.ajoutEnCours = false)));
  }

  /** Flush, change through the repository, reload. */
  async structurel(f: () => Promise<unknown>): Promise<void> {
    await this.n.vider();
    try {
      await f();
    } finally {
      await this.n.recharger();
    }
  }

  /** Drag and drop: a card to a new place, a part within its card. */
  placer(id: string, index: number): Promise<void> {
    return this.structurel(() => this.n.depot.placer(this.n.noteId, id, index));
  }

  deplacerPartie(carteId: string, de: number, vers: number): Promise<void> {
    const n = this.n;
    return this.structurel(async () => {
      const carte = this.carte(carteId);
      if (carte) n.visionneuse.oublier(parties(carte).map((p) => p.id));
      await n.depot.deplacerPartie(n.noteId, carteId, de, vers);
    });
  }

  /** The buttons of the cards and the group headers. */
  groupe(): ActionsGroupe {
    const n = this.n;
    const cartes: ActionsCartes = {
      cocher: (id, oui) => {
        if (oui) n.selection.add(id);
        else n.selection.delete(id);
        n.blocks.querySelector(`[data-id="${idCss(id)}"]`)?.classList.toggle('selected', oui);
        n.majBarres();
      },
      supprimer: (carte) => tache(() => this.supprimerCarte(carte)),
      ouvrirPhoto: (partId) => n.visionneuse.ouvrir(partId),
      ouvrirPdf: (partie, adresse) => {
        const nom = typeof partie.nom === 'string' ? partie.nom : '';
        // Bytes that are not a PDF, and a PC with no program to show one,
        // are said so (the file was there, so "not found" would mislead); any
        // other failure is the usual "not found".
        n.plateforme
          .ouvrirPdf(adresse, nom)
          .catch((e) =>
            toast(ERREURS_DITES.has(codeErreur(e)) ? messageErreur(e) : t('menuNote.pdfIntrouvable')),
          );
      },
      ouvrirMaquette: (partId) => tache(() => this.ouvrirMaquette(partId)),
    };
    return {
      ...cartes,
      plier: (id) => {
        if (n.plis.has(id)) n.plis.delete(id);
        else n.plis.add(id);
        void n.retenirPlis();
        void n.recharger();
      },
      degrouper: (id) =>
        tache(() =>
          this.structurel(async () => {
            await n.depot.supprimerBloc(n.noteId, id);
            if (n.plis.delete(id)) await n.retenirPlis();
          }),
        ),
      ajouterDans: (groupe) => feuilleAjouterDans(groupe, this.ajouts(groupe.id)),
      titreGroupe: (id, texte) => n.enregistrer(id, () => n.depot.texte(n.noteId, id, texte)),
    };
  }

  /** The selection bar's buttons. */
  selection(): ActionsSelection {
    const n = this.n;
    return {
      grouper: () => tache(() => this.grouper()),
      fusionner: () => tache(() => this.fusionner()),
      defusionner: () => tache(() => this.defusionner()),
      sortir: () => tache(() => this.selectionStructurelle((ids) => n.depot.sortirDuGroupe(n.noteId, ids))),
      toutDecocher: () => {
        n.selection.clear();
        void n.recharger();
      },
    };
  }

  /**
   * The status pill: the new status shows at once; when the core refuses it,
   * the stored status comes back and the failure is shown.
   */
  basculerStatut(): void {
    const n = this.n;
    const avant = n.vue.note.statut;
    const valeur = avant === 'traite' ? 'a_traiter' : 'traite';
    const montrer = (statut: typeof valeur) => {
      n.vue = { ...n.vue, note: { ...n.vue.note, statut } };
      n.haut.statut(statut);
    };
    montrer(valeur);
    n.depot.statut(n.noteId, valeur).catch(async (e) => {
      console.error('note status:', e);
      toast(messageErreur(e));
      const stockee = await n.depot.lire(n.noteId).catch(() => null);
      // A later push of the pill decides what is shown.
      if (n.vue.note.statut === valeur) montrer(stockee?.statut ?? avant);
    });
  }

  async supprimerNote(): Promise<void> {
    const n = this.n;
    if (!(await confirmer(t('note.supprimerNote'), t('note.supprimer')))) return;
    await n.vider();
    // The title as stored once the typing is in, for the toast.
    const vue = await n.depot.vueNote(n.noteId, langue());
    await supprimerAvecAnnuler(n.depot, n.noteId, vue?.titre ?? n.vue.titre);
    await n.noteSupprimee();
  }

  private carte(id: string): Bloc | null {
    for (const item of this.n.vue.items) {
      if ('carte' in item) {
        if (item.carte.id === id) return item.carte;
      } else {
        const m = item.membres.find((c) => c.id === id);
        if (m) return m;
      }
    }
    return null;
  }

  private async ouvrirMaquette(partId: string): Promise<void> {
    const n = this.n;
    await n.vider();
    const partie = n.vue.items
      .flatMap((i) => ('carte' in i ? [i.carte] : i.membres))
      .flatMap((c) => parties(c))
      .find((p) => p.id === partId);
    if (partie) await n.services.ouvrirMaquette(n.media, partie.bloc);
  }

  private async supprimerCarte(carte: Bloc): Promise<void> {
    const nombre = nombreParties(carte);
    const message = nombre > 1 ? t('note.supprimerCarte', { count: nombre }) : t('note.supprimerBloc');
    if (!(await confirmer(message, t('note.supprimer')))) return;
    await this.structurel(() => this.n.depot.supprimerBloc(this.n.noteId, carte.id));
  }

  private async selectionStructurelle(f: (ids: string[]) => Promise<unknown>): Promise<unknown> {
    const ids = Array.from(this.n.selection);
    let resultat: unknown;
    await this.structurel(async () => {
      resultat = await f(ids);
      this.n.selection.clear();
    });
    return resultat;
  }

  private async grouper(): Promise<void> {
    const n = this.n;
    const stockes = await n.depot.nomsGroupes().catch(() => null);
    const suggestions = nomsDepart(stockes, t('note.suggestionsGroupes')).filter((s) => s.trim() !== '');
    feuilleGrouper(n.selection.size, suggestions, groupes(n.vue), (choix: ChoixGroupe) =>
      tache(async () => {
        const ids = Array.from(n.selection);
        await n.vider();
        const groupe = await n.depot.grouper(n.noteId, ids, choix);
        n.selection.clear();
        await n.deplier(groupe);
        await n.recharger();
      }),
    );
  }

  private async fusionner(): Promise<void> {
    const n = this.n;
    if (!(await confirmer(t('note.confirmerFusion', { count: n.selection.size }), t('note.fusionner')))) return;
    const id = (await this.selectionStructurelle((ids) => n.depot.fusionner(n.noteId, ids))) as string | null;
    if (id) n.blocks.querySelector(`[data-id="${idCss(id)}"]`)?.scrollIntoView({ block: 'center', behavior: 'smooth' });
  }

  private async defusionner(): Promise<void> {
    if (!(await confirmer(t('note.confirmerDefusion'), t('note.defusionner')))) return;
    await this.selectionStructurelle((ids) => this.n.depot.defusionner(this.n.noteId, ids));
  }
}
