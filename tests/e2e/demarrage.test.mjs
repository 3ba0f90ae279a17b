// Smoke test of the real program: the window's page comes from the embedded
// assets, the bridge answers, and a change survives a restart.

import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { demarrer } from './fieldleaf.mjs';

let app;
before(async () => {
  app = await demarrer();
});
after(async () => {
  await app?.arreter();
});

// XMLHttpRequest: fetch() cannot load the custom scheme in this web view.
function lireParXhr(page, chemin) {
  return page.evaluate(
    (chemin) =>
      new Promise((resoudre) => {
        const xhr = new XMLHttpRequest();
        xhr.open('GET', chemin);
        xhr.onload = () =>
          resoudre({ statut: xhr.status, type: xhr.getResponseHeader('content-type'), taille: xhr.responseText.length });
        xhr.onerror = () => resoudre({ statut: 'erreur' });
        xhr.send();
      }),
    chemin,
  );
}

test('the page is index.html from the embedded assets, in the window labelled main', async () => {
  const etat = await app.page.evaluate(() => ({
    adresse: location.href,
    titre: document.title,
    app: !!document.getElementById('app'),
    largeur: window.innerWidth,
    hauteur: window.innerHeight,
  }));
  assert.deepEqual(etat, {
    adresse: 'fieldleaf://app/index.html',
    titre: 'Fieldleaf',
    app: true,
    largeur: 1100,
    hauteur: 800,
  });
  // The module script ran and built something in #app.
  await app.page.waitForFunction(() => document.getElementById('app').childNodes.length > 0);

  const feuille = await lireParXhr(app.page, '/assets/index-CC-LEGUM.css');
  assert.equal(feuille.statut, 200);
  assert.match(feuille.type, /^text\/css/);
  assert.ok(feuille.taille > 0);
  const script = await lireParXhr(app.page, '/assets/index-CcZQIGKo.js');
  assert.match(script.type, /^text\/javascript/);
  assert.notEqual((await lireParXhr(app.page, '/absent.html')).statut, 200);
  assert.notEqual((await lireParXhr(app.page, '/f/' + 'a'.repeat(64))).statut, 200);
});

test('host commands answer through the bridge, failures reject with a code and one text', async () => {
  assert.equal(await app.appeler('version'), '1.7.0 (PC)');
  const langues = await app.appeler('langues_systeme');
  assert.ok(Array.isArray(langues) && langues.every((l) => typeof l === 'string'));
  assert.ok(Array.isArray(await app.appeler('adresses_locales')));
  assert.equal(await app.appeler('prochain_fichier_recu'), null);
  await assert.rejects(app.appeler('ouvrir_url', { url: 'file:///etc/passwd' }), {
    code: 'adresse',
    message: /adresse refusée/,
  });
  // A path no dialog granted is refused before its bytes are even read.
  await assert.rejects(
    app.appeler('ecrire_fichier', { chemin: '/nulle/part/x.pdf', base64: '!' }),
    { code: 'refuse', message: 'chemin non autorisé : /nulle/part/x.pdf' },
  );
  await assert.rejects(app.appeler('inexistante'), { code: 'operation' });
  await assert.rejects(app.appeler('ajouterPhoto', { noteId: 'n', chemin: '/nulle/part.jpg' }), {
    code: 'introuvable',
    message: 'No such file or directory',
  });
});

test('a change made through the bridge is announced and still there after a restart', async () => {
  await app.ecouterEvenements();
  const note = await app.appeler('creer', { dossierId: null });
  assert.equal(typeof note.id, 'string');
  await app.appeler('titre', { noteId: note.id, texte: 'Visite du chantier' });
  await app.attendreEvenement('changement');
  assert.ok((await app.evenements()).every((e) => e.nom === 'changement' && e.donnees === null));

  await app.redemarrer();

  const relue = await app.appeler('lire', { id: note.id });
  assert.equal(relue.titre, 'Visite du chantier');
});

test('stored contents are served at fieldleaf://app/f/<hash> and written by hash', async () => {
  const dossier = await mkdtemp(path.join(tmpdir(), 'fieldleaf-pdf-'));
  try {
    const octets = '%PDF-1.4\n% plan du rez-de-chaussée\n%%EOF\n';
    await writeFile(path.join(dossier, 'RDC.pdf'), octets);
    const note = await app.appeler('creer', { dossierId: null });
    await app.appeler('ajouterPdf', {
      noteId: note.id,
      chemin: path.join(dossier, 'RDC.pdf'),
      nom: 'RDC.pdf',
      groupe: null,
    });
    const [fichier] = await app.appeler('listerFichiers');
    assert.match(fichier.hash, /^[0-9a-f]{64}$/);

    const servi = await lireParXhr(app.page, `fieldleaf://app/f/${fichier.hash}`);
    assert.equal(servi.statut, 200);
    assert.match(servi.type, /^application\/pdf/);
    assert.notEqual((await lireParXhr(app.page, `/f/${fichier.hash.toUpperCase()}`)).statut, 200);

    const copie = path.join(dossier, 'copie.pdf');
    assert.equal(await app.appelerDialogue('dialogue_enregistrer', { nom: 'RDC.pdf' }, copie), copie);
    await assert.rejects(app.appeler('ecrire_fichier', { chemin: copie, base64: '!' }), {
      code: 'base64',
      message: 'base64 invalide',
    });
    await app.appeler('ecrire_fichier', { chemin: copie, hash: fichier.hash });
    assert.equal(await readFile(copie, 'utf8'), octets);
    await assert.rejects(app.appeler('ecrire_fichier', { chemin: copie, hash: '0'.repeat(64) }), {
      code: 'introuvable',
      message: 'fichier introuvable : ' + '0'.repeat(64),
    });
  } finally {
    await rm(dossier, { recursive: true, force: true });
  }
});
