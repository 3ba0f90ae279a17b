// The drawing tool (`draw`): a full-window overlay above the photo viewer
// with the picture fitted in its area, freehand and ruler strokes, undo, and
// saving the picture with its strokes burnt in. It owns its listeners and the
// decoded picture, and gives both back when it closes.

import { h, ecouter } from '../dom';
import { enregistrerRetour } from '../retour';
import { toast } from '../toast';
import { t } from '../../common/i18n';
import { messageErreur } from '../../common/erreurs';
import { cadrer, versImage, type Cadrage } from '../../common/dessin-cadrage';
import { decalageTrait, surDecalage, type Regle } from '../../common/dessin-regle';
import { couleurTrait, largeurTrait, versStocke, type Point, type Trait, type TraitStocke } from '../../common/dessin-traits';
import { encoderDessin, peindre, type ImageDessin } from './dessin-rendu';
import { BarreOutils } from './dessin-outils';
import { RegleEcran } from './regle';
import { bloquerDefilement, libererDefilement } from '../defilement';

export interface ResultatDessin {
  /** The drawn picture as base64 JPEG; null when every stroke was removed. */
  base64: string | null;
  traits: TraitStocke[];
}

export interface OptionsOutil {
  /** The picture to draw on; the tool closes it when it closes. */
  image: ImageDessin & { close?(): void };
  /** Strokes drawn earlier, editable. */
  traits: Trait[];
  /** Stores the result; a rejection keeps the tool open with its strokes. */
  enregistrer(resultat: ResultatDessin): Promise<void>;
}

interface TraitEnCours {
  pointeur: number;
  trait: Trait;
  /** For a stroke along the ruler: the ruler when it started and the offset line followed. */
  regle: Regle | null;
  decalage: number;
}

/** Opens the tool; resolves true once a result was stored, false when it closed without storing. */
export function ouvrirOutilDessin(options: OptionsOutil): Promise<boolean> {
  return new Promise((resoudre) => new OutilDessin(options, resoudre));
}

class OutilDessin {
  private readonly traits: Trait[];
  private modifie = false;
  private enregistrement = false;
  private ferme = false;
  private enCours: TraitEnCours | null = null;
  private cadrage: Cadrage;
  private readonly racine: HTMLElement;
  private readonly zone: HTMLElement;
  private readonly canvas: HTMLCanvasElement;
  private readonly effacer: HTMLButtonElement;
  private readonly boutonEnregistrer: HTMLButtonElement;
  private readonly outils: BarreOutils;
  private readonly regle: RegleEcran;
  private readonly ecoutes: Array<() => void> = [];

  constructor(
    private readonly options: OptionsOutil,
    private readonly resoudre: (stocke: boolean) => void,
  ) {
    this.traits = options.traits.map((tr) => ({ ...tr, points: tr.points.map((p) => [p[0], p[1]] as Point) }));
    this.effacer = h('button', { class: 'btn', type: 'button', disabled: this.traits.length === 0, onclick: () => this.annulerDernier() }, t('dessin.effacerDernier'));
    this.boutonEnregistrer = h('button', { class: 'btn primary', type: 'button', onclick: () => void this.enregistrer() }, t('dessin.enregistrer'));
    this.canvas = h('canvas', { class: 'draw-canvas' });
    this.zone = h('div', { class: 'draw-stage' }, this.canvas);
    this.regle = new RegleEcran(this.zone);
    this.zone.appendChild(this.regle.element);
    this.outils = new BarreOutils((visible) => (visible ? this.regle.montrer() : this.regle.cacher()));
    this.racine = h(
      'div',
      { class: 'draw', role: 'dialog', 'aria-modal': 'true', 'aria-label': t('dessin.dessiner'), tabindex: '-1' },
      h(
        'div',
        { class: 'draw-bar' },
        h('button', { class: 'btn ghost', type: 'button', onclick: () => this.annuler() }, t('dessin.annuler')),
        h('div', { class: 'draw-bar-droite' }, this.effacer, this.boutonEnregistrer),
      ),
      this.zone,
      this.outils.element,
    );

    // A long press or a right click on the picture is not a menu.
    this.zone.addEventListener('contextmenu', (e) => e.preventDefault());
    this.canvas.addEventListener('pointerdown', (e) => this.appui(e));
    this.canvas.addEventListener('pointermove', (e) => this.deplacement(e));
    this.canvas.addEventListener('pointerup', (e) => this.relache(e));
    this.canvas.addEventListener('pointercancel', (e) => this.relache(e));
    // Back (Escape, the mouse's back button) cancels the tool before it reaches the viewer below.
    this.ecoutes.push(enregistrerRetour(() => this.annuler()));
    this.ecoutes.push(ecouter(window, 'keydown', (e: KeyboardEvent) => this.touche(e)));
    this.ecoutes.push(ecouter(window, 'resize', () => this.mettreEnPage()));

    document.body.appendChild(this.racine);
    bloquerDefilement();
    // Keys go to the tool, not to the viewer's button that opened it.
    this.racine.focus({ preventScroll: true });
    this.cadrage = this.mettreEnPage();
  }

  /** Fits the picture at the screen's pixel density and redraws. */
  private mettreEnPage(): Cadrage {
    const { image } = this.options;
    this.cadrage = cadrer(this.zone.clientWidth, this.zone.clientHeight, image.width, image.height);
    const densite = window.devicePixelRatio || 1;
    const s = this.canvas.style;
    s.left = `${this.cadrage.gauche}px`;
    s.top = `${this.cadrage.haut}px`;
    s.width = `${this.cadrage.largeur}px`;
    s.height = `${this.cadrage.hauteur}px`;
    this.canvas.width = Math.max(1, Math.round(this.cadrage.largeur * densite));
    this.canvas.height = Math.max(1, Math.round(this.cadrage.hauteur * densite));
    this.regle.ajuster();
    this.redessiner();
    return this.cadrage;
  }

  private redessiner(): void {
    const g = this.canvas.getContext('2d');
    if (g) peindre(g, this.options.image, this.traits, this.canvas.width / this.options.image.width);
  }

  private point(e: PointerEvent): Point {
    const cadre = this.zone.getBoundingClientRect();
    return [e.clientX - cadre.left, e.clientY - cadre.top];
  }

  private appui(e: PointerEvent): void {
    // One stroke at a time: a second finger starts nothing.
    if (this.enCours || this.enregistrement) return;
    if (e.pointerType === 'mouse' && e.button !== 0) return;
    e.preventDefault();
    try {
      this.canvas.setPointerCapture(e.pointerId);
    } catch {
      // Without capture the stroke still follows the pointer over the picture.
    }
    const { image } = this.options;
    const largeur = largeurTrait(this.outils.largeur, image.width, image.height, this.outils.surligneur);
    const trait: Trait = { couleur: couleurTrait(this.outils.couleur, this.outils.surligneur), largeur, points: [] };
    let p = this.point(e);
    const regle = this.regle.regle;
    const decalage = regle ? decalageTrait(regle, p, largeur * this.cadrage.echelle) : null;
    if (regle && decalage !== null) p = surDecalage(regle, decalage, p);
    trait.points.push(versImage(this.cadrage, p));
    this.enCours = { pointeur: e.pointerId, trait, regle: decalage === null ? null : regle, decalage: decalage ?? 0 };
    this.traits.push(trait);
    this.changer();
  }

  private deplacement(e: PointerEvent): void {
    const enCours = this.enCours;
    if (!enCours || e.pointerId !== enCours.pointeur) return;
    const p = this.point(e);
    if (enCours.regle) {
      // Along the ruler: the first point stays, the second follows the pointer on the offset line.
      const fin = versImage(this.cadrage, surDecalage(enCours.regle, enCours.decalage, p));
      enCours.trait.points = [enCours.trait.points[0], fin];
    } else {
      enCours.trait.points.push(versImage(this.cadrage, p));
    }
    this.redessiner();
  }

  private relache(e: PointerEvent): void {
    if (this.enCours?.pointeur === e.pointerId) this.enCours = null;
  }

  private changer(): void {
    this.modifie = true;
    this.effacer.disabled = this.traits.length === 0;
    this.redessiner();
  }

  private annulerDernier(): void {
    if (this.traits.length === 0 || this.enregistrement) return;
    if (this.enCours?.trait === this.traits[this.traits.length - 1]) this.enCours = null;
    this.traits.pop();
    this.changer();
  }

  private touche(e: KeyboardEvent): void {
    if ((e.ctrlKey || e.metaKey) && !e.shiftKey && !e.altKey && e.key.toLowerCase() === 'z') {
      e.preventDefault();
      this.annulerDernier();
    }
  }

  private annuler(): void {
    if (!this.enregistrement) this.fermer(false);
  }

  private async enregistrer(): Promise<void> {
    if (this.enregistrement) return;
    if (!this.modifie) return this.fermer(false);
    this.enregistrement = true;
    this.boutonEnregistrer.disabled = true;
    const traits = this.traits.map((tr) => ({ ...tr, points: [...tr.points] }));
    let base64: string | null = null;
    try {
      if (traits.length > 0) base64 = await encoderDessin(this.options.image, traits);
    } catch (e) {
      console.error('drawing: encoding failed', e);
      return this.echec(t('dessin.erreur'));
    }
    try {
      await this.options.enregistrer({ base64, traits: versStocke(traits) });
    } catch (e) {
      return this.echec(`${t('dessin.erreur')} ${messageErreur(e)}`);
    }
    this.fermer(true);
  }

  private echec(message: string): void {
    this.enregistrement = false;
    this.boutonEnregistrer.disabled = false;
    toast(message);
  }

  private fermer(stocke: boolean): void {
    if (this.ferme) return;
    this.ferme = true;
    for (const arreter of this.ecoutes.splice(0)) arreter();
    this.racine.remove();
    this.canvas.width = 0;
    this.canvas.height = 0;
    this.options.image.close?.();
    // The viewer below keeps the page still while it is open.
    libererDefilement();
    this.resoudre(stocke);
  }
}
