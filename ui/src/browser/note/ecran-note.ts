// The note screen: one note as an editable page. It holds no note rule: every
// change goes through the repository, after which the screen re-reads the
// core's group view and renders it again. Typed text waits 400 ms per key and
// is flushed before every structural change, when the window is hidden and
// when the screen is left.

import { h } from '../dom';
import { messageErreur } from '../../common/erreurs';
import { dateLongue, langue, t } from '../../common/i18n';
import { boutonsSelection, groupes, idsCartes, nombreParties, parties } from '../../common/cartes-note';
import { nomsDepart } from '../../common/noms-groupes';
import { photosDeNote } from '../../common/photos-note';
import { Sauvegardes } from '../../common/sauvegardes';
import type { Depot } from '../../common/depot';
import type { Plateforme } from '../../common/plateforme';
import type { Bloc, LigneListe, VueNote } from '../../common/types';
import type { Ecran } from '../ecran';
import { attacher } from '../editeur/editeur';
import { nommerCartes } from '../clavier/noms-cartes';
import { confirmer } from '../feuilles';
import { crochets } from '../shell/crochets';
import { toast } from '../toast';
import { garderChamps } from './champs-vivants';
import { cartesChangees, empreintes, regroupeur } from './suivi';
import { ajouterMaquettes, ajouterPdfs, ajouterPhotos, ajouterTexte } from './ajouts';
import { ouvrirMaquetteNote } from '../maquette/ouverture-note';
import { construireBarreAjout, remplirBarreSelection } from './barres';
import type { NoteOuverte } from './contexte';
import { crochetsNote, visionneuseDe, type ContexteMedia, type Visionneuse } from './crochets-note';
import { activerDeplacements } from './deplacements';
import { construireCarte, type ActionsCartes, type Affichage, type ResumeFils } from './faces';
import { feuilleAjouterDans, feuilleGrouper, menuNote, type ChoixGroupe } from './feuilles-note';
import { construireGroupe, type ActionsGroupe } from './groupe';
import { construireHaut, type Haut } from './haut';
import { livrerFrappe, oublierFrappe } from '../frappe-anticipee';

export interface ContexteNote {
  depot: Depot;
  plateforme: Plateforme;
  id: string;
  /** The shell's back action. */
  retour: () => Promise<void>;
}

/** Wire summaries by model part id, when the core's view gives them. */
type VueAvecFils = VueNote & { fils?: Record<string, ResumeFils> };

const idCss = (id: string): string => CSS.escape(id);

/** Long enough to be read and acted on; a later failure shows it again. */
const DUREE_ECHEC_MS = 30000;
/** Cards whose pictures are decoded before a note first shows (about two screens). */
const CARTES_DECODEES_A_L_OUVERTURE = 8;
/** Changes from elsewhere come in bursts (a phone sends several records): one read for them. */
const CALME_SUIVI_MS = 80;

class EcranNote implements NoteOuverte {
  readonly depot: Depot;
  readonly plateforme: Plateforme;
  readonly noteId: string;
  readonly visionneuse: Visionneuse;
  readonly media: ContexteMedia;

  readonly element: HTMLElement;
  private readonly haut: Haut;
  private readonly page: HTMLElement;
  private readonly date: HTMLElement;
  private readonly blocks: HTMLElement;
  private readonly barreAjout: HTMLElement;
  private readonly barreSelection: HTMLElement;

  private vue: VueAvecFils;
  private readonly selection = new Set<string>();
  private readonly plis: Set<string>;
  private readonly sauvegardes: Sauvegardes;
  private generation = 0;
  private dernier: Promise<void> = Promise.resolve();
  private rendus = 0;
  // Display addresses never change under a hash; absent bytes are asked again.
  private readonly adresses = new Map<string, string>();
  private supprimee = false;
  private parti = false;
  private readonly arrets: Array<() => void> = [];
  // What the page shows, by save key; and the keys our own saves stored since the last read.
  private vu = new Map<string, string>();
  private readonly ecrits = new Set<string>();
  private premier = true;

  constructor(private readonly ctx: ContexteNote, vue: VueNote) {
    this.depot = ctx.depot;
    this.plateforme = ctx.plateforme;
    this.noteId = ctx.id;
    this.vue = vue;
    this.plis = new Set(vue.plis ?? []);
    this.sauvegardes = new Sauvegardes(
      () => void this.relireDate(),
      undefined,
      undefined,
      () => this.signalerEchec(),
    );
    this.media = {
      depot: this.depot,
      plateforme: this.plateforme,
      noteId: this.noteId,
      vider: () => this.vider(),
      recharger: () => this.recharger(),
    };
    this.visionneuse = visionneuseDe(this.media);

    this.haut = construireHaut(vue.note.titre ?? '', {
      retour: () => void ctx.retour(),
      basculerStatut: () => this.basculerStatut(),
      supprimerNote: () => void this.supprimerNote(),
      titre: (texte) => this.enregistrer('titre', () => this.depot.titre(this.noteId, texte)),
      affichage: (elargi) => this.page.classList.toggle('elargi', elargi),
      menu: () => this.menu(),
    });
    this.date = h('div', { class: 'date-ligne' });
    this.blocks = h('div', { class: 'blocks', 'data-rendus': '0' });
    this.page = h('div', { class: 'page' }, this.date, this.blocks);
    this.barreAjout = construireBarreAjout({
      camera: () => this.ajout(() => ajouterPhotos(this, 'camera', null)),
      galerie: () => this.ajout(() => ajouterPhotos(this, 'galerie', null)),
      pdf: () => this.ajout(() => ajouterPdfs(this, null)),
      maquette: () => this.ajout(() => ajouterMaquettes(this, null)),
      texte: () => this.ajout(() => ajouterTexte(this, null)),
    });
    this.barreSelection = h('div', { class: 'add-bar select-bar barre-bas', hidden: true });
    this.element = h('div', { class: 'ecran ecran-note' }, this.haut.element, this.page, this.barreAjout, this.barreSelection);
    this.rafraichirDate();

    // The editor reports the raw content; the core sanitises and stores it.
    this.arrets.push(
      attacher(this.element, (carteId, contenu) =>
        this.enregistrer(carteId, () => this.depot.texteEditeur(this.noteId, carteId, contenu)),
      ),
    );
    this.arrets.push(
      activerDeplacements({
        page: this.page,
        blocks: this.blocks,
        bande: () => this.bande(),
        placer: (id, index) => this.structurel(() => this.depot.placer(this.noteId, id, index)),
        deplacerPartie: (carteId, de, vers) =>
          this.structurel(async () => {
            const carte = this.carte(carteId);
            if (carte) this.visionneuse.oublier(parties(carte).map((p) => p.id));
            await this.depot.deplacerPartie(this.noteId, carteId, de, vers);
          }),
      }),
    );
    const visibilite = (): void => {
      if (document.visibilityState === 'hidden') void this.vider();
    };
    document.addEventListener('visibilitychange', visibilite);
    this.arrets.push(() => document.removeEventListener('visibilitychange', visibilite));

    const suivi = regroupeur(() => this.suivre(), CALME_SUIVI_MS);
    this.arrets.push(this.depot.surChangement(() => suivi.signaler()), () => suivi.arreter());
  }

  // ---- saving and rendering ----

  async vider(): Promise<void> {
    await this.sauvegardes.vider();
  }

  /** Keys typed once the screen is being left are stored at once: no timer outlives it. */
  private enregistrer(cle: string, action: () => Promise<unknown>): void {
    this.sauvegardes.enregistrer(cle, async () => {
      await action();
      this.ecrits.add(cle);
    });
    if (this.parti) void this.sauvegardes.vider();
  }

  /** The text stays in its field (renders keep it) until a retry or the next flush stores it. */
  private signalerEchec(): void {
    if (this.supprimee) return;
    toast(t('note.sauvegardeEchouee'), { texte: t('note.reessayer'), faire: () => void this.reessayer() }, DUREE_ECHEC_MS);
  }

  private async reessayer(): Promise<void> {
    if (await this.sauvegardes.vider()) await this.relireDate();
  }

  private rafraichirDate(): void {
    this.date.textContent = dateLongue(this.vue.note.modifie_le);
  }

  /** After a save of its own timer: the note's date moved. */
  private async relireDate(): Promise<void> {
    const note = await this.depot.lire(this.noteId).catch(() => null);
    if (!note || this.parti) return;
    this.vue = { ...this.vue, note };
    this.rafraichirDate();
  }

  recharger(): Promise<void> {
    const generation = ++this.generation;
    const travail = (async () => {
      await this.vider();
      const vue = await this.depot.vueNote(this.noteId, langue());
      if (generation !== this.generation || this.parti) return;
      if (!vue) {
        // Deleted or purged by another path: back to the list.
        void this.ctx.retour();
        return;
      }
      this.vue = vue;
      this.rafraichirDate();
      await this.rendre(generation);
    })().catch((e) => console.error('note render:', e));
    this.dernier = travail;
    return this.attendreDernier(travail);
  }

  /**
   * After a stored change: re-read the note and render it if something changed
   * that our own saves did not put there. Fields being typed in are kept by the render.
   */
  private async suivre(): Promise<void> {
    if (this.parti || this.supprimee) return;
    await this.attendreDernier(this.dernier);
    const generation = this.generation;
    const ecrits = new Set(this.ecrits);
    this.ecrits.clear();
    const vue = await this.depot.vueNote(this.noteId, langue());
    if (this.parti || this.supprimee) return;
    if (generation !== this.generation) {
      // A render of our own read the note afresh meanwhile.
      for (const cle of ecrits) this.ecrits.add(cle);
      return;
    }
    if (!vue) {
      this.supprimee = true;
      await this.ctx.retour();
      toast(t('note.supprimeeAilleurs'));
      return;
    }
    const neuve = empreintes(vue);
    const autres = Array.from(cartesChangees(this.vu, neuve)).filter((cle) => !ecrits.has(cle));
    this.vue = vue;
    this.rafraichirDate();
    if (autres.length === 0) {
      this.vu = neuve;
      return;
    }
    const travail = this.rendre(++this.generation).catch((e) => console.error('note render:', e));
    this.dernier = travail;
    await this.attendreDernier(travail);
  }

  /** A caller is released only when the latest render has finished. */
  private async attendreDernier(p: Promise<void>): Promise<void> {
    await p;
    while (this.dernier !== p) {
      p = this.dernier;
      await p;
    }
  }

  private affichage(fichiers: Map<string, number>): Affichage {
    const fils = this.vue.fils ?? {};
    return {
      formes: this.vue.formes,
      adresse: (hash) => this.adresses.get(hash) ?? null,
      taille: (hash) => fichiers.get(hash),
      cle: (p) => this.visionneuse.cle(p),
      fils: (id) => fils[id] ?? null,
      selection: this.selection,
      peutOuvrirPdf: typeof this.plateforme.ouvrirPdf === 'function',
      langue: langue(),
    };
  }

  /** Hashes whose address the faces about to be built need. */
  private hashesVisibles(): string[] {
    const hashes = new Set<string>();
    const carte = (c: Bloc): void => {
      for (const p of parties(c)) {
        const cle = p.genre === 'photo' ? this.visionneuse.cle(p.bloc) : String(p.bloc.cle ?? '');
        if (cle && p.genre !== 'maquette') hashes.add(cle);
      }
    };
    for (const item of this.vue.items) {
      if ('carte' in item) carte(item.carte);
      else if (!this.plis.has(item.groupe.id)) item.membres.forEach(carte);
    }
    return Array.from(hashes);
  }

  /** Sizes the faces show (PDFs), asked for this note's files only. */
  private async lireTailles(): Promise<Map<string, number>> {
    const hashes = new Set<string>();
    for (const item of this.vue.items) {
      for (const c of 'carte' in item ? [item.carte] : item.membres) {
        for (const p of parties(c)) if (p.genre === 'pdf' && p.bloc.cle) hashes.add(String(p.bloc.cle));
      }
    }
    const tailles = new Map<string, number>();
    if (!hashes.size) return tailles;
    const descripteurs = await this.depot.descripteursFichiers(Array.from(hashes)).catch(() => []);
    for (const d of descripteurs as Array<{ hash?: unknown; taille?: unknown }>) {
      if (typeof d?.hash === 'string' && typeof d.taille === 'number') tailles.set(d.hash, d.taille);
    }
    return tailles;
  }

  private async resoudreAdresses(): Promise<void> {
    const manquants = this.hashesVisibles().filter((hash) => !this.adresses.has(hash));
    await Promise.all(
      manquants.map(async (hash) => {
        const url = await this.depot.urlFichier(hash).catch(() => null);
        if (url) this.adresses.set(hash, url);
      }),
    );
  }

  private async rendre(generation: number): Promise<void> {
    this.vu = empreintes(this.vue);
    this.haut.statut(this.vue.note.statut);
    const ids = new Set(idsCartes(this.vue));
    for (const id of Array.from(this.selection)) if (!ids.has(id)) this.selection.delete(id);

    const [tailles] = await Promise.all([this.lireTailles(), this.resoudreAdresses()]);
    if (generation !== this.generation) return;

    const a = this.affichage(tailles);
    const actions = this.actionsGroupe();
    const elements = this.vue.items.map((item) =>
      'carte' in item
        ? construireCarte(item.carte, a, actions)
        : construireGroupe(item.groupe, item.membres, this.plis.has(item.groupe.id), a, actions),
    );
    // Pictures decoded first, so that the page does not jump while they load.
    // PDF previews have a box of their own and may take a first render.
    // When the note opens, only the first cards' pictures are waited for: the
    // rest load as they come near the screen, below what is shown, so that a
    // note of a hundred photos opens at once.
    const images = (el: HTMLElement) => Array.from(el.querySelectorAll<HTMLImageElement>('img:not(.pdf-apercu)'));
    const attendues = this.premier ? elements.slice(0, CARTES_DECODEES_A_L_OUVERTURE).flatMap(images) : elements.flatMap(images);
    if (this.premier) for (const img of elements.slice(CARTES_DECODEES_A_L_OUVERTURE).flatMap(images)) img.loading = 'lazy';
    this.premier = false;
    await Promise.all(attendues.map((img) => img.decode().catch(() => undefined)));
    if (generation !== this.generation || this.parti) return;

    const y = window.scrollY;
    const titre = this.vue.note.titre ?? '';
    const champTitre = this.haut.titre;
    if (champTitre.value !== titre && document.activeElement !== champTitre && !this.sauvegardes.nonStocke('titre')) {
      champTitre.value = titre;
    }
    // A field being typed in, or whose text is not stored yet, stays as it is.
    const remettre = garderChamps(this.blocks, elements, (cle) => this.sauvegardes.nonStocke(cle));
    if (elements.length) this.blocks.replaceChildren(...elements);
    else this.blocks.replaceChildren(h('p', { class: 'hint page-vide' }, t('note.pageVide')));
    remettre();
    nommerCartes(this.blocks);
    if (window.scrollY !== y) window.scrollTo(0, y);
    this.blocks.dataset.rendus = String(++this.rendus);
    this.majBarres();
  }

  private majBarres(): void {
    const vide = this.selection.size === 0;
    this.barreAjout.hidden = !vide;
    this.barreSelection.hidden = vide;
    if (vide) {
      this.barreSelection.replaceChildren();
      return;
    }
    remplirBarreSelection(this.barreSelection, this.selection.size, boutonsSelection(this.vue, this.selection), {
      grouper: () => this.tache(() => this.grouper()),
      fusionner: () => this.tache(() => this.fusionner()),
      defusionner: () => this.tache(() => this.defusionner()),
      sortir: () => this.tache(() => this.selectionStructurelle((ids) => this.depot.sortirDuGroupe(this.noteId, ids))),
      toutDecocher: () => {
        this.selection.clear();
        void this.recharger();
      },
    });
  }

  private bande(): { haut: number; bas: number } {
    const haut = this.haut.element.getBoundingClientRect().bottom;
    const barre = this.barreAjout.hidden ? this.barreSelection : this.barreAjout;
    const r = barre.getBoundingClientRect();
    return { haut, bas: r.height > 0 ? r.top : window.innerHeight };
  }

  async montrer(carteId: string, focus = true): Promise<void> {
    await this.recharger();
    const el = this.blocks.querySelector<HTMLElement>(`[data-id="${idCss(carteId)}"]`);
    if (!el) return;
    el.scrollIntoView({ block: 'center', behavior: 'smooth' });
    if (focus) el.querySelector<HTMLElement>('.rich')?.focus({ preventScroll: true });
  }

  async deplier(groupeId: string | null): Promise<void> {
    if (!groupeId || !this.plis.has(groupeId)) return;
    this.plis.delete(groupeId);
    await this.retenirPlis();
  }

  private retenirPlis(): Promise<unknown> {
    return this.depot.retenirPlis(this.noteId, Array.from(this.plis)).catch((e) => console.error(e));
  }

  // ---- actions ----

  /** Runs a user action; a failure is logged and shown, never thrown into an event handler. */
  private tache(f: () => Promise<unknown>): void {
    f().catch((e) => {
      console.error('note action:', e);
      toast(messageErreur(e));
    });
  }

  /**
   * One addition at a time: a second push of "Texte" or of the add bar while
   * the first one is still being stored and rendered is dropped.
   */
  private ajoutEnCours = false;
  private ajout(f: () => Promise<unknown>): void {
    if (this.ajoutEnCours) return;
    this.ajoutEnCours = true;
    this.tache(() => f().finally(() => (this.ajoutEnCours = false)));
  }

  /** Flush, change through the repository, reload. */
  private async structurel(f: () => Promise<unknown>): Promise<void> {
    await this.vider();
    try {
      await f();
    } finally {
      await this.recharger();
    }
  }

  private carte(id: string): Bloc | null {
    for (const item of this.vue.items) {
      if ('carte' in item) {
        if (item.carte.id === id) return item.carte;
      } else {
        const m = item.membres.find((c) => c.id === id);
        if (m) return m;
      }
    }
    return null;
  }

  private actionsGroupe(): ActionsGroupe {
    const cartes: ActionsCartes = {
      cocher: (id, oui) => {
        if (oui) this.selection.add(id);
        else this.selection.delete(id);
        this.blocks.querySelector(`[data-id="${idCss(id)}"]`)?.classList.toggle('selected', oui);
        this.majBarres();
      },
      supprimer: (carte) => this.tache(() => this.supprimerCarte(carte)),
      ouvrirPhoto: (partId) => this.visionneuse.ouvrir(partId),
      ouvrirPdf: (partie, adresse) => {
        const nom = typeof partie.nom === 'string' ? partie.nom : '';
        this.plateforme.ouvrirPdf(adresse, nom).catch(() => toast(t('menuNote.pdfIntrouvable')));
      },
      ouvrirMaquette: (partId) => this.tache(() => this.ouvrirMaquette(partId)),
    };
    return {
      ...cartes,
      plier: (id) => {
        if (this.plis.has(id)) this.plis.delete(id);
        else this.plis.add(id);
        void this.retenirPlis();
        void this.recharger();
      },
      degrouper: (id) =>
        this.tache(() =>
          this.structurel(async () => {
            await this.depot.supprimerBloc(this.noteId, id);
            if (this.plis.delete(id)) await this.retenirPlis();
          }),
        ),
      ajouterDans: (groupe) =>
        feuilleAjouterDans(groupe, {
          camera: () => this.ajout(() => ajouterPhotos(this, 'camera', groupe.id)),
          galerie: () => this.ajout(() => ajouterPhotos(this, 'galerie', groupe.id)),
          pdf: () => this.ajout(() => ajouterPdfs(this, groupe.id)),
          maquette: () => this.ajout(() => ajouterMaquettes(this, groupe.id)),
          texte: () => this.ajout(() => ajouterTexte(this, groupe.id)),
        }),
      titreGroupe: (id, texte) => this.enregistrer(id, () => this.depot.texte(this.noteId, id, texte)),
    };
  }

  private async ouvrirMaquette(partId: string): Promise<void> {
    await this.vider();
    if (crochetsNote.ouvrirMaquette) return crochetsNote.ouvrirMaquette(this.media, partId);
    const partie = this.vue.items
      .flatMap((i) => ('carte' in i ? [i.carte] : i.membres))
      .flatMap((c) => parties(c))
      .find((p) => p.id === partId);
    if (partie) await ouvrirMaquetteNote(this.media, partie.bloc);
  }

  private async supprimerCarte(carte: Bloc): Promise<void> {
    const n = nombreParties(carte);
    const message = n > 1 ? t('note.supprimerCarte', { count: n }) : t('note.supprimerBloc');
    if (!(await confirmer(message, t('note.supprimer')))) return;
    await this.structurel(() => this.depot.supprimerBloc(this.noteId, carte.id));
  }

  private basculerStatut(): void {
    const valeur = this.vue.note.statut === 'traite' ? 'a_traiter' : 'traite';
    this.vue = { ...this.vue, note: { ...this.vue.note, statut: valeur } };
    this.haut.statut(valeur);
    this.depot.statut(this.noteId, valeur).catch((e) => console.error(e));
  }

  private async supprimerNote(): Promise<void> {
    if (!(await confirmer(t('note.supprimerNote'), t('note.supprimer')))) return;
    await this.vider();
    await this.depot.supprimer(this.noteId);
    this.supprimee = true;
    await this.ctx.retour();
  }

  private async selectionStructurelle(f: (ids: string[]) => Promise<unknown>): Promise<unknown> {
    const ids = Array.from(this.selection);
    let resultat: unknown;
    await this.structurel(async () => {
      resultat = await f(ids);
      this.selection.clear();
    });
    return resultat;
  }

  private async grouper(): Promise<void> {
    const stockes = await this.depot.nomsGroupes().catch(() => null);
    const suggestions = nomsDepart(stockes, t('note.suggestionsGroupes')).filter((s) => s.trim() !== '');
    feuilleGrouper(this.selection.size, suggestions, groupes(this.vue), (choix: ChoixGroupe) =>
      this.tache(async () => {
        const ids = Array.from(this.selection);
        await this.vider();
        const groupe = await this.depot.grouper(this.noteId, ids, choix);
        this.selection.clear();
        await this.deplier(groupe);
        await this.recharger();
      }),
    );
  }

  private async fusionner(): Promise<void> {
    const n = this.selection.size;
    if (!(await confirmer(t('note.confirmerFusion', { count: n }), t('note.fusionner')))) return;
    const id = (await this.selectionStructurelle((ids) => this.depot.fusionner(this.noteId, ids))) as string | null;
    if (id) this.blocks.querySelector(`[data-id="${idCss(id)}"]`)?.scrollIntoView({ block: 'center', behavior: 'smooth' });
  }

  private async defusionner(): Promise<void> {
    if (!(await confirmer(t('note.confirmerDefusion'), t('note.defusionner')))) return;
    await this.selectionStructurelle((ids) => this.depot.defusionner(this.noteId, ids));
  }

  private menu(): void {
    const fournir = crochets.exportsNote;
    const exports = fournir
      ? fournir({ ligne: this.ligne(), ...this.choixExport() }).map((a) => ({
          ...a,
          faire: () => this.tache(async () => {
            await this.vider();
            a.faire();
          }),
        }))
      : [];
    const plier = (tout: boolean) =>
      this.tache(async () => {
        await this.vider();
        const vue = await this.depot.vueNote(this.noteId, langue());
        if (!vue) return;
        this.vue = vue;
        for (const g of groupes(vue)) {
          if (tout) this.plis.add(g.id);
          else this.plis.delete(g.id);
        }
        await this.retenirPlis();
        await this.recharger();
      });
    menuNote({
      exports,
      aDesGroupes: groupes(this.vue).length > 0,
      toutOuvrir: () => plier(false),
      toutRefermer: () => plier(true),
    });
  }

  /** What the exports take: the selected cards (all when none is), and the photos shown undrawn. */
  private choixExport(): { cartes: string[] | null; photos: Record<string, 'origine'> | null } {
    const cartes = this.selection.size > 0 ? Array.from(this.selection) : null;
    const photos: Record<string, 'origine'> = {};
    for (const p of photosDeNote(this.vue.note.blocs)) {
      const montree = this.visionneuse.cle(p);
      if (montree && montree !== String(p.cle ?? '') && montree === p.origine) photos[String(p.id)] = 'origine';
    }
    return { cartes, photos: Object.keys(photos).length > 0 ? photos : null };
  }

  /** The note as a list row, for the export actions offered by the exchange work. */
  private ligne(): LigneListe {
    const n = this.vue.note;
    return {
      id: n.id,
      titre: this.vue.titre,
      statut: n.statut,
      dossier: n.dossier_id ?? null,
      cree_le: n.cree_le,
      modifie_le: n.modifie_le,
      vignette: null,
    };
  }

  // ---- lifecycle ----

  private liberer(): void {
    for (const arret of this.arrets.splice(0)) arret();
  }

  ecran(): Ecran {
    return {
      element: this.element,
      affiche: () => {
        const n = this.vue.note;
        // A new note: the title takes the focus at once, with what was typed since "+".
        if (!(n.titre ?? '').trim() && n.blocs.length === 0) livrerFrappe(this.haut.titre);
        else oublierFrappe();
      },
      // The editor stays attached until the shell frees the screen: keys
      // typed while the next screen is built still reach the store.
      quitter: async () => {
        const stocke = await this.sauvegardes.vider();
        this.parti = true;
        // Text that could not be stored keeps the note.
        if (!this.supprimee && stocke) await this.depot.jeterSiVide(this.noteId).catch(() => false);
      },
      liberer: () => this.liberer(),
    };
  }

  /** The view was just read: render it without reading it again. */
  premierRendu(): Promise<void> {
    const travail = this.rendre(++this.generation).catch((e) => console.error('note render:', e));
    this.dernier = travail;
    return this.attendreDernier(travail);
  }
}

function ecranAbsent(ctx: ContexteNote): Ecran {
  const element = h(
    'div',
    { class: 'ecran ecran-note' },
    h('div', { class: 'note-haut top' }, h('div', { class: 'haut-ligne' }, h('button', { type: 'button', class: 'icon-btn back', onclick: () => void ctx.retour() }, '‹ ' + t('note.retour')))),
  );
  // The note went away (deleted elsewhere): back to the list.
  return {
    element,
    affiche: () => {
      oublierFrappe();
      setTimeout(() => void ctx.retour(), 0);
    },
  };
}

export async function construireNote(ctx: ContexteNote): Promise<Ecran> {
  const vue = await ctx.depot.vueNote(ctx.id, langue()).catch((e) => {
    console.error('note view:', e);
    return null;
  });
  if (!vue) return ecranAbsent(ctx);
  const ecran = new EcranNote(ctx, vue);
  await ecran.premierRendu();
  return ecran.ecran();
}
