// Note screen figures on the real program with a note of 300 cards (text,
// checklists, formatted text, 100 photo parts, groups): time from opening the
// note to its first render on the page (and painted), and time from a
// keystroke in a card to its save answered by the store (the 400 ms typing
// pause included). Prints figures; never part of the test run.
//
//   xvfb-run -a -s "-screen 0 1400x1000x24" node bench/ui_note.mjs

import { demarrer } from '../tests/e2e/fieldleaf.mjs';

const ATTENTE = { timeout: 180_000 };
const mediane = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const ms = (x) => `${x.toFixed(1)} ms`;

const app = await demarrer();
const { page } = app;
try {
  await page.waitForSelector('html[data-pret]', ATTENTE);

  const debutRemplissage = Date.now();
  const noteId = await page.evaluate(async () => {
    const hote = await window.hotePret;
    let numero = 2_000_000_000;
    const attentes = new Map();
    hote.reponse.connect((n, ok, json) => attentes.get(n)?.(ok ? JSON.parse(json) : { erreur: JSON.parse(json) }));
    const appeler = (op, args) =>
      new Promise((r) => {
        const n = ++numero;
        attentes.set(n, r);
        hote.appeler(n, op, JSON.stringify(args));
      });
    const image = (i) => {
      const c = document.createElement('canvas');
      c.width = 1200;
      c.height = 900;
      const g = c.getContext('2d');
      g.fillStyle = `hsl(${(i * 37) % 360} 45% 45%)`;
      g.fillRect(0, 0, 1200, 900);
      g.fillStyle = '#fff';
      g.font = 'bold 260px sans-serif';
      g.fillText(String(i), 120, 560);
      return c.toDataURL('image/jpeg', 0.85).split(',')[1];
    };
    const note = await appeler('creer', { dossierId: null });
    await appeler('titre', { noteId: note.id, texte: 'Visite complète du bâtiment C' });
    const groupes = [];
    for (let g = 0; g < 10; g++) groupes.push(await appeler('grouper', { noteId: note.id, ids: [], options: { titre: `Pièce ${g + 1}` } }));
    // 80 photo cards holding 100 photo parts: 60 single, 20 merged pairs.
    let photo = 0;
    for (let k = 0; k < 80; k++) {
      const groupe = k % 2 === 0 ? groupes[k % 10] : null;
      const id = await appeler('ajouterPhoto', { noteId: note.id, base64: image(photo++), groupe });
      if (k >= 60) {
        const autre = await appeler('ajouterPhoto', { noteId: note.id, base64: image(photo++), groupe });
        await appeler('fusionner', { noteId: note.id, ids: [id, autre] });
      }
      await appeler('texte', { noteId: note.id, carteId: id, texte: `Photo ${k + 1} : fissure relevée au niveau du linteau.` });
    }
    // 220 text cards: paragraphs, checklists and formatted text.
    for (let k = 0; k < 220; k++) {
      const groupe = k % 3 === 0 ? groupes[k % 10] : null;
      const id = await appeler('ajouterTexte', { noteId: note.id, groupe });
      if (k % 4 === 0) {
        await appeler('texte', { noteId: note.id, carteId: id, texte: `⬜ Vérifier prise ${k}\n⬜ Reprendre enduit\n✅ Nettoyer` });
      } else if (k % 4 === 1) {
        await appeler('texteEditeur', {
          noteId: note.id,
          carteId: id,
          balisage: `<div>Point <b>important</b> n° ${k}</div><div><span class="tc-r">à reprendre</span> avant <i>vendredi</i></div>`,
        });
      } else {
        await appeler('texte', { noteId: note.id, carteId: id, texte: `Remarque ${k} : la gaine technique du palier est encombrée, prévoir un passage.\nVoir avec le lot électricité.` });
      }
    }
    return note.id;
  });
  const note = await app.appeler('lire', { id: noteId });
  const parties = note.blocs.reduce((n, b) => n + (b.type === 'photo' ? 1 + (b.suite?.length ?? 0) : 0), 0);
  console.log(
    `note filled in ${((Date.now() - debutRemplissage) / 1000).toFixed(1)} s: ${note.blocs.filter((b) => b.type !== 'groupe').length} cards, ` +
      `${parties} photo parts, ${note.blocs.filter((b) => b.type === 'groupe').length} groups`,
  );

  await page.waitForSelector(`.swipe[data-id="${noteId}"] .card`, ATTENTE);

  // Opening: click on the row → cards area filled (data-rendus set), then painted.
  const ouvrir = () =>
    page.evaluate(
      (noteId) =>
        new Promise((resoudre) => {
          const debut = performance.now();
          const obs = new MutationObserver(() => {
            const blocs = document.querySelector('.ecran-note .blocks');
            if (!blocs || blocs.dataset.rendus === '0') return;
            obs.disconnect();
            const rendue = performance.now() - debut;
            requestAnimationFrame(() =>
              setTimeout(() => resoudre({ rendue, peinte: performance.now() - debut, cartes: document.querySelectorAll('.block').length }), 0),
            );
          });
          obs.observe(document.body, { childList: true, subtree: true, attributes: true, attributeFilter: ['data-rendus'] });
          document.querySelector(`.swipe[data-id="${noteId}"] .card`).click();
        }),
      noteId,
    );
  const vueSeule = () => app.dureeAppel('vueNote', { id: noteId, langue: 'fr' });

  const tours = [];
  for (let i = 0; i < 5; i++) {
    tours.push(await ouvrir());
    await page.click('.note-haut .back');
    await page.waitForSelector(`.swipe[data-id="${noteId}"] .card`, ATTENTE);
  }
  const vues = [];
  for (let i = 0; i < 5; i++) vues.push(await vueSeule());
  console.log(
    `open the note (${tours[0].cartes} cards built): click → first render ${ms(mediane(tours.map((t) => t.rendue)))}, ` +
      `painted ${ms(mediane(tours.map((t) => t.peinte)))} (first opening ${ms(tours[0].rendue)}); core vueNote call alone ${ms(mediane(vues))}`,
  );

  // Keystroke → save answered by the store, measured in the page on the bridge itself.
  await ouvrir();
  await page.evaluate(async () => {
    const hote = await window.hotePret;
    window.__mesures = { envois: new Map(), reponses: [] };
    const appelerOrigine = hote.appeler.bind(hote);
    hote.appeler = (n, op, args) => {
      if (op === 'texteEditeur') window.__mesures.envois.set(n, performance.now());
      return appelerOrigine(n, op, args);
    };
    hote.reponse.connect((n) => {
      const envoi = window.__mesures.envois.get(n);
      if (envoi !== undefined) window.__mesures.reponses.push({ envoi, recu: performance.now() });
    });
    document.addEventListener('keydown', () => (window.__mesures.touche = performance.now()), { capture: true });
  });
  const editeur = await page.evaluateHandle(() => {
    const eds = document.querySelectorAll('.text-block .rich');
    const ed = eds[Math.floor(eds.length / 2)];
    ed.scrollIntoView({ block: 'center' });
    return ed;
  });
  await editeur.click();
  const frappes = [];
  for (let i = 0; i < 10; i++) {
    const avant = await page.evaluate(() => window.__mesures.reponses.length);
    await page.keyboard.type('x');
    await page.waitForFunction((n) => window.__mesures.reponses.length > n, ATTENTE, avant);
    frappes.push(await page.evaluate(() => {
      const m = window.__mesures;
      const r = m.reponses[m.reponses.length - 1];
      return { total: r.recu - m.touche, appel: r.recu - r.envoi };
    }));
    await new Promise((r) => setTimeout(r, 200));
  }
  console.log(
    `keystroke → save stored: ${ms(mediane(frappes.map((f) => f.total)))} (400 ms typing pause included; ` +
      `the texteEditeur call itself ${ms(mediane(frappes.map((f) => f.appel)))}, slowest ${ms(Math.max(...frappes.map((f) => f.total)))})`,
  );
} finally {
  await app.arreter();
}
