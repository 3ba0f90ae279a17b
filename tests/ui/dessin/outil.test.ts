import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { ouvrirOutilDessin, type ResultatDessin } from '../../../ui/src/browser/photos/dessin-ecran';
import { appelerRetour } from '../../../ui/src/browser/retour';
import type { Trait } from '../../../ui/src/common/dessin-traits';
import { attendre, erreurCodee } from '../aides/faux-hote';

// The drawing tool in happy-dom: its area is 800 × 600 at the page's top
// left, canvases record nothing, and the JPEG encoder answers what a test
// asks. Texts are the catalogue keys (i18n is not initialised).

const ZONE = { largeur: 800, hauteur: 600 };
let encodage: 'ok' | 'rien';
let image: { width: number; height: number; close: ReturnType<typeof vi.fn> };

beforeEach(() => {
  encodage = 'ok';
  image = { width: 1600, height: 1200, close: vi.fn() };
  vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(ZONE.largeur);
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(ZONE.hauteur);
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockReturnValue({ left: 0, top: 0, right: 800, bottom: 600, width: 800, height: 600, x: 0, y: 0, toJSON: () => ({}) } as DOMRect);
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(function (this: HTMLCanvasElement) {
    const rien = () => {};
    return { canvas: this, setTransform: rien, clearRect: rien, drawImage: rien, beginPath: rien, moveTo: rien, lineTo: rien, stroke: rien } as unknown as CanvasRenderingContext2D;
  } as never);
  vi.spyOn(HTMLCanvasElement.prototype, 'toBlob').mockImplementation(function (this: HTMLCanvasElement, rappel: BlobCallback, type?: string) {
    const taille = `${this.width}x${this.height} ${type}`;
    setTimeout(() => rappel(encodage === 'ok' ? new Blob([taille], { type: 'image/jpeg' }) : null));
  });
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  while (appelerRetour());
  document.body.replaceChildren();
  document.body.removeAttribute('style');
});

interface Ouverture {
  fin: Promise<boolean>;
  stockes: ResultatDessin[];
}

function ouvrir(traits: Trait[] = [], enregistrer?: (r: ResultatDessin) => Promise<void>): Ouverture {
  const stockes: ResultatDessin[] = [];
  const fin = ouvrirOutilDessin({
    image: image as never,
    traits,
    enregistrer: async (r) => {
      if (enregistrer) await enregistrer(r);
      stockes.push(r);
    },
  });
  return { fin, stockes };
}

const $ = <T extends HTMLElement = HTMLElement>(s: string) => document.querySelector<T>(s)!;
const bouton = (texte: string) => [...document.querySelectorAll<HTMLButtonElement>('button')].find((b) => b.textContent === texte)!;
const pointeur = (cible: Element, type: string, x: number, y: number, id = 1) =>
  cible.dispatchEvent(new PointerEvent(type, { pointerId: id, clientX: x, clientY: y, button: 0, pointerType: 'touch', bubbles: true, cancelable: true }));
/** A stroke through screen points of the area (the 1600 × 1200 picture is shown at half size from (0, 0)). */
function tracer(points: Array<[number, number]>, id = 1): void {
  const canvas = $('.draw-canvas');
  const [premier, ...suite] = points;
  pointeur(canvas, 'pointerdown', ...premier, id);
  for (const p of suite) pointeur(canvas, 'pointermove', ...p, id);
  pointeur(canvas, 'pointerup', ...(suite.at(-1) ?? premier), id);
}
const base64 = (texte: string) => btoa(texte);
const ancien: Trait = { couleur: '#2f80ed', largeur: 9.6, points: [[10, 10], [30, 40]] };

describe('opening', () => {
  test('top bar, the picture fitted at the pixel density, six colour swatches with red selected', async () => {
    ouvrir();
    expect($('.draw .draw-bar')).not.toBeNull();
    expect(bouton('dessin.effacerDernier').disabled).toBe(true);
    expect(bouton('dessin.enregistrer').classList.contains('primary')).toBe(true);
    const canvas = $<HTMLCanvasElement>('.draw-canvas');
    expect([canvas.style.width, canvas.style.height, canvas.style.left, canvas.style.top]).toEqual(['800px', '600px', '0px', '0px']);
    expect(canvas.width).toBe(800 * (window.devicePixelRatio || 1));
    const pastilles = [...document.querySelectorAll<HTMLElement>('.draw-swatch')];
    expect(pastilles.map((p) => p.dataset.couleur)).toEqual(['#e5383b', '#ffd60a', '#2f80ed', '#2fbf71', '#111111', '#ffffff']);
    expect(pastilles.every((p) => p.getAttribute('aria-label') === 'dessin.couleur')).toBe(true);
    expect(pastilles.filter((p) => p.classList.contains('selected')).map((p) => p.dataset.couleur)).toEqual(['#e5383b']);
    expect(document.body.style.overflow).toBe('hidden');
    expect(document.documentElement.style.getPropertyValue('scrollbar-gutter')).toBe('auto');
  });

  test('strokes drawn earlier can be undone at once', () => {
    ouvrir([ancien]);
    expect(bouton('dessin.effacerDernier').disabled).toBe(false);
  });
});

describe('drawing and saving', () => {
  test('a one-tap stroke is stored in picture pixels with the selected width; the JPEG has the full size', async () => {
    const { fin, stockes } = ouvrir();
    tracer([[100.2, 50.4]]);
    expect(bouton('dessin.effacerDernier').disabled).toBe(false);
    bouton('dessin.enregistrer').click();
    expect(await fin).toBe(true);
    expect(stockes).toEqual([{ base64: base64('1600x1200 image/jpeg'), traits: [{ c: '#e5383b', w: 9.6, p: [200, 101] }] }]);
    expect(document.querySelector('.draw')).toBeNull();
    expect(image.close).toHaveBeenCalled();
  });

  test('a second finger starts nothing while a stroke is drawn', async () => {
    const { fin, stockes } = ouvrir();
    const canvas = $('.draw-canvas');
    pointeur(canvas, 'pointerdown', 10, 10, 1);
    pointeur(canvas, 'pointerdown', 300, 300, 2);
    pointeur(canvas, 'pointermove', 310, 310, 2);
    pointeur(canvas, 'pointermove', 20, 10, 1);
    pointeur(canvas, 'pointerup', 20, 10, 1);
    bouton('dessin.enregistrer').click();
    await fin;
    expect(stockes[0].traits).toEqual([{ c: '#e5383b', w: 9.6, p: [20, 20, 40, 20] }]);
  });

  test('thick width, colour and highlighter (which selects yellow) apply to the next stroke', async () => {
    const { fin, stockes } = ouvrir();
    bouton('dessin.epais').click();
    $('.draw-swatch[data-couleur="#2fbf71"]').click();
    tracer([[1, 1]]);
    bouton('🖍️ dessin.surligneur').click();
    expect($('.draw-swatch.selected').dataset.couleur).toBe('#ffd60a');
    tracer([[2, 2]]);
    bouton('dessin.enregistrer').click();
    await fin;
    expect(stockes[0].traits.map(({ c, w }) => [c, w])).toEqual([['#2fbf71', 25.6], ['#ffd60a66', 76.8]]);
  });

  test('with the ruler, a stroke started 50 px below its centre line runs along its lower edge', async () => {
    const { fin, stockes } = ouvrir();
    bouton('📏 dessin.regle').click();
    expect($('.ruler').hidden).toBe(false);
    expect($('.ruler-angle').textContent).toBe('0°');
    // Centre (400, 300); thin width 9.6 picture px is 4.8 on screen: the edge is 36 + 2.4 below.
    tracer([[380, 350], [500, 420], [600, 280]]);
    bouton('dessin.enregistrer').click();
    await fin;
    expect(stockes[0].traits[0].p).toEqual([760, 677, 1200, 677]);
  });

  test('a pointer on the ruler moves it and draws nothing', async () => {
    ouvrir();
    bouton('📏 dessin.regle').click();
    const regle = $('.ruler');
    pointeur(regle, 'pointerdown', 400, 300, 5);
    pointeur(regle, 'pointermove', 450, 320, 5);
    pointeur(regle, 'pointerup', 450, 320, 5);
    expect(regle.style.transform).toBe('rotate(0rad)');
    expect(parseFloat(regle.style.top)).toBe(320 - 36);
    expect(bouton('dessin.effacerDernier').disabled).toBe(true);
    // Dragged far away, its centre stays inside the area.
    pointeur(regle, 'pointerdown', 450, 320, 6);
    pointeur(regle, 'pointermove', 2000, 2000, 6);
    expect(parseFloat(regle.style.top)).toBe(600 - 36);
  });

  test('two pointers drag and turn it; when one lifts, the other drags from where it is', () => {
    ouvrir();
    bouton('📏 dessin.regle').click();
    const regle = $('.ruler');
    pointeur(regle, 'pointerdown', 300, 300, 1);
    pointeur(regle, 'pointerdown', 500, 300, 2);
    // The pair turns 30° about the centre and the midpoint moves 20 px down.
    const [c, s] = [100 * Math.cos(Math.PI / 6), 100 * Math.sin(Math.PI / 6)];
    pointeur(regle, 'pointermove', 400 - c, 320 - s, 1);
    pointeur(regle, 'pointermove', 400 + c, 320 + s, 2);
    expect($('.ruler-angle').textContent).toBe('30°');
    expect(parseFloat(regle.style.top)).toBeCloseTo(320 - 36, 6);
    pointeur(regle, 'pointerup', 400 + c, 320 + s, 2);
    pointeur(regle, 'pointermove', 400 - c + 10, 320 - s + 30, 1);
    expect($('.ruler-angle').textContent).toBe('30°');
    expect(parseFloat(regle.style.top)).toBeCloseTo(350 - 36, 6);
  });

  test('the knob turns the ruler, snapped to 45°', () => {
    ouvrir();
    bouton('📏 dessin.regle').click();
    const knob = $('.ruler-knob');
    expect(knob.getAttribute('aria-label')).toBe('dessin.tournerRegle');
    pointeur(knob, 'pointerdown', 520, 300, 7);
    // 44° from the centre (400, 300).
    pointeur(knob, 'pointermove', 400 + 100 * Math.cos(0.768), 300 + 100 * Math.sin(0.768), 7);
    expect($('.ruler-angle').textContent).toBe('45°');
  });

  test('undo: the button and Ctrl+Z remove the last stroke; with none left the button is disabled', async () => {
    const { fin, stockes } = ouvrir([ancien]);
    tracer([[5, 5]]);
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'z', ctrlKey: true }));
    bouton('dessin.effacerDernier').click();
    expect(bouton('dessin.effacerDernier').disabled).toBe(true);
    // Every stroke removed: the drawing is removed, no picture made.
    bouton('dessin.enregistrer').click();
    expect(await fin).toBe(true);
    expect(stockes).toEqual([{ base64: null, traits: [] }]);
  });

  test('saving without a change stores nothing', async () => {
    const { fin, stockes } = ouvrir([ancien]);
    bouton('dessin.enregistrer').click();
    expect(await fin).toBe(false);
    expect(stockes).toEqual([]);
  });

  test('earlier strokes are saved again with the new one, unchanged', async () => {
    const { fin, stockes } = ouvrir([ancien]);
    tracer([[50, 50], [60, 50]]);
    bouton('dessin.enregistrer').click();
    await fin;
    expect(stockes[0].traits).toEqual([{ c: '#2f80ed', w: 9.6, p: [10, 10, 30, 40] }, { c: '#e5383b', w: 9.6, p: [100, 100, 120, 100] }]);
  });
});

describe('failures and closing', () => {
  test.each([
    ['the encoder produces nothing', 'rien', null, 'dessin.erreur'],
    ['storing fails', 'ok', erreurCodee('disque'), 'dessin.erreur erreurs.inconnu'],
  ] as const)('%s: message, the tool stays open with its strokes, saving works again', async (_cas, mode, erreur, message) => {
    encodage = mode;
    let echouer = erreur !== null;
    const { fin, stockes } = ouvrir([], async () => {
      if (echouer) throw erreur;
    });
    tracer([[10, 10]]);
    bouton('dessin.enregistrer').click();
    await attendre(20);
    expect($('.toast').textContent).toBe(message);
    expect(document.querySelector('.draw')).not.toBeNull();
    expect(bouton('dessin.enregistrer').disabled).toBe(false);
    expect(bouton('dessin.effacerDernier').disabled).toBe(false);
    encodage = 'ok';
    echouer = false;
    bouton('dessin.enregistrer').click();
    expect(await fin).toBe(true);
    expect(stockes.at(-1)?.traits).toHaveLength(1);
  });

  test.each([
    ['Annuler', () => bouton('dessin.annuler').click()],
    ['back (Escape)', () => appelerRetour()],
  ])('%s closes at once, stores nothing, releases the picture and the resize listener', async (_cas, fermer) => {
    const retirer = vi.spyOn(window, 'removeEventListener');
    const { fin, stockes } = ouvrir();
    tracer([[10, 10]]);
    fermer();
    expect(await fin).toBe(false);
    expect(stockes).toEqual([]);
    expect(document.querySelector('.draw')).toBeNull();
    expect(image.close).toHaveBeenCalled();
    expect(retirer.mock.calls.map((c) => c[0])).toContain('resize');
    expect(document.body.style.overflow).toBe('');
    expect(document.documentElement.style.getPropertyValue('scrollbar-gutter')).toBe('');
  });

  test('closing over a photo viewer leaves the page still', async () => {
    document.body.appendChild(Object.assign(document.createElement('div'), { className: 'lightbox' }));
    const { fin } = ouvrir();
    bouton('dessin.annuler').click();
    await fin;
    expect(document.body.style.overflow).toBe('hidden');
  });

  test('a window resize refits the picture and keeps the ruler inside', () => {
    ouvrir();
    bouton('📏 dessin.regle').click();
    const regle = $('.ruler');
    pointeur(regle, 'pointerdown', 400, 300, 5);
    pointeur(regle, 'pointermove', 790, 590, 5);
    pointeur(regle, 'pointerup', 790, 590, 5);
    vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(400);
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(300);
    window.dispatchEvent(new Event('resize'));
    expect($('.draw-canvas').style.width).toBe('400px');
    expect(parseFloat(regle.style.top)).toBe(300 - 36);
  });
});
