import { beforeEach, describe, expect, test } from 'vitest';
import { basculerCase, cocherParClic, continuerListe } from '../../../ui/src/browser/editeur/cases';
import { normaliserLignes, viderSiVide } from '../../../ui/src/browser/editeur/lignes';
import { longueurMarque } from '../../../ui/src/common/marques';

let ed: HTMLElement;

beforeEach(() => {
  document.body.replaceChildren();
  ed = document.createElement('div');
  ed.contentEditable = 'true';
  document.body.appendChild(ed);
});

function textes(): string[] {
  return Array.from(ed.children).map((l) => l.textContent ?? '');
}

function curseur(noeud: Node, decalage: number): void {
  document.getSelection()!.collapse(noeud, decalage);
}

function premierTexteDe(i: number): Text {
  return ed.children[i].firstChild as Text;
}

describe('mark length', () => {
  test.each([
    ['⬜ a', 2],
    ['✅\uFE0F a', 3],
    ['✅a', 1],
    ['✅\uFE0F', 2],
    ['a ⬜', 0],
    ['', 0],
  ])('%j → %i', (texte, attendu) => {
    expect(longueurMarque(texte)).toBe(attendu);
  });
});

describe('line normalisation', () => {
  test('bare text, inline elements and breaks at the top level become lines', () => {
    ed.innerHTML = 'a<b>b</b><br>c<div>d</div><br>';
    normaliserLignes(ed);
    expect(ed.innerHTML).toBe('<div>a<b>b</b></div><div>c</div><div>d</div><div><br></div>');
  });

  test('the caret stays in its text node', () => {
    ed.innerHTML = 'abc';
    const t = ed.firstChild as Text;
    curseur(t, 2);
    normaliserLignes(ed);
    const sel = document.getSelection()!;
    expect(sel.focusNode).toBe(t);
    expect(sel.focusOffset).toBe(2);
  });

  test('an editor holding only lines is left alone', () => {
    ed.innerHTML = '<div>a</div><div><br></div>';
    normaliserLignes(ed);
    expect(ed.innerHTML).toBe('<div>a</div><div><br></div>');
  });
});

describe('emptying', () => {
  test.each([
    ['<div><br></div>', ''],
    ['<br>', ''],
    ['<div><br></div><div><br></div>', '<div><br></div><div><br></div>'],
    ['<div>a</div>', '<div>a</div>'],
  ])('%s → %s', (avant, apres) => {
    ed.innerHTML = avant;
    viderSiVide(ed);
    expect(ed.innerHTML).toBe(apres);
  });
});

describe('ticking by a click', () => {
  test('ticking a in ⬜ a, ⬜ b, ✅ c gives ⬜ b, ✅ c, ✅ a; unticking c then gives ⬜ b, ⬜ c, ✅ a', () => {
    ed.innerHTML = '<div>⬜ a</div><div>⬜ b</div><div>✅ c</div>';
    curseur(premierTexteDe(0), 1);
    expect(cocherParClic(ed)).toBe(true);
    expect(textes()).toEqual(['⬜ b', '✅ c', '✅ a']);
    const sel = document.getSelection()!;
    expect(sel.focusOffset).toBe(2);

    curseur(premierTexteDe(1), 0);
    expect(cocherParClic(ed)).toBe(true);
    expect(textes()).toEqual(['⬜ b', '⬜ c', '✅ a']);
  });

  test('unticking a line with the variation selector at offset 2 moves it above the first ticked line of its run', () => {
    ed.innerHTML = '<div>titre</div><div>⬜ a</div><div>✅ b</div><div>✅\uFE0F c</div><div>fin</div>';
    curseur(premierTexteDe(3), 2);
    expect(cocherParClic(ed)).toBe(true);
    expect(textes()).toEqual(['titre', '⬜ a', '⬜\uFE0F c', '✅ b', 'fin']);
  });

  test('a ticked line stays inside its run, not past a plain line', () => {
    ed.innerHTML = '<div>⬜ a</div><div>⬜ b</div><div>plain</div><div>⬜ z</div>';
    curseur(premierTexteDe(0), 0);
    cocherParClic(ed);
    expect(textes()).toEqual(['⬜ b', '✅ a', 'plain', '⬜ z']);
  });

  test('a click after the mark only places the caret', () => {
    ed.innerHTML = '<div>⬜ abc</div>';
    curseur(premierTexteDe(0), 3);
    expect(cocherParClic(ed)).toBe(false);
    expect(textes()).toEqual(['⬜ abc']);
  });
});

describe('box button', () => {
  test('adds a mark to the caret line, then removes it', () => {
    ed.innerHTML = '<div>achat</div>';
    curseur(premierTexteDe(0), 2);
    basculerCase(ed);
    expect(textes()).toEqual(['⬜ achat']);
    basculerCase(ed);
    expect(textes()).toEqual(['achat']);
  });

  test('an empty line gets a mark with the caret after it', () => {
    ed.innerHTML = '<div><br></div>';
    curseur(ed.firstChild!, 0);
    basculerCase(ed);
    expect(ed.innerHTML).toBe('<div>⬜ <br></div>');
    const sel = document.getSelection()!;
    expect(sel.focusOffset).toBe(2);
  });

  test('with no line at all a new line is appended', () => {
    ed.innerHTML = '';
    curseur(document.body, 0);
    basculerCase(ed);
    expect(textes()).toEqual(['⬜ ']);
  });
});

describe('continuation on Enter', () => {
  test('Enter after an item with text starts an open item', () => {
    ed.innerHTML = '<div>✅ fait</div><div><br></div>';
    curseur(ed.children[1], 0);
    continuerListe(ed);
    expect(textes()).toEqual(['✅ fait', '⬜ ']);
  });

  test('Enter on an empty item ends the list: its mark and the new line go', () => {
    ed.innerHTML = '<div>⬜ a</div><div>⬜ </div><div><br></div>';
    curseur(ed.children[2], 0);
    continuerListe(ed);
    expect(ed.innerHTML).toBe('<div>⬜ a</div><div><br></div>');
  });

  test('Enter after a plain line changes nothing', () => {
    ed.innerHTML = '<div>texte</div><div><br></div>';
    curseur(ed.children[1], 0);
    continuerListe(ed);
    expect(ed.innerHTML).toBe('<div>texte</div><div><br></div>');
  });
});
