// Failures that crossed the bridge: a stable code from the core or the host,
// and a developer's text. What the user reads is the catalogue's text for the
// code (`erreurs.<code>`), in their language.

import { t } from './i18n';

export class ErreurPont extends Error {
  constructor(
    readonly code: string,
    message: string,
  ) {
    super(message);
    this.name = 'ErreurPont';
  }
}

/** The code of any failure: the bridge's, else "inconnu". */
export function codeErreur(e: unknown): string {
  if (e && typeof e === 'object' && typeof (e as { code?: unknown }).code === 'string') {
    return (e as { code: string }).code;
  }
  return 'inconnu';
}

/** What to tell the user about a failure, in the current language. */
export function messageErreur(e: unknown): string {
  const cle = `erreurs.${codeErreur(e)}`;
  const texte = t(cle);
  return texte === cle ? t('erreurs.inconnu') : texte;
}

/**
 * What to tell the user when a file could not be written: `texte` (the
 * feature's own message), unless the host refused the path because no
 * dialog of the user's pointed there, which is said as such.
 */
export function messageEcriture(e: unknown, texte: string): string {
  return codeErreur(e) === 'refuse' ? messageErreur(e) : texte;
}

/** The failure as the host sent it: {code, message}, or an older plain text. */
export function erreurDepuisReponse(valeur: unknown): ErreurPont {
  if (valeur && typeof valeur === 'object') {
    const { code, message } = valeur as { code?: unknown; message?: unknown };
    if (typeof code === 'string') return new ErreurPont(code, typeof message === 'string' ? message : code);
  }
  return new ErreurPont('inconnu', typeof valeur === 'string' ? valeur : JSON.stringify(valeur));
}
