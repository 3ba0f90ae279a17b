import { afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { installerHistoriques, pointA, positionDans, sensDeTouche } from '../../../ui/src/browser/clavier/historique-champs';
import { annulerParToast, retirerToast, toast } from '../../../ui/src/browser/toast';
import { initialiser } from '../../../ui/src/common/i18n';
import { attendre } from '../aides/faux-hote';

let retirer: () => void;
let titre: HTMLInputElement;
let carte: HTMLElement;
let bouton: HTMLButtonElement;
let saisies: string[];

beforeAll(async () => {
  await initialiser('fr', ['fr'], {});
});

beforeEach(() => {
  document.body.innerHTML = '<input class="titre" type="text"><div class="rich" contenteditable="true"></div><button>b</button>';
  titre = document.querySelector('input')!;
  carte = document.querySelector('.rich')!;
  bouton = document.querySelector('button')!;
  saisies = [];
  // What the page would save: every input event, ours included.
  titre.addEventListener('input', () => saisies.push(titre.value));
  carte.addEventListener('input', () => saisies.push(carte.innerHTML));
  retirer = installerHistoriques(document, () => void annulerParToast());
});

afterEach(() => {
  retirer();
  retirerToast();
  document.body.innerHTML = '';
});

/** Types `texte` at the end of the focused field, one input event a letter (or one for all), each in its own turn. */
async function taper(champ: HTMLInputElement | HTMLElement, texte: string, parLettre = true): Promise<void> {
  for (const c of parLettre ? texte : [texte]) {
    champ.dispatchEvent(new InputEvent('beforeinput', { bubbles: true, cancelable: true, inputType: 'insertText', data: c }));
    if (champ instanceof HTMLInputElement) {
      champ.value += c;
      champ.setSelectionRange(champ.value.length, champ.value.length);
    } else {
      const ligne = champ.lastElementChild ?? champ.appendChild(document.createElement('div'));
      ligne.textContent = (ligne.textContent ?? '') + c;
      document.getSelection()!.collapse(ligne.firstChild!, ligne.textContent.length);
    }
    champ.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText', data: c }));
    await attendre(1);
  }
}

/** Presses a key on the focused element (the body when none); true when the page let its default run. */
function touche(key: string, options: KeyboardEventInit = {}): boolean {
  const cible = document.activeElement ?? document.body;
  return cible.dispatchEvent(new KeyboardEvent('keydown', { key, ctrlKey: true, bubbles: true, cancelable: true, ...options }));
}

const valeur = (champ: HTMLInputElement | HTMLElement) => (champ instanceof HTMLInputElement ? champ.value : champ.textContent);

describe('undo stays in the focused field', () => {
  test.each<[string, () => HTMLInputElement | HTMLElement]>([
    ['title', () => titre],
    ['text card', () => carte],
  ])('%s: Ctrl+Z after leaving the field changes nothing; inside it, goes back word by word to the text it was opened with', async (_nom, champ) => {
    const c = champ();
    c.focus();
    await taper(c, 'Une ligne');
    bouton.focus();
    await attendre(1);
    const avant = saisies.length;
    expect(touche('z')).toBe(false);
    expect(valeur(c)).toBe('Une ligne');
    expect(saisies.length).toBe(avant);

    // Opened again: its history starts at "Une ligne".
    c.focus();
    await taper(c, ' de texte');
    expect(touche('z')).toBe(false);
    expect(valeur(c)).toBe('Une ligne de');
    touche('z');
    expect(valeur(c)).toBe('Une ligne');
    touche('z');
    expect(valeur(c)).toBe('Une ligne');
    // Each undo was announced, so the page saved what is shown.
    expect(saisies.at(-1)).toContain('Une ligne');
    touche('y');
    expect(valeur(c)).toBe('Une ligne de');
    touche('z', { shiftKey: true });
    expect(valeur(c)).toBe('Une ligne de texte');
    touche('y');
    expect(valeur(c)).toBe('Une ligne de texte');
  });

  test('an undo in one field never reaches another', async () => {
    titre.focus();
    await taper(titre, 'Titre');
    carte.focus();
    await taper(carte, 'abc');
    touche('z');
    touche('z');
    expect(carte.textContent).toBe('');
    expect(titre.value).toBe('Titre');
  });

  test('the native Undo and Redo (context menu) are stopped and run the field’s own history', async () => {
    titre.focus();
    await taper(titre, 'mot');
    for (const [inputType, attendu] of [['historyUndo', ''], ['historyRedo', 'mot']] as const) {
      const ev = new InputEvent('beforeinput', { bubbles: true, cancelable: true, inputType });
      titre.dispatchEvent(ev);
      expect(ev.defaultPrevented).toBe(true);
      expect(titre.value).toBe(attendu);
    }
  });

  test.each<[string, () => Promise<void>, string]>([
    ['a tick the editor makes without typing', async () => {
      carte.firstElementChild!.textContent = '☐ lait';
    }, '☐ lait'],
    ['a paste, though the editor inserts it as typed text', async () => {
      carte.dispatchEvent(new Event('paste', { bubbles: true }));
      await taper(carte, 'frais', false);
    }, 'laitfrais'],
  ])('%s is a step of its own', async (_nom, changer, apres) => {
    carte.focus();
    await taper(carte, 'lait');
    await changer();
    await attendre(1);
    expect(carte.textContent).toBe(apres);
    touche('z');
    expect(carte.textContent).toBe('lait');
    touche('z');
    expect(carte.textContent).toBe('');
  });
});

describe('Ctrl+Z outside a field', () => {
  test.each<[string, boolean, string, number]>([
    ['runs the toast’s Undo', true, '', 1],
    ['not another action (Retry)', false, '', 0],
    ['not under a sheet', true, '<div class="sheet-backdrop"></div>', 0],
    ['not over a dialog with an undo of its own (drawing, wire tracing)', true, '<div role="dialog" aria-modal="true"></div>', 0],
  ])('%s', (_nom, annule, dessus, fois) => {
    const faire = vi.fn();
    toast('message', annule ? { texte: 'Annuler', annule, faire } : { texte: 'Réessayer', faire });
    if (dessus) document.body.insertAdjacentHTML('beforeend', dessus);
    bouton.focus();
    expect(touche('z')).toBe(false);
    expect(faire).toHaveBeenCalledTimes(fois);
    // Once run, the toast is gone: a second Ctrl+Z does nothing more.
    touche('z');
    expect(faire).toHaveBeenCalledTimes(fois);
  });
});

describe('keys', () => {
  test.each<[string, KeyboardEventInit, string | null]>([
    ['Ctrl+Z', { key: 'z', ctrlKey: true }, 'annuler'],
    ['Ctrl+Z with caps lock', { key: 'Z', ctrlKey: true }, 'annuler'],
    ['Ctrl+Shift+Z', { key: 'Z', ctrlKey: true, shiftKey: true }, 'retablir'],
    ['Ctrl+Y', { key: 'y', ctrlKey: true }, 'retablir'],
    ['Ctrl+Alt+Z (a layout’s character)', { key: 'z', ctrlKey: true, altKey: true }, null],
    ['Z alone', { key: 'z' }, null],
  ])('%s', (_nom, init, sens) => {
    expect(sensDeTouche(new KeyboardEvent('keydown', init))).toBe(sens);
  });
});

describe('an editor’s caret as a position in its text', () => {
  test('every caret place maps to a position and back to the same place', () => {
    const ed = document.createElement('div');
    ed.innerHTML = '<div>ab<b>c</b></div><div><br></div><div>de</div>';
    const places: Array<[Node, number]> = [];
    const parcourir = (n: Node): void => {
      if (n.nodeType === Node.TEXT_NODE) for (let i = 0; i <= (n as Text).length; i++) places.push([n, i]);
      else n.childNodes.forEach(parcourir);
    };
    parcourir(ed);
    places.push([ed.children[1]!, 0]);
    const positions = places.map(([n, o]) => positionDans(ed, n, o));
    // "ab|c" at the end of "ab" and the start of "c" are the same place.
    expect(positions).toEqual([1, 2, 3, 3, 4, 7, 8, 9, 5]);
    for (const [i, [n, o]] of places.entries()) {
      const [pn, po] = pointA(ed, positions[i]!);
      expect(positionDans(ed, pn, po)).toBe(positions[i]);
      if (n.nodeType === Node.TEXT_NODE && i !== 3) expect([pn, po]).toEqual([n, o]);
    }
  });
});
