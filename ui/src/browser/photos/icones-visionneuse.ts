// The drawn icons of the photo viewer's lower bar: previous and next, zoom in
// and out, fit. Lines in the current text colour, so they need no font.

import { svg } from '../dom';

function icone(...traces: string[]): SVGElement {
  return svg(
    'svg',
    {
      viewBox: '0 0 24 24',
      width: 22,
      height: 22,
      'aria-hidden': 'true',
      fill: 'none',
      stroke: 'currentColor',
      'stroke-width': 2.2,
      'stroke-linecap': 'round',
      'stroke-linejoin': 'round',
    },
    ...traces.map((d) => svg('path', { d })),
  );
}

const LOUPE = ['M10.5 4a6.5 6.5 0 1 1 0 13a6.5 6.5 0 1 1 0-13z', 'M15.5 15.5L21 21'];

export const iconePrecedente = (): SVGElement => icone('M15 5l-7 7l7 7');
export const iconeSuivante = (): SVGElement => icone('M9 5l7 7l-7 7');
export const iconeAgrandir = (): SVGElement => icone(...LOUPE, 'M7.5 10.5h6', 'M10.5 7.5v6');
export const iconeReduire = (): SVGElement => icone(...LOUPE, 'M7.5 10.5h6');
/** Four corners: the whole picture in the window. */
export const iconeAjuster = (): SVGElement =>
  icone('M4 9V4h5', 'M15 4h5v5', 'M20 15v5h-5', 'M9 20H4v-5');
