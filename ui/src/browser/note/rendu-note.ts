// Rendering the note screen from the core's view: the cards and groups (their
// pictures' addresses and PDF sizes asked first, the first pictures decoded so
// that the page does not jump), the title field, the status pill and the bottom
// bars. Fields being typed in, or whose text is not stored yet, are kept.

import { h } from '../dom';
import { langue, t } from '../../common/i18n';
import { boutonsSelection, idsCartes, parties } from '../../common/cartes-note';
import type { Bloc } from '../../common/types';
import { nommerCartes } from '../clavier/noms-cartes';
import type { ActionsNote } from './actions-note';
import { remplirBarreSelection } from './barres';
import { garderChamps } from './champs-vivants';
import type { EtatNote } from './contexte';
import { construireCarte, type Affichage } from './faces';
import { construireGroupe } from './groupe';

/** Cards whose pictures are decoded before a note first shows (about two screens). */
const CARTES_DECODEES_A_L_OUVERTURE = 8;

/** One screen's renders: a new one supersedes those before it; callers wait for the latest. */
export class ChaineRendus {
  generation = 0;
  private dernier: Promise<void> = Promise.resolve();

  /** Runs `travail` under a new generation; resolves once the latest render has finished. */
  lancer(travail: (generation: number) => Promise<void>): Promise<void> {
    const p = travail(++this.generation).catch((e) => console.error('note render:', e));
    this.dernier = p;
    return this.attendre(p);
  }

  /** A caller is released only when the latest render has finished. */
  async attendre(p: Promise<void> = this.dernier): Promise<void> {
    await p;
    while (this.dernier !== p) {
      p = this.dernier;
      await p;
    }
  }
}

export interface BarresNote {
  ajout: HTMLElement;
  selection: HTMLElement;
}

export class RenduNote {
  // Display addresses never change under a hash; absent bytes are asked again.
  private readonly adresses = new Map<string, string>();
  private premier = true;
  private rendus = 0;

  constructor(
    private readonly n: EtatNote,
    private readonly actions: ActionsNote,
    private readonly barres: BarresNote,
    /** Whether the text under this save key is not stored yet. */
    private readonly nonStocke: (cle: string) => boolean,
  ) {}

  /** Builds the cards of `n.vue` and shows them unless `aJour` says a later render or leaving superseded this one. */
  async rendre(aJour: () => boolean): Promise<void> {
    const n = this.n;
    n.haut.statut(n.vue.note.statut);
    const ids = new Set(idsCartes(n.vue));
    for (const id of Array.from(n.selection)) if (!ids.has(id)) n.selection.delete(id);

    const [tailles] = await Promise.all([this.lireTailles(), this.resoudreAdresses()]);
    if (!aJour()) return;

    const a = this.affichage(tailles);
    const actions = this.actions.groupe();
    const elements = n.vue.items.map((item) =>
      'carte' in item
        ? construireCarte(item.carte, a, actions)
        : construireGroupe(item.groupe, item.membres, n.plis.has(item.groupe.id), a, actions),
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
    if (!aJour()) return;

    const y = window.scrollY;
    const titre = n.vue.note.titre ?? '';
    const champTitre = n.haut.titre;
    if (champTitre.value !== titre && document.activeElement !== champTitre && !this.nonStocke('titre')) {
      champTitre.value = titre;
    }
    // A field being typed in, or whose text is not stored yet, stays as it is.
    const remettre = garderChamps(n.blocks, elements, this.nonStocke);
    if (elements.length) n.blocks.replaceChildren(...elements);
    else n.blocks.replaceChildren(h('p', { class: 'hint page-vide' }, t('note.pageVide')));
    remettre();
    nommerCartes(n.blocks);
    if (window.scrollY !== y) window.scrollTo(0, y);
    n.blocks.dataset.rendus = String(++this.rendus);
    this.majBarres();
  }

  /** The add bar when nothing is selected, the selection bar in its place otherwise. */
  majBarres(): void {
    const { ajout, selection } = this.barres;
    const vide = this.n.selection.size === 0;
    ajout.hidden = !vide;
    selection.hidden = vide;
    if (vide) {
      selection.replaceChildren();
      return;
    }
    remplirBarreSelection(selection, this.n.selection.size, boutonsSelection(this.n.vue, this.n.selection), this.actions.selection());
  }

  private affichage(fichiers: Map<string, number>): Affichage {
    const n = this.n;
    const fils = n.vue.fils ?? {};
    return {
      formes: n.vue.formes,
      adresse: (hash) => this.adresses.get(hash) ?? null,
      taille: (hash) => fichiers.get(hash),
      cle: (p) => n.visionneuse.cle(p),
      fils: (id) => fils[id] ?? null,
      selection: n.selection,
      peutOuvrirPdf: typeof n.plateforme.ouvrirPdf === 'function',
      langue: langue(),
    };
  }

  /** Hashes whose address the faces about to be built need. */
  private hashesVisibles(): string[] {
    const n = this.n;
    const hashes = new Set<string>();
    const carte = (c: Bloc): void => {
      for (const p of parties(c)) {
        const cle = p.genre === 'photo' ? n.visionneuse.cle(p.bloc) : String(p.bloc.cle ?? '');
        if (cle && p.genre !== 'maquette') hashes.add(cle);
      }
    };
    for (const item of n.vue.items) {
      if ('carte' in item) carte(item.carte);
      else if (!n.plis.has(item.groupe.id)) item.membres.forEach(carte);
    }
    return Array.from(hashes);
  }

  /** Sizes the faces show (PDFs), asked for this note's files only. */
  private async lireTailles(): Promise<Map<string, number>> {
    const hashes = new Set<string>();
    for (const item of this.n.vue.items) {
      for (const c of 'carte' in item ? [item.carte] : item.membres) {
        for (const p of parties(c)) if (p.genre === 'pdf' && p.bloc.cle) hashes.add(String(p.bloc.cle));
      }
    }
    const tailles = new Map<string, number>();
    if (!hashes.size) return tailles;
    const descripteurs = await this.n.depot.descripteursFichiers(Array.from(hashes)).catch(() => []);
    for (const d of descripteurs as Array<{ hash?: unknown; taille?: unknown }>) {
      if (typeof d?.hash === 'string' && typeof d.taille === 'number') tailles.set(d.hash, d.taille);
    }
    return tailles;
  }

  private async resoudreAdresses(): Promise<void> {
    const manquants = this.hashesVisibles().filter((hash) => !this.adresses.has(hash));
    await Promise.all(
      manquants.map(async (hash) => {
        const url = await this.n.depot.urlFichier(hash).catch(() => null);
        if (url) this.adresses.set(hash, url);
      }),
    );
  }
}
