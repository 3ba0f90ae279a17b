import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { glisserLignes } from '../../ui/src/browser/glisser-lignes';
import { h } from '../../ui/src/browser/dom';

function ligne(id: string, largeur: number): HTMLElement {
  const el = h(
    'div',
    { class: 'swipe', 'data-id': id },
    h('div', { class: 'swipe-statut' }),
    h('div', { class: 'swipe-actions' }, h('button', { class: 'swipe-btn' }), h('button', { class: 'swipe-btn' }), h('button', { class: 'swipe-btn' })),
    h('a', { class: 'card', href: '#' }, 'Note ' + id),
  );
  el.getBoundingClientRect = () => ({ width: largeur, height: 72, left: 0, top: 0, right: largeur, bottom: 72, x: 0, y: 0, toJSON() {} }) as DOMRect;
  return el;
}

function toucher(cible: Element, type: string, x: number, y: number, doigts = 1): Event {
  const e = new Event(type, { bubbles: true, cancelable: true });
  const points = type === 'touchend' ? [] : Array.from({ length: doigts }, () => ({ clientX: x, clientY: y }));
  Object.defineProperty(e, 'touches', { value: points });
  cible.dispatchEvent(e);
  return e;
}

/** A gesture from (0,0) through the given points, then released. */
function geste(cible: Element, points: Array<[number, number]>): void {
  toucher(cible, 'touchstart', 0, 0);
  for (const [x, y] of points) toucher(cible, 'touchmove', x, y);
  toucher(cible, 'touchend', 0, 0);
}

let liste: HTMLElement;
let statut: ReturnType<typeof vi.fn<(id: string) => void>>;
let vu: ReturnType<typeof vi.fn<() => void>>;
const carte = (id: string) => liste.querySelector<HTMLElement>(`.swipe[data-id="${id}"] .card`)!;
const rangee = (id: string) => liste.querySelector<HTMLElement>(`.swipe[data-id="${id}"]`)!;

beforeEach(() => {
  vi.useFakeTimers();
  liste = h('div', { class: 'list' }, ligne('a', 1000), ligne('b', 300));
  document.body.appendChild(liste);
  statut = vi.fn<(id: string) => void>();
  vu = vi.fn<() => void>();
  glisserLignes(liste, { statut, vu });
});
afterEach(() => {
  vi.useRealTimers();
  document.body.replaceChildren();
});

describe('swipe rows', () => {
  test.each([
    [9, 0],
    [0, 9],
    [-9, -9],
  ])('a movement of %i,%i does nothing', (x, y) => {
    geste(carte('a'), [[x, y]]);
    expect(carte('a').style.transform).toBe('');
    expect(rangee('a').className).toBe('swipe');
  });

  test('a mostly vertical movement lets the list scroll', () => {
    toucher(carte('a'), 'touchstart', 0, 0);
    const e = toucher(carte('a'), 'touchmove', 8, 30);
    const suite = toucher(carte('a'), 'touchmove', 200, 30);
    expect(e.defaultPrevented).toBe(false);
    expect(suite.defaultPrevented).toBe(false);
    expect(carte('a').style.transform).toBe('');
  });

  test('right past 140 px on a wide row: armed while moving, then the status changes after the slide', () => {
    toucher(carte('a'), 'touchstart', 0, 0);
    toucher(carte('a'), 'touchmove', 150, 5);
    expect(rangee('a').classList.contains('dir-right')).toBe(true);
    expect(rangee('a').classList.contains('armed')).toBe(true);
    toucher(carte('a'), 'touchend', 0, 0);
    expect(rangee('a').classList.contains('armed')).toBe(false);
    expect(vu).toHaveBeenCalledTimes(1);
    expect(statut).not.toHaveBeenCalled();
    vi.advanceTimersByTime(200);
    expect(statut).toHaveBeenCalledWith('a');
  });

  test.each([
    ['b', 110, true],
    ['b', 100, false],
    ['a', 130, false],
  ])('row %s released at %i px changes the status: %s', (id, x, change) => {
    geste(carte(id), [[x, 0]]);
    vi.advanceTimersByTime(250);
    expect(statut).toHaveBeenCalledTimes(change ? 1 : 0);
  });

  test('left past half the actions opens the row; a tap on its card closes it without opening the note', () => {
    geste(carte('a'), [[-20, 0], [-130, 0]]);
    expect(rangee('a').classList.contains('open')).toBe(true);
    expect(carte('a').style.transform).toBe('translateX(-252px)');
    expect(vu).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(500);
    const ouvrir = vi.fn();
    carte('a').addEventListener('click', ouvrir);
    carte('a').click();
    expect(ouvrir).not.toHaveBeenCalled();
    expect(rangee('a').classList.contains('open')).toBe(false);
  });

  test('a click just after a gesture is ignored for 400 ms', () => {
    geste(carte('a'), [[-40, 0]]);
    const ouvrir = vi.fn();
    carte('a').addEventListener('click', ouvrir);
    carte('a').click();
    expect(ouvrir).not.toHaveBeenCalled();
    vi.advanceTimersByTime(401);
    carte('a').click();
    expect(ouvrir).toHaveBeenCalledTimes(1);
  });

  test('starting on another row, or with two fingers, closes the open row', () => {
    geste(carte('a'), [[-200, 0]]);
    expect(rangee('a').classList.contains('open')).toBe(true);
    toucher(carte('b'), 'touchstart', 0, 0);
    expect(rangee('a').classList.contains('open')).toBe(false);
    geste(carte('a'), [[-200, 0]]);
    toucher(carte('b'), 'touchstart', 0, 0, 2);
    expect(rangee('a').classList.contains('open')).toBe(false);
  });

  test('past the open actions the card follows at a third of the finger', () => {
    toucher(carte('a'), 'touchstart', 0, 0);
    toucher(carte('a'), 'touchmove', -282, 0);
    expect(carte('a').style.transform).toBe('translateX(-262px)');
  });
});
