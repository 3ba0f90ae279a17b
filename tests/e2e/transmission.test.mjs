// Single-instance hand-over with the real program on both sides: a second
// launch on the same data folder gives its note files to the running window
// and ends with status 0.

import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { demarrer, lancer } from './fieldleaf.mjs';

let app;
let travail;
before(async () => {
  travail = await mkdtemp(path.join(tmpdir(), 'fieldleaf-travail-'));
  await mkdir(path.join(travail, 'chantier'));
  await writeFile(path.join(travail, 'chantier', 'visite.brivane'), 'contenu de la visite');
  app = await demarrer();
  await app.ecouterEvenements();
});
after(async () => {
  await app?.arreter();
  await rm(travail, { recursive: true, force: true });
});

test('a later launch hands its note files over and ends with status 0', async () => {
  // Without a note file: nothing is queued and no event is sent.
  const sansFichier = await lancer(['--data', app.donnees, 'photo.jpg'], { cwd: travail });
  assert.equal(sansFichier.code, 0, sansFichier.sortie);

  const avecFichier = await lancer(
    ['--data', app.donnees, 'chantier/visite.brivane', 'photo.jpg', 'efface.BRIVANE'],
    { cwd: travail },
  );
  assert.equal(avecFichier.code, 0, avecFichier.sortie);
  await app.attendreEvenement('fichiers-recus');
  assert.deepEqual(await app.evenements(), [{ nom: 'fichiers-recus', donnees: null }]);

  // The page drains the queue when it hears the event; if it does not, the
  // test does. Either way the file comes out of prochain_fichier_recu once, as
  // a path (never its bytes), its relative path joined to the later launch's
  // working directory, and the missing file is skipped.
  await app.appeler('prochain_fichier_recu');
  const recus = (await app.reponses()).filter((r) => r.ok && r.resultat?.chemin);
  assert.deepEqual(
    recus.map((r) => r.resultat),
    [{ chemin: path.join(travail, 'chantier', 'visite.brivane') }],
  );
  assert.equal(await app.appeler('prochain_fichier_recu'), null);
});

test('a command run while the window holds the data folder is carried out by the window', async () => {
  const note = path.join(travail, 'releve.brivane');
  const script = [
    'import json, sys, zipfile',
    "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:",
    "    z.writestr('note.json', json.dumps({'format': 'brivane', 'version': 2, 'titre': 'Relevé',",
    "        'blocs': [{'id': 'a', 'type': 'texte', 'texte': 'gaine'}]}))",
  ].join('\n');
  const { execFileSync } = await import('node:child_process');
  execFileSync('python3', ['-c', script, note]);

  const importee = await lancer(['--data', app.donnees, 'import', 'releve.brivane'], { cwd: travail });
  assert.equal(importee.code, 0, importee.sortie);
  const id = importee.sortie.trim();
  assert.match(id, /^[0-9a-f-]{36}$/);
  // Stored by the window's engine: the page hears of it like any change.
  await app.attendreEvenement('changement');
  const vue = await app.appeler('vueNote', { id, langue: 'fr' });
  assert.equal(vue.note.titre, 'Relevé');

  const sauvegarde = path.join(travail, 'tout.fieldleaf');
  const faite = await lancer(['--data', app.donnees, 'backup', sauvegarde]);
  assert.equal(faite.code, 0, faite.sortie);
  const refusee = await lancer(['--data', app.donnees, 'import', sauvegarde]);
  assert.equal(refusee.code, 1);
  assert.match(refusee.sortie, /fieldleaf restore/);
});
