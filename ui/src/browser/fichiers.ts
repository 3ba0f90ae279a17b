// The file picker: the host's native dialog, answering the chosen paths.

import type { FiltreFichiers, Plateforme } from '../common/plateforme';

export interface OptionsChoix {
  capture?: string;
  plusieurs?: boolean;
}

/** `types` is "photos", "pdf", "ifc" or empty for any file; the answer is [] when cancelled. */
export async function choisirFichiers(plateforme: Plateforme, types: FiltreFichiers | '', options: OptionsChoix = {}): Promise<string[]> {
  if (types === 'photos' || options.capture) return plateforme.photos(options.capture ? 'camera' : undefined);
  const chemins = await plateforme.choisirFichiers(types || 'tous', !!options.plusieurs);
  return Array.isArray(chemins) ? chemins : [];
}
