// Page entry: bind to the host, build the repository and platform proxies, start the shell.

import { ouvrirCanal } from './browser/canal';
import { brancherVisionneuse } from './browser/photos/visionneuse';
import { demarrer } from './browser/shell/shell';
import { CATALOGUES } from './common/catalogues';
import { Depot } from './common/depot';
import { creerPlateforme } from './common/plateforme';

async function principal(): Promise<void> {
  const racine = document.getElementById('app');
  if (!racine) throw new Error('#app missing');
  const pont = await ouvrirCanal();
  const plateforme = await creerPlateforme(pont);
  brancherVisionneuse();
  await demarrer(racine, new Depot(pont), plateforme, CATALOGUES);
}

principal().catch((e) => console.error('Fieldleaf start-up failed:', e));
