// Smoke test of the real program: the window's page comes from the embedded
// assets, the bridge answers, and a change survives a restart.

import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { after, before, test } from 'node:test';
import { demarrer, environnement, lancer } from './fieldleaf.mjs';
import { texte } from './textes.mjs';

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
  assert.equal(await app.appeler('langue_interface', { choix: 'de' }), 'de');
  assert.ok(['fr', 'en', 'es', 'de'].includes(await app.appeler('langue_interface', { choix: 'auto' })));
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

// One language rule for the window, the command line and the exports: the
// `langue` setting, else LANGUAGE, LC_ALL, LC_MESSAGES, LANG in order, else
// English. A command handed to the running window is answered and written in
// the language of the side that typed it.
test('the window and the commands take the language of the setting, else of the system', async () => {
  const sans = { LANGUAGE: '', LC_ALL: '', LC_MESSAGES: '', LANG: '' };
  const jours = {
    en: /\b(Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday),? \S+ \S+,? \d{4} \d\d:\d\d/,
    fr: /\b(lundi|mardi|mercredi|jeudi|vendredi|samedi|dimanche) \d+ \S+ \d{4} \d\d:\d\d/,
  };
  const cas = [
    [{ LANG: 'C.UTF-8' }, 'en'],
    [{ LANG: 'de_DE.UTF-8' }, 'de'],
    [{ LANGUAGE: 'es:fr', LANG: 'de_DE.UTF-8' }, 'es'],
  ];
  const sorties = await mkdtemp(path.join(tmpdir(), 'fieldleaf-langues-'));
  const fenetre = await demarrer({ env: { ...sans, ...cas[0][0] } });
  const langueAffichee = async () => {
    await fenetre.page.waitForSelector('html[data-pret]');
    return fenetre.page.$eval('html', (h) => h.lang);
  };
  // export-pdf typed on a side whose system is `variables`: the PDF's text.
  const textePdf = async (noteId, variables) => {
    const sortie = path.join(sorties, 'note.pdf');
    const fait = await lancer(['--data', fenetre.donnees, 'export-pdf', noteId, sortie], {
      env: environnement({ ...sans, ...variables }),
    });
    assert.equal(fait.code, 0, fait.sortie);
    return execFileSync('pdftotext', [sortie, '-'], { encoding: 'utf8' });
  };
  try {
    for (const [k, [variables, code]] of cas.entries()) {
      if (k > 0) {
        fenetre.env = { ...sans, ...variables };
        await fenetre.redemarrer();
      }
      assert.equal(await langueAffichee(), code, JSON.stringify(variables));
      const visible = await fenetre.page.evaluate(() => document.body.innerText);
      assert.ok(visible.includes(texte('liste.aTraiter', {}, code)), `${code}: ${visible.slice(0, 200)}`);
    }
    const note = await fenetre.appeler('creer', { dossierId: null });
    await fenetre.appeler('titre', { noteId: note.id, texte: 'Langues' });

    // The window runs in Spanish; the command's side is English, then German.
    assert.match(await textePdf(note.id, { LANG: 'C.UTF-8' }), jours.en);
    const absente = await lancer(['--data', fenetre.donnees, 'export-note', 'inconnue', 'n.brivane'], {
      env: environnement({ ...sans, LANG: 'de_DE.UTF-8' }),
    });
    assert.equal(absente.code, 1);
    assert.match(absente.sortie, /fieldleaf : Notiz nicht gefunden: inconnue/);

    // The setting wins over every variable, in the window as in its exports.
    await fenetre.appeler('ecrireMeta', { cle: 'langue', valeur: 'fr' });
    await fenetre.redemarrer();
    assert.equal(await langueAffichee(), 'fr');
    assert.match(await textePdf(note.id, { LANG: 'C.UTF-8' }), jours.fr);
  } finally {
    await fenetre.arreter();
    await rm(sorties, { recursive: true, force: true });
  }
});
