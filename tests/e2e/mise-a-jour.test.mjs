// The update offer on the real program, against a release document served
// here (FIELDLEAF_ADRESSE_MAJ): a newer release shows the banner; its package
// is signed with a key that is not the program's, so installing it is refused
// — the download happened (its progress bar advanced while it ran), nothing
// was installed, the button comes back and the failure toast says so.

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { demarrer } from './fieldleaf.mjs';
import { texte } from './textes.mjs';

const ATTENTE_MS = 30_000;
let app;
let serveur;
let dossier;
let document;
// The package is held back until the test has seen the button while
// installing, then sent in two halves: the progress bar is read in between.
let liberer;
const paquetLibere = new Promise((r) => (liberer = r));
let finir;
const finLiberee = new Promise((r) => (finir = r));

before(async () => {
  dossier = mkdtempSync(path.join(tmpdir(), 'fieldleaf-maj-'));
  const paquet = path.join(dossier, 'fieldleaf_1.8.0_amd64.deb');
  writeFileSync(paquet, Buffer.alloc(300 * 1024, 7));
  execFileSync('minisign', ['-G', '-W', '-p', path.join(dossier, 'essai.pub'), '-s', path.join(dossier, 'essai.key')]);
  execFileSync('minisign', ['-S', '-s', path.join(dossier, 'essai.key'), '-m', paquet]);
  document = {
    version: '1.8.0',
    platforms: {
      'linux-x86_64-deb': { url: '/telechargements/fieldleaf_1.8.0_amd64.deb', signature: readFileSync(`${paquet}.minisig`, 'utf8') },
    },
  };
  serveur = createServer((requete, reponse) => {
    if (requete.url === '/telechargements/latest.json') {
      reponse.writeHead(200, { 'content-type': 'application/json' });
      reponse.end(JSON.stringify(document));
    } else if (requete.url === '/telechargements/fieldleaf_1.8.0_amd64.deb') {
      const octets = readFileSync(paquet);
      void paquetLibere.then(async () => {
        reponse.writeHead(200, { 'content-length': String(octets.length) });
        reponse.write(octets.subarray(0, octets.length / 2));
        await finLiberee;
        reponse.end(octets.subarray(octets.length / 2));
      });
    } else {
      reponse.writeHead(404);
      reponse.end();
    }
  });
  await new Promise((r) => serveur.listen(0, '127.0.0.1', r));
  app = await demarrer({
    env: {
      FIELDLEAF_ADRESSE_MAJ: `http://127.0.0.1:${serveur.address().port}/telechargements/latest.json`,
      FIELDLEAF_INSTALLATEUR_MAJ: `touch ${path.join(dossier, 'installe')}`,
    },
  });
  await app.choisirLangue('fr');
});

after(async () => {
  await app?.arreter();
  serveur?.close();
  if (dossier) rmSync(dossier, { recursive: true, force: true });
});

test('a newer release shows the banner; a package not signed by our key is refused', async () => {
  const page = app.page;
  await app.ecouterEvenements();
  // The first offer comes 5 s after start.
  await page.waitForSelector('.bandeau-maj', { timeout: ATTENTE_MS });
  assert.equal(
    await page.$eval('.bandeau-maj span', (s) => s.textContent),
    texte('miseAJour.texte', { version: '1.8.0' }),
  );
  assert.equal(await page.$eval('.bandeau-maj', (b) => b.nextElementSibling?.id), 'app');
  assert.equal(await page.$eval('.bandeau-maj', (b) => b.getAttribute('role')), 'status');

  await app.suivreToasts();
  await page.click('.bandeau-maj button');
  assert.deepEqual(
    await page.$eval('.bandeau-maj button', (b) => [b.textContent, b.disabled]),
    [texte('miseAJour.enCours'), true],
  );
  // Indeterminate until the size is known, then half way.
  assert.deepEqual(
    await page.$eval('.bandeau-maj button + progress', (p) => [p.getAttribute('aria-label'), p.hasAttribute('value')]),
    [texte('miseAJour.progression'), false],
  );
  liberer();
  await app.attendre(() => (document.querySelector('.bandeau-maj progress')?.value ?? 0) >= 0.5);
  assert.equal(await page.$eval('.bandeau-maj progress', (p) => p.value), 0.5);
  assert.deepEqual(
    await page.$eval('.bandeau-maj button', (b) => [b.textContent, b.disabled]),
    [texte('miseAJour.enCours'), true],
  );
  finir();
  await app.attendre(() => (window.__toasts ?? []).length >= 1);
  assert.deepEqual(await app.toasts(), [texte('miseAJour.echec')]);
  assert.deepEqual(
    await page.$eval('.bandeau-maj button', (b) => [b.textContent, b.disabled]),
    [texte('miseAJour.installer'), false],
  );
  assert.equal(await page.$('.bandeau-maj progress'), null);
  assert.equal(existsSync(path.join(dossier, 'installe')), false, 'the installer never ran');
  // The package was downloaded whole before it was refused.
  const etapes = (await app.evenements()).filter((e) => e.nom === 'maj-progression');
  assert.deepEqual(etapes.at(-1)?.donnees, { recu: 300 * 1024, total: 300 * 1024 });

  // Asked directly, the host says why.
  await assert.rejects(app.appeler('maj_installer', { version: '1.8.0' }), { code: 'signature' });
});

test('the running version or an unreachable site offers nothing', async () => {
  document.version = '1.7.0';
  assert.equal(await app.appeler('maj_verifier'), null);
  document.version = '1.8.0';
  assert.deepEqual(await app.appeler('maj_verifier'), { version: '1.8.0' });
  await new Promise((r) => serveur.close(r));
  serveur.closeAllConnections?.();
  await assert.rejects(app.appeler('maj_verifier'), { code: 'reseau' });
});
