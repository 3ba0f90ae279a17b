// The few drawn icons of the list: logo, menu dots and filter funnel.
// They take the current text colour, so the theme decides their colour.

import { svg } from '../dom';

export function logo(): SVGElement {
  return svg(
    'svg',
    { class: 'logo', viewBox: '0 0 150 34', height: 34, 'aria-hidden': 'true', fill: 'currentColor' },
    svg('path', { d: 'M4 30C4 14 14 4 30 4c0 16-10 26-26 26z' }),
    svg('path', { d: 'M8 26L22 12', stroke: 'var(--surface)', 'stroke-width': 2.2, 'stroke-linecap': 'round', fill: 'none' }),
    mot(),
  );
}

function mot(): SVGElement {
  const texte = svg('text', { x: 38, y: 25, 'font-family': 'Manrope, sans-serif', 'font-weight': 700, 'font-size': 22 });
  texte.textContent = 'Fieldleaf';
  return texte;
}

export function troisPoints(): SVGElement {
  return svg(
    'svg',
    { viewBox: '0 0 24 24', width: 22, height: 22, 'aria-hidden': 'true', fill: 'currentColor' },
    svg('circle', { cx: 12, cy: 5, r: 2 }),
    svg('circle', { cx: 12, cy: 12, r: 2 }),
    svg('circle', { cx: 12, cy: 19, r: 2 }),
  );
}

export function entonnoir(): SVGElement {
  return svg(
    'svg',
    { viewBox: '0 0 24 24', width: 18, height: 18, 'aria-hidden': 'true', fill: 'currentColor' },
    svg('path', { d: 'M3 4h18l-7 8.5V19l-4 2v-8.5z' }),
  );
}
