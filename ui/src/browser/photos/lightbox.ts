// The full-window photo viewer: the top bar with the actions offered, the
// "Photo d'origine" box, the picture area, and the ways it closes (✕, back
// or Escape through the back stack, a click on the margin that does not end
// a gesture). At most one is open in the page.

import { ecouter, h } from '../dom';
import { t } from '../../common/i18n';
import { enregistrerRetour } from '../retour';
import { bloquerDefilement, libererDefilement } from './defilement';
import { ZonePhoto } from './zoom';

export interface ActionsLightbox {
  partager(): void;
  dessiner(): void;
  /** Offered when present. */
  texte?: () => void;
  supprimerDessin?: () => void;
  origine?: { coche: boolean; changer(coche: boolean): void };
  /** The previous (−1) or next (1) photo of the note. */
  voisine(sens: 1 | -1): void;
}

/** Zoom step of the + and − keys. */
const PAS_CLAVIER = 1.5;
const CONTROLES = 'button, input, label, select, textarea, a';

let courante: Lightbox | null = null;

function bouton(classe: string, cle: string, symbole: string, faire: () => void): HTMLButtonElement {
  const texte = t(cle);
  return h('button', { type: 'button', class: 'lightbox-btn ' + classe, 'aria-label': texte, title: texte, onclick: faire }, symbole);
}

export class Lightbox {
  readonly element: HTMLElement;
  readonly zone: ZonePhoto;
  private readonly arrets: Array<() => void> = [];
  private ouverte = false;
  private pressionDansZone = false;

  constructor(adresse: string, private readonly actions: ActionsLightbox) {
    this.zone = new ZonePhoto(adresse, t('dessin.photo'));
    const origine = actions.origine;
    const coche =
      origine && h('input', { type: 'checkbox', checked: origine.coche, onchange: () => origine.changer(coche!.checked) });
    const barre = h(
      'div',
      { class: 'lightbox-bar' },
      h(
        'div',
        { class: 'lightbox-ligne' },
        bouton('fermer', 'dessin.fermer', '✕', () => this.fermer()),
        bouton('partager', 'dessin.partager', '📤', () => actions.partager()),
        actions.texte && bouton('texte', 'ocr.bouton', '🔤', actions.texte),
        h('span', { class: 'lightbox-espace' }),
        actions.supprimerDessin && bouton('supprimer-dessin', 'dessin.supprimerDessin', '🧽', actions.supprimerDessin),
        bouton('dessiner', 'dessin.dessiner', '✏️', () => actions.dessiner()),
      ),
      coche &&
        h(
          'div',
          { class: 'lightbox-ligne origine' },
          h('label', { class: 'lightbox-origine' }, coche, h('span', null, t('dessin.photoOrigine'))),
        ),
    );
    this.element = h(
      'div',
      { class: 'lightbox', role: 'dialog', 'aria-modal': 'true', 'aria-label': t('dessin.photo'), tabindex: '-1' },
      barre,
      this.zone.element,
    );
  }

  get estOuverte(): boolean {
    return this.ouverte;
  }

  /** Shows the overlay, closing the viewer open before it; it closes too when `ecran` leaves the page. */
  ouvrir(ecran: Element | null = null): void {
    if (this.ouverte) return;
    this.ouverte = true;
    document.body.appendChild(this.element);
    bloquerDefilement();
    this.arrets.push(
      enregistrerRetour(() => this.fermer()),
      ecouter(this.element, 'pointerdown', (e: PointerEvent) => {
        this.pressionDansZone = this.zone.element.contains(e.target as Node);
      }, true),
      ecouter(this.element, 'click', (e: MouseEvent) => this.clic(e)),
      ecouter(window, 'keydown', (e: KeyboardEvent) => this.touche(e)),
    );
    // Another screen replaced the one below (a received file opened, the note went away).
    const parent = ecran?.parentNode;
    if (ecran && parent) {
      const observateur = new MutationObserver(() => {
        if (!ecran.isConnected) this.fermer();
      });
      observateur.observe(parent, { childList: true });
      this.arrets.push(() => observateur.disconnect());
    }
    const precedente = courante;
    courante = this;
    precedente?.fermer();
    this.zone.disposer();
    // Keys go to the viewer, not to an editor of the page below.
    this.element.focus({ preventScroll: true });
  }

  private clic(e: MouseEvent): void {
    if ((e.target as Element).closest?.(CONTROLES)) return;
    // A press in the picture area ending a drag or a pinch, or released on the picture, keeps the viewer.
    if (this.pressionDansZone && (this.zone.geste || this.zone.relacheeSurPhoto)) return;
    this.fermer();
  }

  private touche(e: KeyboardEvent): void {
    if (e.ctrlKey || e.altKey || e.metaKey || e.defaultPrevented) return;
    // A message or the drawing tool above the viewer takes the keys.
    if (document.querySelector('.sheet-backdrop, .draw')) return;
    switch (e.key) {
      case 'ArrowLeft':
        this.actions.voisine(-1);
        break;
      case 'ArrowRight':
        this.actions.voisine(1);
        break;
      case '+':
      case '=':
        this.zone.zoomer(PAS_CLAVIER);
        break;
      case '-':
      case '−':
        this.zone.zoomer(1 / PAS_CLAVIER);
        break;
      default:
        return;
    }
    e.preventDefault();
  }

  /** Shows another picture in the same viewer, fitted. */
  montrer(adresse: string): void {
    this.zone.montrer(adresse);
  }

  fermer(): void {
    if (!this.ouverte) return;
    this.ouverte = false;
    if (courante === this) courante = null;
    for (const arret of this.arrets.splice(0)) arret();
    this.zone.liberer();
    this.element.remove();
    libererDefilement();
  }
}
