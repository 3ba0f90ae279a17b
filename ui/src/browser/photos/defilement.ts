// Full-window layers (photo viewer, drawing tool) stop the page below from
// scrolling; it scrolls again once the last of them is gone, whatever order
// they close in. The drawing tool holds the page the same way (inline style).

const COUCHES = '.lightbox, .draw';

export function bloquerDefilement(): void {
  document.body.style.overflow = 'hidden';
}

/** Call once the layer has left the page. */
export function libererDefilement(): void {
  if (!document.querySelector(COUCHES)) document.body.style.overflow = '';
}
