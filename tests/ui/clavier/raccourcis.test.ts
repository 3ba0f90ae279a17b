import { describe, expect, test } from 'vitest';
import { actionDeTouche, avecRaccourci, commandeDeTouche, estChamp, touches } from '../../../ui/src/browser/clavier/raccourcis';
import { changerLangue, initialiser } from '../../../ui/src/common/i18n';

type Touche = { key: string; ctrlKey?: boolean; metaKey?: boolean; altKey?: boolean; shiftKey?: boolean };
const touche = (t: Touche) => ({ ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, ...t });

describe('screen shortcuts', () => {
  test.each<[Touche, string | null]>([
    [{ key: 'n', ctrlKey: true }, 'nouvelle'],
    [{ key: 'N', ctrlKey: true }, 'nouvelle'], // Caps Lock on
    [{ key: 'n', metaKey: true }, 'nouvelle'],
    [{ key: 'f', ctrlKey: true }, 'chercher'],
    [{ key: 'w', ctrlKey: true }, 'retour'],
    [{ key: ',', ctrlKey: true }, 'reglages'],
    [{ key: 'Delete' }, 'supprimer'],
    [{ key: 'F2' }, 'renommer'],
    // Not theirs: other modifiers, plain letters, the editor's and the host's keys.
    [{ key: 'n' }, null],
    [{ key: 'N', ctrlKey: true, shiftKey: true }, null],
    [{ key: 'n', ctrlKey: true, altKey: true }, null],
    [{ key: 'Delete', shiftKey: true }, null],
    [{ key: 'Delete', ctrlKey: true }, null],
    [{ key: 'F2', altKey: true }, null],
    [{ key: 'b', ctrlKey: true }, null],
    [{ key: 'q', ctrlKey: true }, null],
    [{ key: 'Escape' }, null],
  ])('%j → %s', (t, attendu) => {
    expect(actionDeTouche(touche(t))).toBe(attendu);
  });
});

describe('editor shortcuts', () => {
  test.each<[Touche, string | null]>([
    [{ key: 'b', ctrlKey: true }, 'bold'],
    [{ key: 'i', ctrlKey: true }, 'italic'],
    [{ key: 'u', ctrlKey: true }, 'underline'],
    [{ key: 'X', ctrlKey: true, shiftKey: true }, 'strikeThrough'],
    [{ key: 'L', ctrlKey: true, shiftKey: true }, 'case'],
    [{ key: 'x', ctrlKey: true }, null], // cut stays cut
    [{ key: 'l', ctrlKey: true }, null],
    [{ key: 'B', ctrlKey: true, shiftKey: true }, null],
    [{ key: 'b', ctrlKey: true, altKey: true }, null], // AltGr combinations type characters
    [{ key: 'b' }, null],
  ])('%j → %s', (t, attendu) => {
    expect(commandeDeTouche(touche(t))).toBe(attendu);
  });
});

describe('fields that Escape leaves first', () => {
  const el = (html: string) => {
    const div = document.createElement('div');
    div.innerHTML = html;
    document.body.replaceChildren(div);
    return div.firstElementChild;
  };
  test.each([
    ['<input type="text">', true],
    ['<input type="search">', true],
    ['<input>', true],
    ['<textarea></textarea>', true],
    ['<select><option>a</option></select>', true],
    ['<div contenteditable="true">x</div>', true],
    ['<input type="checkbox">', false],
    ['<input type="button">', false],
    ['<button>x</button>', false],
    ['<a href="#">x</a>', false],
    ['<div contenteditable="false">x</div>', false],
  ])('%s → %s', (html, attendu) => {
    expect(estChamp(el(html))).toBe(attendu);
  });
  test('no element is no field', () => {
    expect(estChamp(null)).toBe(false);
  });
});

describe('tooltips name the keys in the user language', () => {
  const catalogues = {
    fr: { clavier: { ctrl: 'Ctrl', maj: 'Maj', infobulle: '{{nom}} ({{touches}})' } },
    de: { clavier: { ctrl: 'Strg', maj: 'Umschalt', infobulle: '{{nom}} ({{touches}})' } },
  };
  test.each([
    ['fr', 'N', false, 'Nouvelle note (Ctrl+N)'],
    ['fr', 'X', true, 'Nouvelle note (Ctrl+Maj+X)'],
    ['de', 'N', false, 'Nouvelle note (Strg+N)'],
    ['de', 'L', true, 'Nouvelle note (Strg+Umschalt+L)'],
  ])('%s %s shift=%s → %s', async (langue, lettre, shift, attendu) => {
    await initialiser('fr', [], catalogues);
    await changerLangue(langue, []);
    expect(avecRaccourci('Nouvelle note', touches(lettre, shift))).toBe(attendu);
  });
});
