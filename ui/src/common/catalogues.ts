// The four message catalogues, bundled into the application, plus the few
// texts of features whose real work has not landed yet.

import fr from '../../../i18n/fr.json';
import en from '../../../i18n/en.json';
import es from '../../../i18n/es.json';
import de from '../../../i18n/de.json';
import type { Catalogues } from './i18n';

// Texts for interim behaviour only; each goes when its feature arrives.
const PROVISOIRE = {
  fr: {
    importIndisponible: "L'import des notes .brivane n'est pas encore disponible dans cette version.",
    exportIndisponible: "L'export n'est pas encore disponible dans cette version.",
  },
  en: {
    importIndisponible: 'Importing .brivane notes is not available in this version yet.',
    exportIndisponible: 'Exporting is not available in this version yet.',
  },
  es: {
    importIndisponible: 'La importación de notas .brivane aún no está disponible en esta versión.',
    exportIndisponible: 'La exportación aún no está disponible en esta versión.',
  },
  de: {
    importIndisponible: 'Das Importieren von .brivane-Notizen ist in dieser Version noch nicht verfügbar.',
    exportIndisponible: 'Der Export ist in dieser Version noch nicht verfügbar.',
  },
};

function avecProvisoire(catalogue: object, code: keyof typeof PROVISOIRE): object {
  return { ...catalogue, provisoire: PROVISOIRE[code] };
}

export const CATALOGUES: Catalogues = {
  fr: avecProvisoire(fr, 'fr'),
  en: avecProvisoire(en, 'en'),
  es: avecProvisoire(es, 'es'),
  de: avecProvisoire(de, 'de'),
};
