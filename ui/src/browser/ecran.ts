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
}
