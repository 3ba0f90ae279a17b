// Pictures for the end-to-end tests, drawn by the page's own canvas (so they
// are what a browser makes, with no image library on the test's side):
//
//   const base64 = await image(page, { fond: '#2a6f97', mot: 'A' });
//   const octets = await imageOctets(page, { largeur: 4000, hauteur: 3000, coin: '#ff0000' });
//
// Options: largeur × hauteur (800 × 600), fond (a colour, or two for a
// diagonal gradient), grille (white lines every 50 px, to see where a zoom
// went), coin (a square of that colour over the top-left eighth), mot (white,
// centred), type ('jpeg' or 'png') and qualite (JPEG quality, 0.85).

/** The picture as base64, without the data: prefix. */
export function image(page, options = {}) {
  return page.evaluate(
    ({ largeur = 800, hauteur = 600, fond = '#000', grille = false, coin, mot, type = 'jpeg', qualite = 0.85 }) => {
      const c = document.createElement('canvas');
      c.width = largeur;
      c.height = hauteur;
      const g = c.getContext('2d');
      if (Array.isArray(fond)) {
        const degrade = g.createLinearGradient(0, 0, largeur, hauteur);
        fond.forEach((couleur, i) => degrade.addColorStop(i / (fond.length - 1), couleur));
        g.fillStyle = degrade;
      } else {
        g.fillStyle = fond;
      }
      g.fillRect(0, 0, largeur, hauteur);
      if (grille) {
        g.strokeStyle = 'rgba(255,255,255,0.5)';
        for (let x = 0; x <= largeur; x += 50) g.strokeRect(x, 0, 0, hauteur);
        for (let y = 0; y <= hauteur; y += 50) g.strokeRect(0, y, largeur, 0);
      }
      if (coin) {
        g.fillStyle = coin;
        g.fillRect(0, 0, largeur / 8, hauteur / 8);
      }
      if (mot) {
        g.fillStyle = '#fff';
        g.font = `bold ${Math.round(hauteur / 4)}px sans-serif`;
        g.textAlign = 'center';
        g.textBaseline = 'middle';
        g.fillText(mot, largeur / 2, hauteur / 2);
      }
      return c.toDataURL(`image/${type}`, qualite).split(',')[1];
    },
    options,
  );
}

/** The picture's bytes, to write to a file. */
export async function imageOctets(page, options = {}) {
  return Buffer.from(await image(page, options), 'base64');
}
