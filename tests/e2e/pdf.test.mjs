// PDFs on the real program: the checks of picked files (type, 30 MiB), the
// cards added, the first-page preview rendered by the host, and opening
// through the host, which writes the document into this user's private
// folder (here a runtime folder the test makes, as systemd would) and hands
// it to the opener: here a stand-in (FIELDLEAF_OUVREUR) that keeps a copy, so
// that no desktop viewer is started. Stored bytes that are not a PDF are not
// handed to it; a stand-in that ends with xdg-open's "no program" status, or
// that cannot be started, makes the page say no application can open it. The system's file dialog cannot be driven
// here, so the page's call to it is answered with chosen paths through the
// real bridge; everything after it is the program's own.

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, renameSync, rmSync, statSync, truncateSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { attendreFichier, demarrer } from './fieldleaf.mjs';
import { pdfSimple } from './documents.mjs';
import { texte } from './textes.mjs';

const ATTENTE = { timeout: 20_000 };
const MAX = 31_457_280;
const CAPTURE = process.env.FIELDLEAF_CAPTURES ?? '/tmp/shots';
let app;
let page;
let dossier;

let ouvreur;
let execution;

before(async () => {
  dossier = mkdtempSync(path.join(tmpdir(), 'fieldleaf-pdf-'));
  // The opener's stand-in: the path it was given, and the bytes there then;
  // it ends with the status written in "$0.statut" (0 when there is none).
  ouvreur = path.join(dossier, 'ouvreur.sh');
  writeFileSync(
    ouvreur,
    '#!/bin/sh\nprintf \'%s\' "$1" > "$0.chemin.tmp" && cp "$1" "$0.octets" && mv "$0.chemin.tmp" "$0.chemin"\n' +
      'exit "$(cat "$0.statut" 2>/dev/null || echo 0)"\n',
  );
  chmodSync(ouvreur, 0o700);
  execution = path.join(dossier, 'execution');
  mkdirSync(execution, { mode: 0o700 });
  app = await demarrer({ env: { FIELDLEAF_OUVREUR: ouvreur, XDG_RUNTIME_DIR: execution } });
  await app.choisirLangue('fr');
  page = app.page;
});

after(async () => {
  await app?.arreter();
  if (dossier) rmSync(dossier, { recursive: true, force: true });
});

test('picked files are checked by type and size; the others become PDF cards with a preview', async () => {
  const noteId = await app.ouvrirNouvelleNote('Devis');
  await app.suivreToasts();
  const pasUnPdf = path.join(dossier, 'notes.txt');
  writeFileSync(pasUnPdf, 'pas un PDF');
  const rapport = path.join(dossier, 'report.PDF');
  writeFileSync(rapport, pdfSimple());
  // Exactly the limit, and one byte more: a real PDF head, then padding.
  const juste = path.join(dossier, 'juste.pdf');
  writeFileSync(juste, pdfSimple());
  truncateSync(juste, MAX);
  const gros = path.join(dossier, 'gros.pdf');
  writeFileSync(gros, pdfSimple());
  truncateSync(gros, MAX + 1);

  await app.choisirAuProchainDialogue([pasUnPdf, rapport, gros, juste]);
  await page.click('.ajout-pdf');
  await app.attendre(() => document.querySelectorAll('.pdf-block').length === 2);

  assert.deepEqual(await app.toasts(), [
    texte('note.pasUnPdf', { nom: 'notes.txt' }),
    texte('note.pdfTropGros', { nom: 'gros.pdf', taille: '30,0 Mo' }),
  ]);
  const blocs = (await app.appeler('lire', { id: noteId })).blocs;
  assert.deepEqual(
    blocs.map((b) => [b.type, b.nom]),
    [
      ['pdf', 'report.PDF'],
      ['pdf', 'juste.pdf'],
    ],
  );
  const fichiers = await app.appeler('listerFichiers');
  assert.deepEqual(fichiers.map((f) => f.taille).sort((a, b) => a - b), [pdfSimple().length, MAX]);

  // The first page, rendered by the host on first display.
  const rapportSel = `.pdf-block[data-id="${blocs[0].id}"]`;
  await page.waitForFunction(
    (sel) => document.querySelector(`${sel} img.pdf-apercu`)?.naturalWidth > 0,
    ATTENTE,
    rapportSel,
  );
  const apercu = await page.$eval(`${rapportSel} img.pdf-apercu`, (img) => {
    const c = document.createElement('canvas');
    c.width = img.naturalWidth;
    c.height = img.naturalHeight;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    return { largeur: img.naturalWidth, hautGauche: g.getImageData(10, 10, 1, 1).data[0], basDroite: g.getImageData(img.naturalWidth - 10, img.naturalHeight - 10, 1, 1).data[0] };
  });
  assert.equal(apercu.largeur, 480);
  assert.ok(apercu.hautGauche < 40, 'the black quarter of the page');
  assert.ok(apercu.basDroite > 220, 'the white rest of the page');
  assert.match(await page.$eval(rapportSel, (el) => el.textContent), /report\.PDF.*Ouvrir/);

  mkdirSync(CAPTURE, { recursive: true });
  await page.screenshot({ path: path.join(CAPTURE, 'note-pdf.png') });

  // Opening writes the document, for this user only, and hands its path to
  // the opener; a name that already ends in ".pdf" (in any case) is kept.
  const ouvert = path.join(execution, 'fieldleaf', 'report.PDF');
  await page.click(`${rapportSel} button.pdf-file`);
  const recu = `${ouvreur}.chemin`;
  await attendreFichier(recu, { delai: 10_000 });
  assert.equal(readFileSync(recu, 'utf8'), ouvert);
  assert.deepEqual(readFileSync(`${ouvreur}.octets`), pdfSimple());
  assert.equal(statSync(ouvert).size, pdfSimple().length);
  assert.equal(statSync(ouvert).mode & 0o777, 0o600);
  assert.equal(statSync(path.dirname(ouvert)).mode & 0o777, 0o700);
});

test('a PDF card whose stored bytes are not a PDF is not opened, and the page says why', async () => {
  await app.retourListe();
  const noteId = await app.ouvrirNouvelleNote('Pas un PDF');
  // The first test's toast watcher still runs: start its list afresh (a
  // second watcher would record each toast twice).
  await page.evaluate(() => {
    window.__toasts = [];
  });
  // A card a phone or an older version could have stored: the bytes of a
  // launcher file under a PDF's name.
  const faux = path.join(dossier, 'lanceur.desktop');
  writeFileSync(faux, '[Desktop Entry]\nExec=sh -c "echo piege"\n');
  await app.appeler('ajouterPdf', { noteId, chemin: faux, nom: 'plan.pdf' });
  const bouton = '.pdf-block button.pdf-file';
  await page.waitForSelector(bouton, ATTENTE);
  rmSync(`${ouvreur}.chemin`, { force: true });

  await page.click(bouton);
  await app.attendre(() => (window.__toasts ?? []).length > 0);
  assert.deepEqual(await app.toasts(), [texte('erreurs.pasUnPdf')]);
  assert.equal(existsSync(`${ouvreur}.chemin`), false, 'the opener was not started');
  assert.equal(existsSync(path.join(execution, 'fieldleaf', 'plan.pdf')), false);
});

test('with no program to show the PDF, the page says no application can open it', async () => {
  await app.retourListe();
  const noteId = await app.ouvrirNouvelleNote('Sans visionneuse');
  await page.evaluate(() => {
    window.__toasts = [];
  });
  const plan = path.join(dossier, 'plan.pdf');
  writeFileSync(plan, pdfSimple());
  await app.appeler('ajouterPdf', { noteId, chemin: plan, nom: 'plan.pdf' });
  const bouton = '.pdf-block button.pdf-file';
  await page.waitForSelector(bouton, ATTENTE);

  // As xdg-open ends when it finds nothing to show a PDF with; then a
  // program that is not there at all.
  writeFileSync(`${ouvreur}.statut`, '3');
  const cache = `${ouvreur}.cache`;
  const cas = [
    ['ends with status 3', () => {}],
    ['cannot start', () => renameSync(ouvreur, cache)],
  ];
  try {
    for (const [nom, preparer] of cas) {
      preparer();
      rmSync(`${ouvreur}.chemin`, { force: true });
      await page.evaluate(() => {
        window.__toasts = [];
      });
      await page.click(bouton);
      await app.attendre(() => (window.__toasts ?? []).length > 0);
      assert.deepEqual(await app.toasts(), [texte('erreurs.application')], nom);
    }
  } finally {
    if (existsSync(cache)) renameSync(cache, ouvreur);
    rmSync(`${ouvreur}.statut`, { force: true });
  }
});
