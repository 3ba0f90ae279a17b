// The full-window photo viewer: the top bar with the actions offered, the
// "Photo d'origine" box, the picture area, the lower bar (previous, "3 / 7",
// next; zoom out, fit, zoom in), the keys (Tab kept inside), and the ways it
// closes (✕, back or Escape through the back stack, a click on the margin
// that does not end a gesture). At most one is open in the page; the next one takes the focus
// where the last one had it, so Enter on "next" can be pressed again.

import { ecouter, h } from '../dom';
import { t } from '../../common/i18n';
import { ECHELLE_MAX, type Vue } from '../../common/zoom-photo';
import { enregistrerRetour } from '../retour';
import { bloquerDefilement, libererDefilement } from '../defilement';
import { iconeAgrandir, iconeAjuster, iconePrecedente, iconeReduire, iconeSuivante } from './icones-visionneuse';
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
  /** Where this photo stands among the note's ("3 / 7"). */
  position: { rang: number; total: number };
}

/** Zoom step of the + and − keys. */
const PAS_CLAVIER = 1.5;
const CONTROLES = 'button, input, label, select, textarea, a';

let courante: Lightbox | null = null;

function bouton(classe: string, cle: string, symbole: string | SVGElement, faire: () => void): HTMLButtonElement {
  const texte = t(cle);
  return h(
    'button',
    { type: 'button', class: 'lightbox-btn ' + classe, 'data-action': classe, 'aria-label': texte, title: texte, onclick: faire },
    symbole,
  );
}

/** A control that has nothing to do stays in the Tab order (the focus is not lost under the keyboard). */
function inactif(b: HTMLButtonElement, oui: boolean): void {
  b.setAttribute('aria-disabled', String(oui));
}

const actif = (b: HTMLButtonElement): boolean => b.getAttribute('aria-disabled') !== 'true';

export class Lightbox {
  readonly element: HTMLElement;
  readonly zone: ZonePhoto;
  private readonly arrets: Array<() => void> = [];
  private ouverte = false;
  private pressionDansZone = false;
  private readonly zoomArriere: HTMLButtonElement;
  private readonly recadrage: HTMLButtonElement;
  private readonly zoomAvant: HTMLButtonElement;

  constructor(adresse: string, private readonly actions: ActionsLightbox) {
    this.zone = new ZonePhoto(adresse, t('dessin.photo'), {
      balayer: (sens) => this.voisine(sens),
      vue: (v) => this.suivreVue(v),
    });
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
    const { rang, total } = actions.position;
    const precedente = bouton('precedente', 'visionneuse.precedente', iconePrecedente(), () => this.voisine(-1));
    const suivante = bouton('suivante', 'visionneuse.suivante', iconeSuivante(), () => this.voisine(1));
    inactif(precedente, rang <= 1);
    inactif(suivante, rang >= total);
    const position = t('visionneuse.position', { n: rang, nombre: total });
    this.zoomArriere = bouton('reduire', 'visionneuse.reduire', iconeReduire(), () => this.zone.zoomer(1 / PAS_CLAVIER));
    this.recadrage = bouton('ajuster', 'visionneuse.ajuster', iconeAjuster(), () => this.zone.recadrer());
    this.zoomAvant = bouton('agrandir', 'visionneuse.agrandir', iconeAgrandir(), () => this.zone.zoomer(PAS_CLAVIER));
    this.suivreVue({ echelle: 1, x: 0, y: 0 });
    const pied = h(
      'div',
      { class: 'lightbox-pied' },
      h(
        'div',
        { class: 'lightbox-groupe' },
        precedente,
        h('span', { class: 'lightbox-compte', role: 'status', 'aria-label': position, title: position }, `${rang} / ${total}`),
        suivante,
      ),
      h('div', { class: 'lightbox-groupe' }, this.zoomArriere, this.recadrage, this.zoomAvant),
    );
    this.element = h(
      'div',
      { class: 'lightbox', role: 'dialog', 'aria-modal': 'true', 'aria-label': t('dessin.photo'), tabindex: '-1' },
      barre,
      this.zone.element,
      pied,
    );
  }

  private voisine(sens: 1 | -1): void {
    const b = this.element.querySelector<HTMLButtonElement>(sens === 1 ? '.suivante' : '.precedente');
    if (!b || actif(b)) this.actions.voisine(sens);
  }

  private suivreVue(v: Vue): void {
    // Called by the area before the buttons exist, while it lays out.
    if (!this.zoomAvant) return;
    inactif(this.zoomArriere, v.echelle <= 1);
    inactif(this.recadrage, v.echelle <= 1);
    inactif(this.zoomAvant, v.echelle >= ECHELLE_MAX);
  }

  get estOuverte(): boolean {
    return this.ouverte;
  }

  /** Shows the overlay, closing the viewer open before it; it closes too when `ecran` leaves the page. */
  ouvrir(ecran: Element | null = null): void {
    if (this.ouverte) return;
    this.ouverte = true;
    const actionFocalisee =
      courante?.element.contains(document.activeElement) && document.activeElement instanceof HTMLElement
        ? document.activeElement.dataset.action
        : undefined;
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
    // Keys go to the viewer, not to an editor of the page below; a control
    // used to come here (previous, next) keeps the focus.
    const memeControle = actionFocalisee && this.element.querySelector<HTMLElement>(`[data-action="${actionFocalisee}"]`);
    (memeControle || this.element).focus({ preventScroll: true });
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
      case 'Tab':
        this.boucler(e);
        return;
      case 'ArrowLeft':
        this.voisine(-1);
        break;
      case 'ArrowRight':
        this.voisine(1);
        break;
      case '+':
      case '=':
        this.zone.zoomer(PAS_CLAVIER);
        break;
      case '-':
      case '−':
        this.zone.zoomer(1 / PAS_CLAVIER);
        break;
      case '0':
        this.zone.recadrer();
        break;
      default:
        return;
    }
    e.preventDefault();
  }

  /** Tab stays in the viewer: past its last control it comes back to the first, and the other way. */
  private boucler(e: KeyboardEvent): void {
    const controles = Array.from(this.element.querySelectorAll<HTMLElement>('button, input'));
    if (controles.length === 0) return;
    const premier = controles[0];
    const dernier = controles[controles.length - 1];
    const ici = document.activeElement;
    const dehors = !(ici instanceof HTMLElement) || !controles.includes(ici);
    if (e.shiftKey && (ici === premier || dehors)) dernier.focus();
    else if (!e.shiftKey && (ici === dernier || dehors)) premier.focus();
    else return;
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
