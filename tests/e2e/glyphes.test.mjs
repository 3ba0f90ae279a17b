// The interface's pictographs on the real program: each one must come from the
// colour font the page carries, whatever fonts the system has. A glyph from
// a colour font ignores the text colour, a tofu box or a monochrome glyph
// takes it: each character is drawn in red and in blue and both captures
// must match, hold ink, and (for the colourful ones) hold coloured pixels.

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { demarrer } from './fieldleaf.mjs';

// [character, expected to hold saturated colour]: the white square, the plus
// and the gear are grey in the colour font, which the red/blue check still
// tells apart from a glyph in the text colour.
const CARACTERES = [
  ['📁', true], // folder
  ['📷', true], // camera
  ['🖼️', true], // gallery
  ['📄', true], // PDF
  ['🏗', true], // model
  ['🗑', true], // trash
  ['⬜', false], // open checklist mark
  ['✅', true], // ticked checklist mark
  ['＋', false], // add buttons, drawn as ➕
  ['📤', true], // share
  ['🧽', true], // remove drawing
  ['🔤', true], // text recognition
  ['🖍️', true], // highlighter
  ['📏', true], // ruler
  ['✏️', true], // draw
  ['⚙️', false], // settings (a grey gear)
];

let app;
let page;

before(async () => {
  app = await demarrer();
  await app.choisirLangue('fr');
  page = app.page;
  await page.setViewport({ width: 1100, height: 800 });
});

after(async () => {
  await app?.arreter();
});

/** A row of the characters over the page, in the page's own fonts. */
async function poserRangee(couleur) {
  await page.evaluate(
    async (caracteres, couleur) => {
      document.getElementById('rangee-glyphes')?.remove();
      const rangee = document.createElement('div');
      rangee.id = 'rangee-glyphes';
      rangee.style.cssText = 'position:fixed;left:0;top:0;z-index:99999;background:#fff;padding:8px;font-size:40px;line-height:1;display:flex;gap:12px';
      for (const c of caracteres) {
        const s = document.createElement('span');
        s.textContent = c;
        s.style.color = couleur;
        rangee.append(s);
      }
      document.body.append(rangee);
      await document.fonts.load('40px "Fieldleaf Emoji"', caracteres.join(''));
      await document.fonts.ready;
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    },
    CARACTERES.map(([c]) => c),
    couleur,
  );
}

/** Pixels of each span of the row: [{ largeur, hauteur, rgba }]. */
async function capturer() {
  const cadres = await page.$$eval('#rangee-glyphes span', (spans) =>
    spans.map((s) => {
      const r = s.getBoundingClientRect();
      return { x: Math.floor(r.left), y: Math.floor(r.top), width: Math.ceil(r.width), height: Math.ceil(r.height) };
    }),
  );
  const captures = [];
  for (const clip of cadres) {
    const png = await page.screenshot({ clip, encoding: 'base64' });
    captures.push(
      await page.evaluate(async (png) => {
        // Decoded from its bytes: the page's policy loads no data: picture.
        const octets = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
        const image = await createImageBitmap(new Blob([octets], { type: 'image/png' }));
        const c = document.createElement('canvas');
        c.width = image.width;
        c.height = image.height;
        const g = c.getContext('2d');
        g.drawImage(image, 0, 0);
        return { largeur: c.width, hauteur: c.height, rgba: Array.from(g.getImageData(0, 0, c.width, c.height).data) };
      }, png),
    );
  }
  return captures;
}

/** Ink (pixels away from the white background) and, among them, saturated ones. */
function mesurer({ rgba }) {
  let encre = 0;
  let colores = 0;
  for (let i = 0; i < rgba.length; i += 4) {
    const [r, v, b] = [rgba[i], rgba[i + 1], rgba[i + 2]];
    if (Math.min(r, v, b) > 235) continue;
    encre++;
    if (Math.max(r, v, b) - Math.min(r, v, b) > 60) colores++;
  }
  return { encre, colores };
}

function ecartMoyen(a, b) {
  assert.equal(a.rgba.length, b.rgba.length);
  let somme = 0;
  for (let i = 0; i < a.rgba.length; i++) somme += Math.abs(a.rgba[i] - b.rgba[i]);
  return somme / a.rgba.length;
}

describe('pictographs of the interface', () => {
  test('the page carries a colour font for them, and the system font stack reaches it', async () => {
    const etat = await page.evaluate(async () => {
      await document.fonts.ready;
      const faces = [...document.fonts].filter((f) => f.family.replace(/"/g, '') === 'Fieldleaf Emoji');
      const corps = getComputedStyle(document.body).fontFamily;
      return { faces: faces.length, corps };
    });
    assert.equal(etat.faces, 1);
    assert.match(etat.corps, /Fieldleaf Emoji/);
  });

  test('each one is drawn by the colour font: same pixels in red and blue text, ink, colour', async () => {
    await poserRangee('rgb(255, 0, 0)');
    const rouges = await capturer();
    await poserRangee('rgb(0, 0, 255)');
    const bleus = await capturer();

    // The font the engine actually used for each span.
    const cdp = await page.target().createCDPSession();
    await cdp.send('DOM.enable');
    await cdp.send('CSS.enable');
    const { root } = await cdp.send('DOM.getDocument', { depth: -1 });
    const { nodeIds } = await cdp.send('DOM.querySelectorAll', { nodeId: root.nodeId, selector: '#rangee-glyphes span' });

    mkdirSync('/tmp/shots', { recursive: true });
    await page.screenshot({ path: '/tmp/shots/glyphes.png', clip: { x: 0, y: 0, width: 1100, height: 70 } });

    const fautes = [];
    for (const [i, [c, colore]] of CARACTERES.entries()) {
      const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId: nodeIds[i] });
      const police = fonts.filter((f) => f.glyphCount > 0).map((f) => `${f.familyName}${f.isCustomFont ? '*' : ''}`);
      const { encre, colores } = mesurer(rouges[i]);
      const ecart = ecartMoyen(rouges[i], bleus[i]);
      const bon = police.includes('Noto Color Emoji*') && ecart < 1 && encre > 150 && (!colore || colores >= 30);
      if (!bon) fautes.push(`${c}: fonts ${police.join(', ')}, ink ${encre}, coloured ${colores}, red/blue difference ${ecart.toFixed(2)}`);
    }
    await cdp.detach();
    assert.deepEqual(fautes, []);
  });

  test('titles in Manrope fall back to the colour font for them', async () => {
    await page.evaluate(async () => {
      document.getElementById('rangee-glyphes')?.remove();
      const titre = document.createElement('h2');
      titre.id = 'titre-glyphes';
      titre.className = 'folder-heading';
      titre.textContent = 'Relevé ✅';
      document.body.append(titre);
      await document.fonts.load(getComputedStyle(titre).font, 'Relevé ✅');
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    });
    const cdp = await page.target().createCDPSession();
    await cdp.send('DOM.enable');
    await cdp.send('CSS.enable');
    const { root } = await cdp.send('DOM.getDocument', { depth: -1 });
    const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector: '#titre-glyphes' });
    const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId });
    await cdp.detach();
    await page.evaluate(() => document.getElementById('titre-glyphes').remove());
    // The shipped Manrope file names itself after its variable font's default instance.
    const noms = fonts.map((f) => f.familyName.replace(/^Manrope.*/, 'Manrope')).sort();
    assert.deepEqual(noms, ['Manrope', 'Noto Color Emoji']);
  });
});
