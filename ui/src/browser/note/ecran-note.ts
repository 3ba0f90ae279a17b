// The note screen: one note as an editable page. It holds no note rule: every
// change goes through the repository, after which the screen re-reads the
// core's group view and renders it again. Typed text waits 400 ms per key and
// is flushed before every structural change, when the window is hidden and
// when the screen is left. This object holds the note's state and the saves,
// and builds its parts: the render (rendu-note.ts), following changes made
// elsewhere (suivi.ts), the actions (actions-note.ts) and the menu (menu-note.ts).

import { h } from '../dom';
import { dateLongue, langue, t } from '../../common/i18n';
import { Sauvegardes } from '../../common/sauvegardes';
import type { Depot } from '../../common/depot';
import type { Plateforme } from '../../common/plateforme';
import type { VueNote } from '../../common/types';
import type { ContexteMedia } from '../contexte-media';
import type { Ecran } from '../ecran';
import { attacher } from '../editeur/editeur';
import { livrerFrappe, oublierFrappe } from '../frappe-anticipee';
import type { Visionneuse } from '../photos/visionneuse';
import { toast } from '../toast';
import { ActionsNote, idCss } from './actions-note';
import { construireBarreAjout } from './barres';
import type { ContexteNote, EtatNote, ServicesNote, VueAvecFils } from './contexte';
import { activerDeplacements } from './deplacements';
import { construireHaut, type Haut } from './haut';
import { relierTitreEtCartes } from './passage-titre';
import { ouvrirMenuNote } from './menu-note';
import { ChaineRendus, RenduNote } from './rendu-note';
import { SuiviNote } from './suivi';
import { annoncerVersions } from './versions-note';


/** Long enough to be read and acted on; a later failure shows it again. */
const DUREE_ECHEC_MS = 30000;

class EcranNote implements EtatNote {
  readonly depot: Depot;
  readonly plateforme: Plateforme;
  readonly noteId: string;
  readonly services: ServicesNote;
  readonly visionneuse: Visionneuse;
  readonly media: ContexteMedia;
  vue: VueAvecFils;
  readonly selection = new Set<string>();
  readonly plis: Set<string>;

  readonly element: HTMLElement;
  readonly haut: Haut;
  readonly blocks: HTMLElement;
  private readonly page: HTMLElement;
  private readonly date: HTMLElement;
  private readonly barreAjout: HTMLElement;
  private readonly barreSelection: HTMLElement;

  private readonly sauvegardes: Sauvegardes;
  private readonly rendu: RenduNote;
  private readonly rendus = new ChaineRendus();
  private readonly suivi: SuiviNote;
  private supprimee = false;
  private parti = false;
  private readonly arrets: Array<() => void> = [];

  constructor(private readonly ctx: ContexteNote, vue: VueNote) {
    this.depot = ctx.depot;
    this.plateforme = ctx.plateforme;
    this.noteId = ctx.id;
    this.services = ctx.services;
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
    this.visionneuse = ctx.services.visionneuse(this.media);
    const actions = new ActionsNote(this);

    this.haut = construireHaut(vue.note.titre ?? '', {
      retour: () => void ctx.retour(),
      basculerStatut: () => actions.basculerStatut(),
      supprimerNote: () => void actions.supprimerNote(),
      titre: (texte) => this.enregistrer('titre', () => this.depot.titre(this.noteId, texte)),
      affichage: (elargi) => this.page.classList.toggle('elargi', elargi),
      menu: () => ouvrirMenuNote(this),
    });
    this.date = h('div', { class: 'date-ligne' });
    this.blocks = h('div', { class: 'blocks', 'data-rendus': '0' });
    this.page = h('div', { class: 'page' }, this.date, this.blocks);
    this.barreAjout = construireBarreAjout(actions.ajouts(null));
    this.barreSelection = h('div', { class: 'add-bar select-bar barre-bas', hidden: true });
    // The page and its bottom bars are the screen's main content, under the header.
    this.element = h('div', { class: 'ecran ecran-note' }, this.haut.element, h('main', { class: 'corps-note' }, this.page, this.barreAjout, this.barreSelection));
    this.rendu = new RenduNote(this, actions, { ajout: this.barreAjout, selection: this.barreSelection }, (cle) =>
      this.sauvegardes.nonStocke(cle),
    );
    this.suivi = new SuiviNote({
      depot: this.depot,
      noteId: this.noteId,
      rendus: this.rendus,
      fini: () => this.parti || this.supprimee,
      vueLue: (v) => this.vueLue(v),
      rendre: (g) => this.rendre(g),
      disparue: () => this.noteSupprimee(),
    });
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
        placer: (id, index) => actions.placer(id, index),
        deplacerPartie: (carteId, de, vers) => actions.deplacerPartie(carteId, de, vers),
      }),
    );
    this.arrets.push(relierTitreEtCartes(this.haut.titre, this.blocks, () => actions.ajouts(null).texte()));
    const visibilite = (): void => {
      if (document.visibilityState === 'hidden') void this.vider();
    };
    document.addEventListener('visibilitychange', visibilite);
    this.arrets.push(() => document.removeEventListener('visibilitychange', visibilite));
    this.arrets.push(this.depot.surChangement(() => this.suivi.signaler()), () => this.suivi.arreter());
    void annoncerVersions(this);
  }

  // ---- saving ----

  async vider(): Promise<void> {
    await this.sauvegardes.vider();
  }

  /** Keys typed once the screen is being left are stored at once: no timer outlives it. */
  enregistrer(cle: string, action: () => Promise<unknown>): void {
    this.sauvegardes.enregistrer(cle, async () => {
      await action();
      this.suivi.ecrit(cle);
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

  private vueLue(vue: VueAvecFils): void {
    this.vue = vue;
    this.rafraichirDate();
    // A phone's record may just have replaced an edit made here: said once.
    void annoncerVersions(this);
  }

  /** After a save of its own timer: the note's date moved. */
  private async relireDate(): Promise<void> {
    const note = await this.depot.lire(this.noteId).catch(() => null);
    if (!note || this.parti) return;
    this.vue = { ...this.vue, note };
    this.rafraichirDate();
  }

  async noteSupprimee(): Promise<void> {
    this.supprimee = true;
    await this.ctx.retour();
  }

  // ---- reading and rendering ----

  recharger(): Promise<void> {
    return this.rendus.lancer(async (generation) => {
      await this.vider();
      const vue = await this.depot.vueNote(this.noteId, langue());
      if (generation !== this.rendus.generation || this.parti) return;
      if (!vue) {
        // Deleted or purged by another path: back to the list.
        void this.ctx.retour();
        return;
      }
      this.vueLue(vue);
      await this.rendre(generation);
    });
  }

  /** The view was just read: render it without reading it again. */
  premierRendu(): Promise<void> {
    return this.rendus.lancer((g) => this.rendre(g));
  }

  private rendre(generation: number): Promise<void> {
    this.suivi.montre(this.vue);
    return this.rendu.rendre(() => generation === this.rendus.generation && !this.parti);
  }

  majBarres(): void {
    this.rendu.majBarres();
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

  retenirPlis(): Promise<unknown> {
    return this.depot.retenirPlis(this.noteId, Array.from(this.plis)).catch((e) => console.error(e));
  }

  // ---- lifecycle ----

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
      liberer: () => {
        for (const arret of this.arrets.splice(0)) arret();
      },
    };
  }
}

function ecranAbsent(ctx: ContexteNote): Ecran {
  const element = h(
    'div',
    { class: 'ecran ecran-note' },
    h('header', { class: 'note-haut top' }, h('div', { class: 'haut-ligne' }, h('button', { type: 'button', class: 'icon-btn back', onclick: () => void ctx.retour() }, '‹ ' + t('note.retour')))),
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
