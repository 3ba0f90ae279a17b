// Page entry: bind to the host, build the repository and platform proxies and
// the features, start the shell with them.

import { ouvrirCanal } from './browser/canal';
import { installerHistoriques } from './browser/clavier/historique-champs';
import { annulerParToast } from './browser/toast';
import { demarrer } from './browser/shell/shell';
import { CATALOGUES } from './common/catalogues';
import { Depot } from './common/depot';
import { creerPlateforme } from './common/plateforme';
import { appliquerTheme, chargerTheme } from './browser/theme';
import { creerServices } from './services';

// The system's colours at once, the stored choice as soon as the host answers.
appliquerTheme('auto');
// Undo and redo stay in the focused field, from the first key; elsewhere
// Ctrl+Z is the Undo of the toast shown.
installerHistoriques(document, () => void annulerParToast());

async function principal(): Promise<void> {
  const racine = document.getElementById('app');
  if (!racine) throw new Error('#app missing');
  const pont = await ouvrirCanal();
  const plateforme = await creerPlateforme(pont);
  const depot = new Depot(pont);
  await chargerTheme(depot).catch((e) => console.error('theme:', e));
  await demarrer(racine, depot, plateforme, CATALOGUES, creerServices(depot, plateforme));
}

principal().catch((e) => console.error('Fieldleaf start-up failed:', e));
