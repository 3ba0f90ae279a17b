// Zoom and pan of a picture shown fitted in an area, without the DOM: pinch,
// drag, double tap, wheel and keys, and the limits the picture keeps. Points
// are in page pixels; a shift moves the picture's centre away from the
// area's centre, and the scale is relative to the fitted picture.

export const ECHELLE_MAX = 5;
export const ECHELLE_DOUBLE = 2.5;
export const DELAI_DOUBLE_MS = 300;
export const DISTANCE_DOUBLE = 30;
/** A single pointer that moves further than this makes a gesture, not a tap. */
export const SEUIL_GESTE = 8;
/**
 * A one-pointer drag that would move the picture this far past the edge it
 * already touched when the drag began (any drag of a fitted picture) turns to
 * the next or previous photo instead.
 */
export const SEUIL_BALAYAGE = 60;
/** At or below this scale the picture snaps back to fitted. */
export const SEUIL_AJUSTE = 1.01;
/** Wheel units (pixels) for a factor of e: 100 px of wheel is about ×1.22. */
const PIXELS_PAR_FACTEUR_E = 500;

export interface Point {
  x: number;
  y: number;
}

export interface Taille {
  largeur: number;
  hauteur: number;
}

export interface Vue {
  echelle: number;
  x: number;
  y: number;
}

export interface Geometrie {
  /** Centre of the picture area. */
  centre: Point;
  zone: Taille;
  /** The fitted picture at scale 1. */
  photo: Taille;
}

export const VUE_AJUSTEE: Readonly<Vue> = Object.freeze({ echelle: 1, x: 0, y: 0 });

const borner = (v: number, min: number, max: number): number => Math.min(max, Math.max(min, v));
const distance = (a: Point, b: Point): number => Math.hypot(a.x - b.x, a.y - b.y);
const milieu = (a: Point, b: Point): Point => ({ x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 });

/** The picture's size once fitted inside the area, keeping its proportions (small pictures grow). */
export function ajuster(naturelle: Taille, zone: Taille): Taille {
  if (!(naturelle.largeur > 0 && naturelle.hauteur > 0 && zone.largeur > 0 && zone.hauteur > 0)) {
    return { largeur: 0, hauteur: 0 };
  }
  const f = Math.min(zone.largeur / naturelle.largeur, zone.hauteur / naturelle.hauteur);
  return { largeur: naturelle.largeur * f, hauteur: naturelle.hauteur * f };
}

/** Scale `base` to `echelle` keeping the picture point under `p` where it is. */
export function zoomAutour(base: Vue, echelle: number, p: Point, centre: Point): Vue {
  const k = echelle / base.echelle;
  return {
    echelle,
    x: p.x - centre.x - k * (p.x - centre.x - base.x),
    y: p.y - centre.y - k * (p.y - centre.y - base.y),
  };
}

/** The state as it may be shown: snapped to fitted near 1, and never uncovering more than the scale allows. */
export function limiter(v: Vue, g: Geometrie): Vue {
  const echelle = Math.min(v.echelle, ECHELLE_MAX);
  if (!(echelle > SEUIL_AJUSTE)) return { ...VUE_AJUSTEE };
  const mx = Math.max(0, (g.photo.largeur * echelle - g.zone.largeur) / 2);
  const my = Math.max(0, (g.photo.hauteur * echelle - g.zone.hauteur) / 2);
  return { echelle, x: borner(v.x, -mx, mx), y: borner(v.y, -my, my) };
}

/** Whether a point is over the picture as it is currently drawn. */
export function surPhoto(p: Point, v: Vue, g: Geometrie): boolean {
  const dx = Math.abs(p.x - (g.centre.x + v.x));
  const dy = Math.abs(p.y - (g.centre.y + v.y));
  return dx <= (g.photo.largeur * v.echelle) / 2 && dy <= (g.photo.hauteur * v.echelle) / 2;
}

export interface Relache {
  /** The pointer was cancelled rather than released. */
  annule?: boolean;
  /** Time of the release in milliseconds. */
  instant: number;
}

/**
 * What a release did: nothing, a first tap, a double tap that zoomed or
 * returned, or a swipe past the edge towards the next (dragged to the left)
 * or the previous photo.
 */
export type FinPointeur = 'rien' | 'tap' | 'double' | 'suivante' | 'precedente';

/** A swipe past the edge, if the drag from `depart` to `p` of a picture shown as `v0` was one. */
export function balayage(v0: Vue, depart: Point, p: Point, g: Geometrie): 'suivante' | 'precedente' | null {
  const dx = p.x - depart.x;
  if (Math.abs(dx) <= Math.abs(p.y - depart.y)) return null;
  const mx = Math.max(0, (g.photo.largeur * v0.echelle - g.zone.largeur) / 2);
  // The edge the drag goes towards must already be at the area's side.
  const bord = dx < 0 ? -mx : mx;
  if (Math.abs(v0.x - bord) > 0.5) return null;
  if (Math.abs(dx) < SEUIL_BALAYAGE) return null;
  return dx < 0 ? 'suivante' : 'precedente';
}

interface Cliche {
  vue: Vue;
  pointeurs: Map<number, Point>;
}

/**
 * The gesture state of one picture area. Every change keeps the state within
 * the limits; `anime` tells whether the last change should be shown with the
 * short transition (double taps and keys), `geste` whether the current or
 * last sequence of pointers was a pinch or a drag rather than taps.
 */
export class ZoomPhoto {
  private v: Vue = { ...VUE_AJUSTEE };
  // In the order they went down: the first two make a pinch.
  private readonly pointeurs = new Map<number, Point>();
  private cliche: Cliche = { vue: { ...VUE_AJUSTEE }, pointeurs: new Map() };
  private enGeste = false;
  private dernierTap: { instant: number; p: Point } | null = null;
  // Whether the current sequence of pointers has had one pointer only (a swipe may change photo).
  private seul = true;
  anime = false;

  constructor(private g: Geometrie) {}

  get vue(): Vue {
    return { ...this.v };
  }

  get geste(): boolean {
    return this.enGeste;
  }

  get geometrie(): Geometrie {
    return this.g;
  }

  get nombrePointeurs(): number {
    return this.pointeurs.size;
  }

  /** A new layout (picture loaded, window resized): back to the fitted picture. */
  mesurer(g: Geometrie): void {
    this.g = g;
    this.reinitialiser();
  }

  /** The same layout measured again (the area may have moved): the state is kept within the limits. */
  remesurer(g: Geometrie): void {
    this.g = g;
    this.v = limiter(this.v, g);
  }

  reinitialiser(): void {
    this.v = { ...VUE_AJUSTEE };
    this.anime = false;
    this.pointeurs.clear();
    this.prendreCliche();
  }

  private prendreCliche(): void {
    this.cliche = { vue: { ...this.v }, pointeurs: new Map(this.pointeurs) };
  }

  private poser(v: Vue, anime = false): void {
    this.v = limiter(v, this.g);
    this.anime = anime;
  }

  /** A pointer went down; a mouse press forgets any other pointer (a release seen elsewhere). */
  appuyer(id: number, p: Point, souris = false): void {
    if (souris) this.pointeurs.clear();
    if (this.pointeurs.size === 0) {
      this.enGeste = false;
      this.seul = true;
    }
    this.pointeurs.set(id, p);
    if (this.pointeurs.size >= 2) {
      this.enGeste = true;
      this.seul = false;
    }
    this.prendreCliche();
  }

  /** A recorded pointer moved; answers whether the view changed. */
  bouger(id: number, p: Point): boolean {
    if (!this.pointeurs.has(id)) return false;
    this.pointeurs.set(id, p);
    const avant = this.v;
    const c = this.cliche;
    if (this.pointeurs.size >= 2 && c.pointeurs.size >= 2) {
      const [a, b] = Array.from(this.pointeurs.entries());
      const a0 = c.pointeurs.get(a[0]);
      const b0 = c.pointeurs.get(b[0]);
      if (!a0 || !b0) return false;
      const d0 = distance(a0, b0);
      const rapport = d0 === 0 ? 1 : distance(a[1], b[1]) / d0;
      const echelle = borner(c.vue.echelle * rapport, 1, ECHELLE_MAX);
      const m0 = milieu(a0, b0);
      const m = milieu(a[1], b[1]);
      const z = zoomAutour(c.vue, echelle, m0, this.g.centre);
      this.poser({ echelle, x: z.x + m.x - m0.x, y: z.y + m.y - m0.y });
    } else if (this.pointeurs.size === 1) {
      const p0 = c.pointeurs.get(id);
      if (!p0) return false;
      if (distance(p, p0) > SEUIL_GESTE) this.enGeste = true;
      if (c.vue.echelle > 1 && this.enGeste) {
        this.poser({ echelle: c.vue.echelle, x: c.vue.x + p.x - p0.x, y: c.vue.y + p.y - p0.y });
      }
    }
    return this.v.echelle !== avant.echelle || this.v.x !== avant.x || this.v.y !== avant.y;
  }

  /** A recorded pointer was released (or cancelled) at `p`. */
  relacher(id: number, p: Point, r: Relache): FinPointeur {
    const depart = this.cliche.pointeurs.get(id);
    if (!this.pointeurs.delete(id)) return 'rien';
    if (this.pointeurs.size > 0) {
      this.prendreCliche();
      return 'rien';
    }
    if (this.enGeste && this.seul && !r.annule && depart) {
      const sens = balayage(this.cliche.vue, depart, p, this.g);
      if (sens) return sens;
    }
    if (this.enGeste || r.annule || !surPhoto(p, this.v, this.g)) return 'rien';
    const dernier = this.dernierTap;
    if (dernier && r.instant - dernier.instant < DELAI_DOUBLE_MS && distance(p, dernier.p) < DISTANCE_DOUBLE) {
      this.dernierTap = null;
      if (this.v.echelle > 1) this.poser({ ...VUE_AJUSTEE }, true);
      else this.poser(zoomAutour(this.v, ECHELLE_DOUBLE, p, this.g.centre), true);
      return 'double';
    }
    this.dernierTap = { instant: r.instant, p };
    return 'tap';
  }

  /** Wheel zoom about the pointer; `delta` in pixels, positive away from the user (zoom out). */
  molette(delta: number, p: Point): void {
    const echelle = borner(this.v.echelle * Math.exp(-delta / PIXELS_PAR_FACTEUR_E), 1, ECHELLE_MAX);
    this.poser(zoomAutour(this.v, echelle, p, this.g.centre));
    this.prendreCliche();
  }

  /** Back to the fitted picture, animated (the fit button, the 0 key). */
  recadrer(): void {
    this.poser({ ...VUE_AJUSTEE }, true);
    this.prendreCliche();
  }

  /** Zoom by a factor about the area's centre (keys). */
  zoomer(facteur: number): void {
    const echelle = borner(this.v.echelle * facteur, 1, ECHELLE_MAX);
    this.poser(zoomAutour(this.v, echelle, this.g.centre, this.g.centre), true);
    this.prendreCliche();
  }
}
