import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { construireNote } from '../../../ui/src/browser/note/ecran-note';
import type { Ecran } from '../../../ui/src/browser/ecran';
import { Depot } from '../../../ui/src/common/depot';
import { initialiser } from '../../../ui/src/common/i18n';
import { creerPlateforme } from '../../../ui/src/common/plateforme';
import { creerServices } from '../../../ui/src/services';
import type { Bloc } from '../../../ui/src/common/types';
import { attendre } from '../aides/faux-hote';
import { fauxNote, type FauxNoteCoeur } from '../note/faux-note';

let coeur: FauxNoteCoeur;
let ecran: Ecran;
let racine: HTMLElement;

async function ouvrir(blocs: Bloc[]): Promise<void> {
  coeur = fauxNote(blocs);
  const depot = new Depot(coeur.pont);
  const plateforme = await creerPlateforme(coeur.pont);
  ecran = await construireNote({ depot, plateforme, id: 'n1', retour: async () => undefined, services: creerServices(depot, plateforme) });
  racine = document.createElement('div');
  racine.appendChild(ecran.element);
  document.body.appendChild(racine);
  ecran.affiche?.();
}

async function jusqua(condition: () => boolean, ms = 5000): Promise<void> {
  const fin = Date.now() + ms;
  while (!condition() && Date.now() < fin) await attendre(10);
}

const $ = <T extends Element = HTMLElement>(s: string) => racine.querySelector<T>(s)!;
const $$ = (s: string) => Array.from(racine.querySelectorAll<HTMLElement>(s));
const appels = (operation: string) => coeur.appels.filter((a) => a.operation === operation).length;
const texte = (id: string, t = ''): Bloc => ({ id, type: 'texte', texte: t });
const photo = (id: string, extra: Partial<Bloc> = {}): Bloc => ({ id, type: 'photo', cle: 'h' + id, texte: '', ...extra });
const touche = (cible: Element, key: string, options: KeyboardEventInit = {}): boolean =>
  cible.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...options }));
const curseur = (noeud: Node, decalage: number) => document.getSelection()!.collapse(noeud, decalage);

// The engine's formatting commands: happy-dom has none.
let actifs: Set<string>;
const commandes: Array<[string, string | undefined]> = [];

beforeEach(async () => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(HTMLImageElement.prototype, 'decode').mockResolvedValue(undefined);
  actifs = new Set();
  commandes.length = 0;
  Object.assign(document, {
    execCommand: (nom: string, _ui: boolean, valeur?: string) => {
      commandes.push([nom, valeur]);
      if (nom !== 'styleWithCSS') actifs.has(nom) ? actifs.delete(nom) : actifs.add(nom);
      return true;
    },
    queryCommandState: (nom: string) => actifs.has(nom),
  });
  await initialiser('fr', [], {
    fr: {
      clavier: { ctrl: 'Ctrl', maj: 'Maj', infobulle: '{{nom}} ({{touches}})' },
      note: { cocherCarte: 'Sélectionner la carte {{n}}', poubelleCarte: 'Supprimer la carte {{n}}', photo: 'Photo' },
    },
  });
});
afterEach(async () => {
  await ecran?.quitter?.();
  document.body.replaceChildren();
});

describe('no double additions', () => {
  test('"Texte" pushed twice while the first card is being added gives one card', async () => {
    await ouvrir([]);
    const bouton = $('.ajout-texte');
    bouton.click();
    bouton.click();
    await jusqua(() => $$('.text-block').length > 0);
    await attendre(50);
    expect(appels('ajouterTexte')).toBe(1);
    expect($$('.text-block')).toHaveLength(1);
    // Once stored and shown, the next push adds again.
    bouton.click();
    await jusqua(() => $$('.text-block').length === 2);
    expect(appels('ajouterTexte')).toBe(2);
  });
});

describe('accessible names say which card', () => {
  test('selection and delete controls carry the card number in page order, group members included', async () => {
    await ouvrir([texte('a', 'x'), { id: 'g', type: 'groupe', texte: 'Salon' }, { ...photo('p1'), groupe: 'g' }, photo('p2')]);
    const noms = $$('.block[data-id] > .rail .select-dot').map((c) => c.getAttribute('aria-label'));
    expect(noms).toEqual(['Sélectionner la carte 1', 'Sélectionner la carte 2', 'Sélectionner la carte 3']);
    expect($$('.block[data-id] > .rail .trash').map((c) => c.getAttribute('aria-label'))).toEqual([
      'Supprimer la carte 1',
      'Supprimer la carte 2',
      'Supprimer la carte 3',
    ]);
  });

  test('a photo is described by its comment, and as "Photo" without one', async () => {
    await ouvrir([photo('p1', { texte: 'Fissure au plafond' }), photo('p2')]);
    expect($$('img.vignette').map((i) => i.getAttribute('alt'))).toEqual(['Fissure au plafond', 'Photo']);
  });

  test('a photo is reached with Tab and takes Enter and Space (the viewer itself: e2e_clavier)', async () => {
    await ouvrir([photo('p1', { texte: 'Fissure au plafond' })]);
    const img = $('img.vignette');
    expect([img.tabIndex, img.getAttribute('role')]).toEqual([0, 'button']);
    expect([touche(img, 'Enter'), touche(img, ' '), touche(img, 'Enter', { ctrlKey: true })]).toEqual([false, false, true]);
  });
});

describe('editor keys', () => {
  async function editeur(contenu: string): Promise<HTMLElement> {
    await ouvrir([texte('t1', 'x')]);
    const ed = $('.rich');
    ed.innerHTML = contenu;
    ed.focus();
    ed.dispatchEvent(new FocusEvent('focusin', { bubbles: true }));
    return ed;
  }
  const bouton = (f: string) => $(`.format-bar [data-f="${f}"]`);

  test('an idle editor measures nothing: the bar follows the page for a moment after a change, then rests', async () => {
    const images = vi.spyOn(window, 'requestAnimationFrame');
    const ed = await editeur('<div>mot</div>');
    await attendre(1000);
    const auRepos = images.mock.calls.length;
    await attendre(300);
    expect(images.mock.calls.length).toBe(auRepos);
    // Typing wakes it; it rests again afterwards.
    ed.dispatchEvent(new InputEvent('input', { bubbles: true }));
    await attendre(100);
    expect(images.mock.calls.length).toBeGreaterThan(auRepos);
    await attendre(1000);
    const apres = images.mock.calls.length;
    await attendre(300);
    expect(images.mock.calls.length).toBe(apres);
  });

  test.each([
    ['b', false, 'bold'],
    ['i', false, 'italic'],
    ['u', false, 'underline'],
    ['X', true, 'strikeThrough'],
  ])('Ctrl+%s (shift %s) runs %s once and the button shows it pressed, then not', async (key, shiftKey, nom) => {
    const ed = await editeur('<div>mot</div>');
    curseur(ed.firstChild!.firstChild!, 1);
    expect(bouton(nom).getAttribute('aria-pressed')).toBe('false');
    expect(touche(ed, key, { ctrlKey: true, shiftKey })).toBe(false);
    expect(commandes.filter(([n]) => n === nom)).toHaveLength(1);
    expect(bouton(nom).getAttribute('aria-pressed')).toBe('true');
    expect(bouton(nom).classList.contains('on')).toBe(true);
    touche(ed, key, { ctrlKey: true, shiftKey });
    expect(bouton(nom).getAttribute('aria-pressed')).toBe('false');
  });

  test('the tooltips name the shortcuts', async () => {
    await editeur('<div>mot</div>');
    expect(bouton('bold').title).toBe('riche.gras (Ctrl+B)');
    expect(bouton('bold').getAttribute('aria-label')).toBe('riche.gras');
    expect(bouton('strikeThrough').title).toBe('riche.barre (Ctrl+Maj+X)');
    expect(bouton('box').title).toBe('riche.case (Ctrl+Maj+L)');
  });

  test('Ctrl+Shift+L makes the caret line a checklist item, and again plain', async () => {
    const ed = await editeur('<div>lait</div><div>pain</div>');
    curseur(ed.children[1].firstChild!, 2);
    expect(touche(ed, 'L', { ctrlKey: true, shiftKey: true })).toBe(false);
    expect(Array.from(ed.children, (l) => l.textContent)).toEqual(['lait', '⬜ pain']);
    touche(ed, 'L', { ctrlKey: true, shiftKey: true });
    expect(Array.from(ed.children, (l) => l.textContent)).toEqual(['lait', 'pain']);
  });

  test.each([
    // Caret at the line's start (Home): Space ticks, and the ticked line goes after its run.
    [0, true, ['⬜ b', '✅ a']],
    [1, true, ['⬜ b', '✅ a']],
    // Right after the mark Space types a space as usual.
    [2, false, ['⬜ a', '⬜ b']],
    [3, false, ['⬜ a', '⬜ b']],
  ])('Space at offset %i of "⬜ a": handled %s → %j', async (decalage, pris, attendu) => {
    const ed = await editeur('<div>⬜ a</div><div>⬜ b</div>');
    curseur(ed.firstChild!.firstChild!, decalage);
    expect(touche(ed, ' ')).toBe(!pris);
    expect(Array.from(ed.children, (l) => l.textContent)).toEqual(attendu);
  });

  test('a ticked item is saved like typed text', async () => {
    const ed = await editeur('<div>⬜ a</div>');
    curseur(ed.firstChild!.firstChild!, 0);
    touche(ed, ' ');
    await ecran.quitter?.();
    expect(coeur.note.blocs[0].texte).toContain('✅ a');
  });
});
