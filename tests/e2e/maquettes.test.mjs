// IFC models on the real program: picked files go through the core's intake
// (header check, gzip on the worker lane), become model cards whose tiles show
// name and size, and a refused file does not stop the next one. Sharing writes
// the model back out as it was picked. The system's file dialog is answered
// through the real bridge, as in the PDF test.

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { demarrer } from './fieldleaf.mjs';
import { texte } from './textes.mjs';

const ici = path.dirname(fileURLToPath(import.meta.url));
const GENERATEUR = path.resolve(ici, '../../scripts/maquette_ifc.py');
const CAPTURE = process.env.FIELDLEAF_CAPTURES ?? '/tmp/shots';
let app;
let page;
let dossier;

before(async () => {
  app = await demarrer();
  await app.choisirLangue('fr');
  page = app.page;
  dossier = mkdtempSync(path.join(tmpdir(), 'fieldleaf-ifc-'));
});

after(async () => {
  await app?.arreter();
  if (dossier) rmSync(dossier, { recursive: true, force: true });
});

function generer(nom, ...args) {
  const chemin = path.join(dossier, nom);
  execFileSync('python3', [GENERATEUR, ...args, '--sortie', chemin]);
  return chemin;
}

test('picked models become cards in order; a file that is not IFC is refused and the next still added', async () => {
  const noteId = await app.ouvrirNouvelleNote('Visite maison');
  await app.suivreToasts();
  const maison = generer('Maison.ifc');
  const pasIfc = path.join(dossier, 'x.ifc');
  writeFileSync(pasIfc, 'Compte rendu de visite, pas une maquette.\n');
  // A byte-order mark and blank lines before the header are accepted.
  const unEtage = generer('un-etage.ifc', '--un-etage');
  writeFileSync(unEtage, Buffer.concat([Buffer.from('\uFEFF\n\n'), readFileSync(unEtage)]));

  await app.choisirAuProchainDialogue([maison, pasIfc, unEtage]);
  await page.click('.ajout-ifc');
  await app.attendre(() => document.querySelectorAll('.maquette-file').length === 2 && !document.querySelector('.toast'));

  const preparation = (nom) => texte('note.preparationMaquette', { nom });
  assert.deepEqual(await app.toasts(), [
    preparation('Maison.ifc'),
    texte('note.pasUneMaquette', { nom: 'x.ifc' }),
    preparation('un-etage.ifc'),
  ]);
  assert.equal(texte('note.pasUneMaquette', { nom: 'x.ifc' }), "« x.ifc » n'est pas une maquette IFC.");

  const blocs = (await app.appeler('lire', { id: noteId })).blocs;
  assert.deepEqual(
    blocs.map((b) => [b.type, b.nom, b.taille]),
    [
      ['maquette', 'Maison.ifc', statSync(maison).size],
      ['maquette', 'un-etage.ifc', statSync(unEtage).size],
    ],
  );
  // Each tile shows the name and the size of the file as picked.
  const tuiles = await page.$$eval('.maquette-file', (els) =>
    els.map((el) => [el.querySelector('.fichier-nom').textContent, el.querySelector('.fichier-ligne').textContent]),
  );
  const ko = (chemin) => `${Math.max(1, Math.round(statSync(chemin).size / 1024))} ko`;
  assert.deepEqual(
    tuiles.map(([nom, ligne]) => [nom, ligne.split(' · ')[0]]),
    [
      ['Maison.ifc', ko(maison)],
      ['un-etage.ifc', ko(unEtage)],
    ],
  );
  // The last card added is the one in view.
  const visible = await page.$eval(`[data-partie="${blocs[1].id}"]`, (el) => {
    const r = el.getBoundingClientRect();
    return r.top >= 0 && r.bottom <= window.innerHeight;
  });
  assert.ok(visible);
  mkdirSync(CAPTURE, { recursive: true });
  await page.screenshot({ path: path.join(CAPTURE, 'note-maquettes.png') });

  // Stored compressed, shared as picked: the bytes written back are the file's.
  const fichiers = await app.appeler('descripteursFichiers', { hashes: [blocs[0].cle] });
  assert.equal(fichiers[0].type, 'ifc');
  assert.ok(fichiers[0].taille < statSync(maison).size / 3, 'stored as gzip');
  const copie = path.join(dossier, 'partage', 'Maison.ifc');
  mkdirSync(path.dirname(copie));
  await app.appelerDialogue('dialogue_enregistrer', { nom: 'Maison.ifc' }, copie);
  await app.appeler('ecrireMaquette', { hash: blocs[0].cle, chemin: copie });
  assert.deepEqual(readFileSync(copie), readFileSync(maison));
});
