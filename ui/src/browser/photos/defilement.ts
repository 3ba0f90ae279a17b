// Full-window layers (photo viewer, drawing tool) stop the page below from
// scrolling; it scrolls again once the last of them is gone, whatever order
// they close in.

let couches = 0;

/** Stops page scrolling; the returned function releases this layer's hold (once). */
export function bloquerDefilement(): () => void {
  couches++;
  document.body.classList.add('defilement-bloque');
  let libere = false;
  return () => {
    if (libere) return;
    libere = true;
    couches--;
    if (couches === 0) document.body.classList.remove('defilement-bloque');
  };
}
