// Size of a stored file as the note screen writes it: whole kilobytes below
// one megabyte (never 0), else megabytes with one decimal, in the current
// language (its units, `taille.*`, and its decimal separator: "2,5 Mo",
// "2.5 MB", "2,5 MB").

import { langue, t } from './i18n';

const MO = 1_048_576;

// Building a formatter costs far more than formatting: one per language.
const formateurs = new Map<string, Intl.NumberFormat>();

function uneDecimale(nombre: number): string {
  const code = langue();
  let f = formateurs.get(code);
  if (!f) {
    f = new Intl.NumberFormat(code, { minimumFractionDigits: 1, maximumFractionDigits: 1, useGrouping: false });
    formateurs.set(code, f);
  }
  return f.format(nombre);
}

export function texteTaille(octets: number): string {
  if (octets < MO) return t('taille.ko', { n: Math.max(1, Math.round(octets / 1024)) });
  return t('taille.mo', { n: uneDecimale(octets / MO) });
}
