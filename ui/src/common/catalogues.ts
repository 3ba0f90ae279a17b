// The four message catalogues, bundled into the application.

import fr from '../../../i18n/fr.json';
import en from '../../../i18n/en.json';
import es from '../../../i18n/es.json';
import de from '../../../i18n/de.json';
import type { Catalogues } from './i18n';

export const CATALOGUES: Catalogues = { fr, en, es, de };
