// Messages through i18next: French fallback, dotted keys (dashes allowed, as
// in tri.modif-recent), {{x}} inserted as is, _one/_other chosen by the
// language's CLDR rule (Intl.PluralRules: French puts 0 with 1).

import i18next, { type i18n as I18n, type Resource } from 'i18next';

export const LANGUES = ['fr', 'en', 'es', 'de'] as const;
export type Langue = (typeof LANGUES)[number];

export const NOMS_LANGUES: Record<Langue, string> = {
  fr: 'Français',
  en: 'English',
  es: 'Español',
  de: 'Deutsch',
};

export type Catalogues = Partial<Record<Langue, object>>;

/** A code is taken as it is; "auto" takes the first system language we have, else English. */
export function resoudreLangue(choix: string, systeme: readonly string[]): Langue {
  if ((LANGUES as readonly string[]).includes(choix)) return choix as Langue;
  for (const entree of systeme) {
    const code = String(entree ?? '').slice(0, 2).toLowerCase();
    if ((LANGUES as readonly string[]).includes(code)) return code as Langue;
  }
  return 'en';
}

let instance: I18n | null = null;
let courante: Langue = 'fr';

export async function initialiser(choix: string, systeme: readonly string[], catalogues: Catalogues): Promise<Langue> {
  const resources: Resource = {};
  for (const code of LANGUES) resources[code] = { translation: (catalogues[code] ?? {}) as Record<string, unknown> };
  courante = resoudreLangue(choix, systeme);
  instance = i18next.createInstance();
  await instance.init({
    resources,
    lng: courante,
    fallbackLng: 'fr',
    supportedLngs: [...LANGUES],
    keySeparator: '.',
    nsSeparator: false,
    pluralSeparator: '_',
    interpolation: { escapeValue: false },
    returnNull: false,
    initImmediate: false,
  } as Parameters<I18n['init']>[0]);
  return courante;
}

export async function changerLangue(choix: string, systeme: readonly string[]): Promise<Langue> {
  courante = resoudreLangue(choix, systeme);
  if (instance) await instance.changeLanguage(courante);
  return courante;
}

export function langue(): Langue {
  return courante;
}

/** The text of `cle` in the current language; a key missing everywhere shows itself. */
export function t(cle: string, valeurs?: Record<string, unknown>): string {
  if (!instance) return cle;
  return instance.t(cle, valeurs as never) as unknown as string;
}

// Building a formatter costs far more than formatting: keep one per language and form.
const formateurs = new Map<string, Intl.DateTimeFormat>();
function formateur(code: string, forme: string, options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  const cle = code + '|' + forme;
  let f = formateurs.get(cle);
  if (!f) formateurs.set(cle, (f = new Intl.DateTimeFormat(code, options)));
  return f;
}

/** Day, abbreviated month, year ("3 mars 2025"), in the device's time zone. */
export function dateCourte(iso: string, code: string = courante): string {
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return '';
  return formateur(code, 'courte', { day: 'numeric', month: 'short', year: 'numeric' }).format(d);
}

/** Weekday, day, month, year, then HH:MM ("samedi 1 mars 2025 08:05"). */
export function dateLongue(iso: string, code: string = courante): string {
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return '';
  const jour = formateur(code, 'jour', { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric' }).format(d);
  const heure = formateur(code, 'heure', { hour: '2-digit', minute: '2-digit', hourCycle: 'h23' }).format(d);
  return `${jour} ${heure}`;
}
