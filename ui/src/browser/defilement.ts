// Full-window layers (photo viewer, drawing tool, 3D viewer) stop the page below from
// scrolling; it scrolls again once the last of them is gone, whatever order
// they close in. While one is open the page gives up the scrollbar's room it
// always keeps (scrollbar-gutter): with the page held still, the web view
// still paints that empty gutter over the layer's right edge, which would
// cut the buttons there.

const COUCHES = '.lightbox, .draw, .maquette';

export function bloquerDefilement(): void {
  document.body.style.overflow = 'hidden';
  document.documentElement.style.scrollbarGutter = 'auto';
}

/** Call once the layer has left the page. */
export function libererDefilement(): void {
  if (document.querySelector(COUCHES)) return;
  document.body.style.overflow = '';
  document.documentElement.style.scrollbarGutter = '';
}
