// The message catalogues (i18n/*.json) as the end-to-end tests read them:
// each file parsed once, a text found by its dotted key, {{name}} replaced.
//
//   import { texte } from './textes.mjs';
//   texte('sauvegarde.jamais');                      // French, the default
//   texte('dossiers.rangee', { nom: 'Chantier' });   // with its values
//   texte('liste.vide', {}, 'en');                   // another language
//
// A key the catalogue lacks throws, so that a renamed text fails the test
// that uses it instead of comparing against `undefined`.

import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const dossier = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../i18n');
const lus = new Map();

/** The catalogue of language `code`, parsed once; {} when there is no such file. */
function catalogue(code = 'fr') {
  if (!lus.has(code)) {
    const fichier = path.join(dossier, `${code}.json`);
    lus.set(code, existsSync(fichier) ? JSON.parse(readFileSync(fichier, 'utf8')) : {});
  }
  return lus.get(code);
}

const chercher = (cle, langue) => cle.split('.').reduce((o, k) => o?.[k], catalogue(langue));

/**
 * The text at dotted key `cle` in language `langue` (French where that
 * catalogue lacks it, as the page shows it), its {{name}} replaced by `valeurs`;
 * with a `count`, the plural form the language takes.
 */
export function texte(cle, valeurs = {}, langue = 'fr') {
  let brut = chercher(cle, langue) ?? chercher(cle, 'fr');
  // A counted text: key_one or key_other, French taking 0 as singular.
  if (brut === undefined && 'count' in valeurs) {
    const un = langue === 'fr' ? valeurs.count <= 1 : valeurs.count === 1;
    return texte(`${cle}_${un ? 'one' : 'other'}`, valeurs, langue);
  }
  if (typeof brut !== 'string') throw new Error(`no text "${cle}" in i18n/${langue}.json nor i18n/fr.json`);
  return remplir(brut, valeurs);
}

/** `modele` with each {{name}} replaced by valeurs[name] (kept when absent). */
function remplir(modele, valeurs = {}) {
  return modele.replace(/\{\{(\w+)\}\}/g, (tout, nom) => (nom in valeurs ? String(valeurs[nom]) : tout));
}
