// The viewer's picture area: the picture fitted and centred, zoomed and moved
// by pointers, the wheel, keys and buttons; a swipe past the edge is handed to
// the viewer. The rules are ZoomPhoto's; this part only measures the layout,
// forwards events and draws the state.

import { ecouter, h } from '../dom';
import { ajuster, surPhoto, ZoomPhoto, type Geometrie, type Point, type Vue } from '../../common/zoom-photo';

const TRANSITION = 'transform 0.2s ease';
/** Wheel lines and pages in pixels, as the browser scrolls them. */
const PIXELS_LIGNE = 16;

export interface SuiviZone {
  /** A swipe past the edge: the next (1) or previous (−1) photo. */
  balayer?(sens: 1 | -1): void;
  /** Each state drawn (the viewer's zoom buttons follow it). */
  vue?(v: Vue): void;
}

export class ZonePhoto {
  readonly element: HTMLElement;
  readonly img: HTMLImageElement;
  private readonly zoom: ZoomPhoto;
  private readonly arrets: Array<() => void> = [];
  private relacheSurPhoto = false;

  constructor(
    adresse: string,
    alt: string,
    private readonly suivi: SuiviZone = {},
  ) {
    this.img = h('img', { class: 'lightbox-photo', src: adresse, alt });
    // The platform's own dragging would take the picture out as a file.
    this.img.draggable = false;
    this.element = h('div', { class: 'lightbox-img' }, this.img);
    this.zoom = new ZoomPhoto(this.geometrie());

    const point = (e: PointerEvent | WheelEvent): Point => ({ x: e.clientX, y: e.clientY });
    this.arrets.push(
      ecouter(this.img, 'load', () => this.disposer()),
      ecouter(window, 'resize', () => this.disposer()),
      ecouter(this.element, 'pointerdown', (e: PointerEvent) => {
        if (e.pointerType === 'mouse' && e.button !== 0) return;
        this.zoom.appuyer(e.pointerId, point(e), e.pointerType === 'mouse');
      }),
      // Moves and releases are followed over the whole window: a drag may leave the area.
      ecouter(window, 'pointermove', (e: PointerEvent) => {
        if (this.zoom.bouger(e.pointerId, point(e))) this.afficher();
      }),
      ecouter(window, 'pointerup', (e: PointerEvent) => this.relacher(e, false)),
      ecouter(window, 'pointercancel', (e: PointerEvent) => this.relacher(e, true)),
      ecouter(
        this.element,
        'wheel',
        (e: WheelEvent) => {
          e.preventDefault();
          const unite = e.deltaMode === 1 ? PIXELS_LIGNE : e.deltaMode === 2 ? this.element.clientHeight : 1;
          this.zoom.molette(e.deltaY * unite, point(e));
          this.afficher();
        },
        { passive: false },
      ),
    );
  }

  private relacher(e: PointerEvent, annule: boolean): void {
    const p = { x: e.clientX, y: e.clientY };
    // Judged before a double tap changes the view: the click that follows belongs to the picture.
    const surPhotoAvant = surPhoto(p, this.zoom.vue, this.zoom.geometrie);
    const fin = this.zoom.relacher(e.pointerId, p, { annule, instant: e.timeStamp });
    this.relacheSurPhoto = surPhotoAvant;
    if (fin === 'double') this.afficher();
    else if (fin === 'suivante' || fin === 'precedente') this.suivi.balayer?.(fin === 'suivante' ? 1 : -1);
  }

  private geometrie(): Geometrie {
    const zone = { largeur: this.element.clientWidth, hauteur: this.element.clientHeight };
    const r = this.element.getBoundingClientRect();
    const naturelle = { largeur: this.img.naturalWidth, hauteur: this.img.naturalHeight };
    return {
      centre: { x: r.left + this.element.clientLeft + zone.largeur / 2, y: r.top + this.element.clientTop + zone.hauteur / 2 },
      zone,
      photo: ajuster(naturelle, zone),
    };
  }

  /** Lays the picture out fitted and centred, back at scale 1 (loaded, resized, attached). */
  disposer(): void {
    const g = this.geometrie();
    Object.assign(this.img.style, {
      width: `${g.photo.largeur}px`,
      height: `${g.photo.hauteur}px`,
      left: `${(g.zone.largeur - g.photo.largeur) / 2}px`,
      top: `${(g.zone.hauteur - g.photo.hauteur) / 2}px`,
    });
    this.zoom.mesurer(g);
    this.afficher();
  }

  private afficher(): void {
    const v = this.zoom.vue;
    const ajustee = v.echelle === 1 && v.x === 0 && v.y === 0;
    this.img.style.transition = this.zoom.anime ? TRANSITION : 'none';
    this.img.style.transform = ajustee ? '' : `translate(${v.x}px, ${v.y}px) scale(${v.echelle})`;
    this.element.classList.toggle('zoomed', v.echelle > 1);
    this.element.dataset.echelle = String(v.echelle);
    this.suivi.vue?.(v);
  }

  /** Shows another picture, fitted. */
  montrer(adresse: string): void {
    this.zoom.reinitialiser();
    this.afficher();
    this.img.src = adresse;
  }

  /** Zoom by a factor about the area's centre. */
  zoomer(facteur: number): void {
    this.zoom.zoomer(facteur);
    this.afficher();
  }

  /** Back to the fitted picture, with the short transition. */
  recadrer(): void {
    this.zoom.recadrer();
    this.afficher();
  }

  /** Whether the last sequence of pointers was a drag or a pinch (its click must not close the viewer). */
  get geste(): boolean {
    return this.zoom.geste;
  }

  /** Whether the last pointer released was over the picture as it was drawn then. */
  get relacheeSurPhoto(): boolean {
    return this.relacheSurPhoto;
  }

  liberer(): void {
    for (const arret of this.arrets.splice(0)) arret();
  }
}
