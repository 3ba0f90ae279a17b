// Page entry: bind to the host, build the repository and platform proxies, start the shell.

import { ouvrirCanal } from './browser/canal';
import { brancherExport } from './browser/export/brancher';
import { brancherVisionneuse } from './browser/photos/visionneuse';
import { brancherTutoriel } from './browser/reglages/tutoriel';
import { brancherEchange } from './browser/sauvegarde/brancher';
import { demarrer } from './browser/shell/shell';
import { CATALOGUES } from './common/catalogues';
import { Depot } from './common/depot';
import { creerPlateforme } from './common/plateforme';
import { appliquerTheme, chargerTheme } from './browser/theme';

// The system's colours at once, the stored choice as soon as the host answers.
appliquerTheme('auto');

async function principal(): Promise<void> {
  const racine = document.getElementById('app');
  if (!racine) throw new Error('#app missing');
  const pont = await ouvrirCanal();
  const plateforme = await creerPlateforme(pont);
  const depot = new Depot(pont);
  await chargerTheme(depot).catch((e) => console.error('theme:', e));
  brancherVisionneuse();
  brancherTutoriel();
  brancherEchange(depot, plateforme);
  brancherExport(depot, plateforme);
  await demarrer(racine, depot, plateforme, CATALOGUES);
}

principal().catch((e) => console.error('Fieldleaf start-up failed:', e));
