// The wire list as a spreadsheet file: a row per wire (name, type, traced
// length, reserve, total), then the totals by type and the grand total.
// French, German and Spanish spreadsheets read ";" and a decimal comma, English
// ones "," and a decimal point. UTF-8 with a byte order mark so that
// spreadsheets take it for UTF-8; CRLF and quoting as RFC 4180.

import { t } from './i18n';
import { longueurTotale, longueurTracee, totauxParType, type Fil } from './fils-longueurs';

export interface FormatCsv {
  separateur: ',' | ';';
  virgule: boolean;
}

/** The separator and decimal mark spreadsheets of the language expect. */
export function formatCsv(langue: string): FormatCsv {
  return langue.toLowerCase().startsWith('en') ? { separateur: ',', virgule: false } : { separateur: ';', virgule: true };
}

/** A field as RFC 4180 has it: quoted, its quotes doubled, when it holds the separator, a quote or a line break. */
export function champCsv(texte: string, separateur: string): string {
  return texte.includes(separateur) || /["\r\n]/.test(texte) ? `"${texte.replace(/"/g, '""')}"` : texte;
}

function nombre(metres: number, f: FormatCsv): string {
  const texte = (Math.round(metres * 100) / 100).toFixed(2);
  return f.virgule ? texte.replace('.', ',') : texte;
}

/** The file's text, byte order mark first. */
export function texteCsv(fils: readonly Fil[], langue: string): string {
  const f = formatCsv(langue);
  const ligne = (champs: string[]) => champs.map((c) => champCsv(c, f.separateur)).join(f.separateur);
  const lignes = [ligne([t('fils.csvNom'), t('fils.csvType'), t('fils.csvLongueur'), t('fils.csvReserve'), t('fils.csvTotal')])];
  for (const fil of fils) {
    const trace = longueurTracee(fil.points);
    lignes.push(ligne([fil.nom.trim() || t('fils.sansNom'), fil.type.trim(), nombre(trace, f), nombre(Math.max(0, fil.reserve), f), nombre(longueurTotale(fil), f)]));
  }
  const totaux = totauxParType(fils);
  lignes.push('');
  for (const g of totaux) lignes.push(ligne([t('fils.csvTotalType'), g.type || t('fils.sansType'), '', '', nombre(g.metres, f)]));
  lignes.push(ligne([t('fils.csvTotalGeneral'), '', '', '', nombre(totaux.reduce((s, g) => s + g.metres, 0), f)]));
  return '\uFEFF' + lignes.join('\r\n') + '\r\n';
}
