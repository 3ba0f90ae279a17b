// Checklist lines: the box button, ticking by a click on the mark, and the
// continuation of a list on Enter. A line is an item when its first text
// starts with a mark; ticked items gather at the bottom of their run.

import { MARQUE_NOUVELLE, basculerMarque, estCochee, longueurMarque } from '../../common/marques';
import { garderLigneVisible, ligneDuCurseur, lignes, normaliserLignes, placerCurseur, premierTexte } from './lignes';

function marqueDe(ligne: Element): number {
  const t = premierTexte(ligne);
  return t ? longueurMarque(t.data) : 0;
}

function estCocheeLigne(ligne: Element): boolean {
  const t = premierTexte(ligne);
  return !!t && longueurMarque(t.data) > 0 && estCochee(t.data);
}

/** Puts a mark before the text of `ligne`, with the caret right after it. */
function poserMarque(ligne: HTMLElement): void {
  const texte = premierTexte(ligne);
  if (texte) {
    texte.insertData(0, MARQUE_NOUVELLE);
    placerCurseur(texte, MARQUE_NOUVELLE.length);
  } else {
    const nouveau = ligne.ownerDocument.createTextNode(MARQUE_NOUVELLE);
    ligne.insertBefore(nouveau, ligne.firstChild);
    placerCurseur(nouveau, MARQUE_NOUVELLE.length);
  }
}

/** The box button: the caret's line becomes an item, or stops being one. */
export function basculerCase(ed: HTMLElement): void {
  normaliserLignes(ed);
  let ligne = ligneDuCurseur(ed);
  if (!ligne) {
    ligne = ed.ownerDocument.createElement('div');
    ligne.appendChild(ed.ownerDocument.createElement('br'));
    ed.appendChild(ligne);
  }
  const texte = premierTexte(ligne);
  const longueur = texte ? longueurMarque(texte.data) : 0;
  if (texte && longueur > 0) {
    texte.deleteData(0, longueur);
    garderLigneVisible(ligne);
    placerCurseur(texte, 0);
  } else {
    poserMarque(ligne);
  }
}

/**
 * After a click: when the caret sits inside the mark of an item (not beyond
 * its length), swap the mark, move the line within its run and put the caret
 * after the mark. Returns whether the line was ticked or unticked.
 */
export function cocherParClic(ed: HTMLElement): boolean {
  return cocherSousCurseur(ed, true);
}

/**
 * Space with the caret before the end of an item's mark (Home puts it there)
 * ticks or unticks it like a click; right after the mark it types a space.
 */
export function cocherParEspace(ed: HTMLElement): boolean {
  return cocherSousCurseur(ed, false);
}

function cocherSousCurseur(ed: HTMLElement, finComprise: boolean): boolean {
  const sel = ed.ownerDocument.getSelection();
  if (!sel || sel.rangeCount === 0 || !sel.isCollapsed) return false;
  const ligne = ligneDuCurseur(ed);
  if (!ligne) return false;
  const texte = premierTexte(ligne);
  if (!texte || sel.anchorNode !== texte) return false;
  const longueur = longueurMarque(texte.data);
  if (longueur === 0 || sel.anchorOffset > longueur || (!finComprise && sel.anchorOffset === longueur)) return false;

  texte.replaceData(0, 1, basculerMarque(texte.data.charAt(0)));
  deplacerDansSaSuite(ed, ligne, estCochee(texte.data));
  placerCurseur(texte, longueur);
  return true;
}

/**
 * A ticked line goes after the last line of its run; an unticked one goes
 * before the first ticked line above it in the run, if there is one.
 */
export function deplacerDansSaSuite(ed: HTMLElement, ligne: HTMLElement, cochee: boolean): void {
  const toutes = lignes(ed);
  const i = toutes.indexOf(ligne);
  if (i < 0) return;
  let debut = i;
  while (debut > 0 && marqueDe(toutes[debut - 1]) > 0) debut--;
  let fin = i;
  while (fin < toutes.length - 1 && marqueDe(toutes[fin + 1]) > 0) fin++;

  if (cochee) {
    if (fin !== i) ed.insertBefore(ligne, toutes[fin].nextSibling);
    return;
  }
  for (let k = debut; k < i; k++) {
    if (estCocheeLigne(toutes[k])) {
      ed.insertBefore(ligne, toutes[k]);
      return;
    }
  }
}

/**
 * After Enter: when the line above the caret is an item, a blank item ends
 * the list (its mark goes, and the new empty line with it); otherwise the new
 * line starts as an open item.
 */
export function continuerListe(ed: HTMLElement): void {
  const ligne = ligneDuCurseur(ed);
  if (!ligne) return;
  const dessus = ligne.previousElementSibling;
  if (!dessus || dessus.tagName !== 'DIV') return;
  const texteDessus = premierTexte(dessus);
  const longueur = texteDessus ? longueurMarque(texteDessus.data) : 0;
  if (!texteDessus || longueur === 0) return;

  const reste = (dessus.textContent ?? '').slice(longueur);
  if (reste.trim() !== '') {
    poserMarque(ligne);
    return;
  }
  texteDessus.deleteData(0, longueur);
  garderLigneVisible(dessus as HTMLElement);
  if ((ligne.textContent ?? '') === '') {
    ligne.remove();
    placerCurseur(texteDessus, 0);
  }
}
