// The wire tool inside the 3D viewer.

import type { FabriqueOutilFils, OutilFils } from '../moteur';

export const creerOutilFils: FabriqueOutilFils = (contexte) => {
  let ouvert = false;
  const outil: OutilFils = {
    ouvert: () => ouvert,
    ouvrir(o) {
      ouvert = o;
      contexte.surEtat(o);
    },
    clic: () => false,
    touche: () => false,
    terminer: async () => {},
    liberer: () => {},
  };
  return outil;
};
