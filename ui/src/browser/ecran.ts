// What the shell expects from a screen builder.

export interface Ecran {
  /** The element that replaces the whole content of the root element. */
  element: HTMLElement;
  /** Called once the element is in the page (focus, measurements). */
  affiche?: () => void;
  /** Awaited before the screen is replaced (the note screen saves pending edits there). */
  quitter?: () => Promise<void>;
  /** Releases the listeners the screen put outside its own element. */
  liberer?: () => void;
  /** The store changed while the screen is shown: it refreshes itself in place. */
  rafraichir?: () => void;
  /**
   * A screen that has it is kept, with its scroll position, under the screens
   * opened from it, and shown again as it was on Back; this is called then
   * (instead of `affiche`) so that it refreshes what it shows.
   */
  reprendre?: () => void;
}
