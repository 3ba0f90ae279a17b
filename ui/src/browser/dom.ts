// The element builder every screen uses: h(tag, attributes, ...children).
// User text always goes in as children (text nodes), never as markup; the
// `innerHTML` property is only for the sanitised markup the core returns.

export type Enfant = Node | string | number | null | undefined | false | Enfant[];
export type Attributs = Record<string, unknown> | null | undefined;

export function h<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  attributs?: Attributs,
  ...enfants: Enfant[]
): HTMLElementTagNameMap[K];
export function h(tag: string, attributs?: Attributs, ...enfants: Enfant[]): HTMLElement;
export function h(tag: string, attributs?: Attributs, ...enfants: Enfant[]): HTMLElement {
  const el = document.createElement(tag);
  appliquer(el, attributs);
  ajouter(el, enfants);
  return el;
}

/** SVG elements (icons), built the same way in the SVG namespace. */
export function svg(tag: string, attributs?: Record<string, string | number>, ...enfants: Element[]): SVGElement {
  const el = document.createElementNS('http://www.w3.org/2000/svg', tag);
  for (const [nom, valeur] of Object.entries(attributs ?? {})) el.setAttribute(nom, String(valeur));
  for (const e of enfants) el.appendChild(e);
  return el;
}

// Whether a name is a property of an element is asked for every attribute of
// every row; the answer only depends on the tag, so it is kept.
const proprietes = new Map<string, boolean>();
function estPropriete(el: HTMLElement, nom: string): boolean {
  if (nom === 'list' || nom.includes('-')) return false;
  const cle = el.tagName + ' ' + nom;
  let reponse = proprietes.get(cle);
  if (reponse === undefined) proprietes.set(cle, (reponse = nom in el));
  return reponse;
}

function appliquer(el: HTMLElement, attributs: Attributs): void {
  if (!attributs) return;
  for (const [nom, valeur] of Object.entries(attributs)) {
    if (valeur === null || valeur === undefined || valeur === false) continue;
    if (nom.startsWith('on') && typeof valeur === 'function') {
      el.addEventListener(nom.slice(2), valeur as EventListener);
    } else if (nom === 'class') {
      el.className = String(valeur);
    } else if (estPropriete(el, nom)) {
      (el as unknown as Record<string, unknown>)[nom] = valeur;
    } else {
      el.setAttribute(nom, valeur === true ? '' : String(valeur));
    }
  }
}

function ajouter(el: Node, enfants: Enfant[]): void {
  for (const enfant of enfants) {
    if (enfant === null || enfant === undefined || enfant === false || enfant === '') continue;
    if (Array.isArray(enfant)) ajouter(el, enfant);
    else if (enfant instanceof Node) el.appendChild(enfant);
    else el.appendChild(document.createTextNode(String(enfant)));
  }
}

/** Listens and returns the function that stops listening, for widgets that own their listeners. */
export function ecouter<K extends keyof HTMLElementEventMap>(
  cible: EventTarget,
  type: K | string,
  rappel: (e: HTMLElementEventMap[K]) => void,
  options?: AddEventListenerOptions | boolean,
): () => void {
  cible.addEventListener(type, rappel as EventListener, options);
  return () => cible.removeEventListener(type, rappel as EventListener, options);
}

/** Appends children as the builder does (flattened, empty ones skipped). */
export function remplir(el: Node, ...enfants: Enfant[]): void {
  ajouter(el, enfants);
}
