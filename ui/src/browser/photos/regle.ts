// The ruler over the drawing area: a band that one pointer drags, two
// pointers drag and turn, and its knob turns. Its pointers never draw.

import { h } from '../dom';
import { t } from '../../common/i18n';
import {
  BRAS_BOUTON,
  HAUTEUR_REGLE,
  centreDans,
  glisser,
  glisserTourner,
  libelleAngle,
  longueurRegle,
  tournerVers,
  type Instantane,
  type Regle,
} from '../../common/dessin-regle';
import type { Point } from '../../common/dessin-traits';

const PAS_GRADUATION = 10;
const PAS_GRANDE_GRADUATION = 50;

export class RegleEcran {
  readonly element: HTMLElement;
  private readonly libelle: HTMLElement;
  private readonly bouton: HTMLElement;
  private etat: Regle = { x: 0, y: 0, angle: 0 };
  private visible = false;
  private readonly pointeurs = new Map<number, Point>();
  private depart: Instantane | null = null;
  private tourne = false;

  /** `zone` is the drawing area the ruler lies in; its coordinates are the ruler's. */
  constructor(private readonly zone: HTMLElement) {
    this.libelle = h('span', { class: 'ruler-angle' });
    this.bouton = h('button', { class: 'ruler-knob', type: 'button', 'aria-label': t('dessin.tournerRegle'), title: t('dessin.tournerRegle') }, '⟳');
    this.element = h('div', { class: 'ruler', hidden: true }, this.libelle, this.bouton);
    this.element.addEventListener('pointerdown', (e) => this.appui(e));
    this.element.addEventListener('pointermove', (e) => this.deplacement(e));
    this.element.addEventListener('pointerup', (e) => this.relache(e));
    this.element.addEventListener('pointercancel', (e) => this.relache(e));
  }

  /** The ruler when it is shown, else null. */
  get regle(): Regle | null {
    return this.visible ? { ...this.etat } : null;
  }

  /** Shows it at the centre of the area, level. */
  montrer(): void {
    this.visible = true;
    this.element.hidden = false;
    this.etat = { x: this.zone.clientWidth / 2, y: this.zone.clientHeight / 2, angle: 0 };
    this.rendre();
  }

  cacher(): void {
    this.visible = false;
    this.element.hidden = true;
    this.pointeurs.clear();
    this.depart = null;
    this.tourne = false;
  }

  /** After the area changed size: the centre stays inside it, the band still crosses it. */
  ajuster(): void {
    if (!this.visible) return;
    this.etat = centreDans(this.etat, this.zone.clientWidth, this.zone.clientHeight);
    this.rendre();
  }

  private rendre(): void {
    const longueur = longueurRegle(this.zone.clientWidth, this.zone.clientHeight);
    const moitie = longueur / 2;
    const s = this.element.style;
    s.width = `${longueur}px`;
    s.height = `${HAUTEUR_REGLE}px`;
    s.left = `${this.etat.x - moitie}px`;
    s.top = `${this.etat.y - HAUTEUR_REGLE / 2}px`;
    s.transform = `rotate(${this.etat.angle}rad)`;
    // Graduations counted from the centre, so turning about it keeps them in place.
    const petites = `${moitie % PAS_GRADUATION}px`;
    const grandes = `${moitie % PAS_GRANDE_GRADUATION}px`;
    s.backgroundPosition = `${petites} 0, ${petites} 100%, ${grandes} 0, ${grandes} 100%`;
    this.bouton.style.left = `${moitie + BRAS_BOUTON}px`;
    this.libelle.textContent = libelleAngle(this.etat.angle);
  }

  private point(e: PointerEvent): Point {
    const cadre = this.zone.getBoundingClientRect();
    return [e.clientX - cadre.left, e.clientY - cadre.top];
  }

  private instantane(): void {
    this.depart = { regle: { ...this.etat }, pointeurs: [...this.pointeurs.values()].map((p) => [p[0], p[1]] as Point) };
  }

  private appui(e: PointerEvent): void {
    if (e.pointerType === 'mouse' && e.button !== 0) return;
    e.preventDefault();
    e.stopPropagation();
    try {
      this.element.setPointerCapture(e.pointerId);
    } catch {
      // A pointer already gone cannot be captured; its moves still reach the band.
    }
    this.pointeurs.set(e.pointerId, this.point(e));
    this.tourne = this.pointeurs.size === 1 && e.target instanceof Node && this.bouton.contains(e.target);
    this.instantane();
  }

  private deplacement(e: PointerEvent): void {
    if (!this.pointeurs.has(e.pointerId) || !this.depart) return;
    const p = this.point(e);
    this.pointeurs.set(e.pointerId, p);
    const [a, b] = [...this.pointeurs.values()];
    let suivante: Regle;
    if (this.tourne) suivante = tournerVers(this.etat, p);
    else if (b && this.depart.pointeurs.length >= 2) suivante = glisserTourner(this.depart, a, b);
    else if (!b) suivante = glisser(this.depart, a);
    else return;
    this.etat = centreDans(suivante, this.zone.clientWidth, this.zone.clientHeight);
    this.rendre();
  }

  private relache(e: PointerEvent): void {
    if (!this.pointeurs.delete(e.pointerId)) return;
    this.tourne = false;
    if (this.pointeurs.size > 0) this.instantane();
    else this.depart = null;
  }
}
