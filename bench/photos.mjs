// Photo-like JPEGs for the benches, drawn by the program's own page (so they
// are what a browser encodes): gradients, shapes and grain, so that they
// compress as a camera's pictures do, not as flat colours.

/** A photo-like JPEG (gradients, shapes and grain, so that it compresses like one), as bytes. */
export async function photoOctets(page, largeur, hauteur, graine) {
  const base64 = await page.evaluate(
    (largeur, hauteur, graine) => {
      const c = document.createElement('canvas');
      c.width = largeur;
      c.height = hauteur;
      const g = c.getContext('2d');
      const d = g.createLinearGradient(0, 0, largeur, hauteur);
      d.addColorStop(0, `hsl(${graine * 47} 50% 60%)`);
      d.addColorStop(1, `hsl(${graine * 47 + 120} 40% 30%)`);
      g.fillStyle = d;
      g.fillRect(0, 0, largeur, hauteur);
      for (let i = 0; i < 400; i++) {
        g.fillStyle = `hsla(${(i * 29 + graine) % 360} 60% 50% / 0.4)`;
        g.fillRect((i * 7919) % largeur, (i * 104729) % hauteur, largeur / 12, hauteur / 15);
      }
      const pixels = g.getImageData(0, 0, largeur, hauteur);
      let x = graine * 2654435761;
      for (let i = 0; i < pixels.data.length; i += 4) {
        x = (x * 1103515245 + 12345) >>> 0;
        const bruit = (x >>> 24) % 24 - 12;
        pixels.data[i] += bruit;
        pixels.data[i + 1] += bruit;
        pixels.data[i + 2] += bruit;
      }
      g.putImageData(pixels, 0, 0);
      return c.toDataURL('image/jpeg', 0.92).split(',')[1];
    },
    largeur,
    hauteur,
    graine,
  );
  return Buffer.from(base64, 'base64');
}
