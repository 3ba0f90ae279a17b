// Note files and backups on the real program: a note sent to a .brivane file
// and imported back from the list menu, a backup written from the settings
// and restored ("already up to date"), a backup archive turned away by the
// note import, and an automatic backup folder chosen in the settings. The
// save and folder dialogs are the host's own, answered by typing the path
// into them (they grant the path the core then writes to); the open dialog's
// answer is given through the real bridge, the core reading the file.

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { attendreFichier, demarrer, lancer } from './fieldleaf.mjs';
import { texte } from './textes.mjs';

const ATTENTE = { timeout: 30_000 };
let app;
let page;
let dossier;

before(async () => {
  app = await demarrer();
  await app.choisirLangue('fr');
  page = app.page;
  dossier = mkdtempSync(path.join(tmpdir(), 'fieldleaf-echange-'));
});

after(async () => {
  await app?.arreter();
  if (dossier) rmSync(dossier, { recursive: true, force: true });
});

/**
 * Answers the page's next dialogs of each kind with the given values, in
 * order, and records what the page asked (read with demandes()).
 */
const repondreAuxDialogues = (reponses) => app.repondreAuxDialogues(reponses);

const demandes = () => app.dialoguesDemandes();

/** Clicks the visible button whose text is exactly `texte`. */
async function cliquer(texte) {
  await page.waitForFunction((texte) => Array.from(document.querySelectorAll('button')).some((b) => b.textContent === texte), ATTENTE, texte);
  await page.evaluate((texte) => Array.from(document.querySelectorAll('button')).find((b) => b.textContent === texte).click(), texte);
}

const debutZip = (chemin) => readFileSync(chemin).subarray(0, 2).toString('latin1');
const titresVivants = async () => (await app.appeler('notes')).map((n) => n.titre).sort();

test('a note sent to a .brivane file comes back as a new note through the list menu', async () => {
  await app.ouvrirNouvelleNote('Visite : lot 2');
  await app.suivreToasts();
  const envoi = path.join(dossier, 'envoi.brivane');
  await app.suivreDialogues();
  await page.click('.menu-note');
  await cliquer('📤 ' + texte('menuNote.envoyerBrivane'));
  assert.equal(await app.choisirDansDialogue(envoi), texte('dialogues.enregistrer'));
  await attendreFichier(envoi);
  assert.deepEqual(await demandes(), [{ operation: 'dialogue_enregistrer', args: { nom: 'Visite _ lot 2.brivane' } }]);
  assert.equal(debutZip(envoi), 'PK');

  await app.retourListe();
  await repondreAuxDialogues({ dialogue_fichiers: [[envoi]] });
  await page.click('.menu-btn');
  await cliquer('📥 ' + texte('liste.importer'));
  await page.waitForSelector('.ecran-note', ATTENTE);
  await app.attendre(() => document.querySelector('.ecran-note .page-title')?.value === 'Visite : lot 2');
  assert.deepEqual(await titresVivants(), ['Visite : lot 2', 'Visite : lot 2']);
  assert.ok((await app.toasts()).includes(texte('reglages.importee', { titre: 'Visite : lot 2' })));
  await app.retourListe();
});

test('a backup written from the settings, restored as up to date, and refused by the note import', async () => {
  await app.suivreToasts();
  await page.click('.menu-btn');
  await cliquer('⚙️ ' + texte('liste.reglages'));
  await page.waitForSelector('.ecran-reglages .sauvegarde', ATTENTE);
  assert.equal(await page.$eval('.derniere-sauvegarde', (p) => p.textContent), texte('sauvegarde.jamais'));

  const archive = path.join(dossier, 'ma-sauvegarde.fieldleaf');
  await app.suivreDialogues();
  await page.click('.sauvegarde .sauvegarder');
  await app.choisirDansDialogue(archive);
  await attendreFichier(archive);
  await app.attendre((texte) => document.querySelector('.derniere-sauvegarde').textContent !== texte, texte('sauvegarde.jamais'));
  const proposes = (await demandes()).filter((d) => d.operation === 'dialogue_enregistrer').map((d) => d.args.nom);
  assert.match(proposes.at(-1), /^Fieldleaf-sauvegarde-\d{4}-\d{2}-\d{2}\.fieldleaf$/);
  assert.equal(debutZip(archive), 'PK');
  assert.ok(await app.appeler('lireMeta', { cle: 'sauvegarde_derniere', defaut: null }));

  await repondreAuxDialogues({ dialogue_fichiers: [[archive]] });
  await page.click('.sauvegarde .restaurer');
  await page.waitForSelector('.sheet-backdrop', ATTENTE);
  const question = await page.$eval('.sheet-backdrop', (f) => f.textContent);
  assert.ok(question.includes(texte('sauvegarde.question_other', { count: 2, date: '' }).split(' du ')[0]), question);
  await cliquer(texte('sauvegarde.restaurerOui'));
  await app.attendre((texte) => (window.__toasts ?? []).includes(texte), texte('sauvegarde.dejaAJour'));

  await repondreAuxDialogues({ dialogue_fichiers: [[archive]] });
  await cliquer('📥 ' + texte('reglages.importer'));
  await app.attendre((texte) => (window.__toasts ?? []).includes(texte), texte('sauvegarde.parReglages'));
  assert.equal((await app.appeler('notes')).length, 2);
});

test('choosing an automatic backup folder writes the day\'s backup into it', async () => {
  await app.suivreToasts();
  const auto = path.join(dossier, 'Drive');
  mkdirSync(auto);
  if (!(await page.$('.ecran-reglages'))) {
    await page.click('.menu-btn');
    await cliquer('⚙️ ' + texte('liste.reglages'));
  }
  await page.waitForSelector('.choisir-auto', ATTENTE);
  await page.click('.choisir-auto');
  assert.equal(await app.choisirDansDialogue(auto), texte('dialogues.dossier'));
  await app.attendre((texte) => (window.__toasts ?? []).includes(texte), texte('sauvegarde.autoFaite', { dossier: auto }));
  const fichiers = readdirSync(auto);
  assert.equal(fichiers.length, 1);
  assert.match(fichiers[0], /^Fieldleaf-sauvegarde-\d{4}-\d{2}-\d{2}\.fieldleaf$/);
  assert.equal(debutZip(path.join(auto, fichiers[0])), 'PK');
  assert.equal(await page.$eval('.dossier-auto', (p) => p.textContent), texte('sauvegarde.autoDossier', { dossier: auto }));
  assert.deepEqual(await app.appeler('lireMeta', { cle: 'sauvegarde_auto', defaut: null }), { id: auto, nom: auto });

  await page.click('.arreter-auto');
  await app.attendre((texte) => document.querySelector('.dossier-auto').textContent === texte, texte('sauvegarde.autoAucun'));
  assert.equal(await app.appeler('lireMeta', { cle: 'sauvegarde_auto', defaut: 'x' }), null);
  assert.equal(readdirSync(auto).length, 1);
});

test('a note file handed over by a later launch is asked about, then added and opened', async () => {
  await app.suivreToasts();
  if (await page.$('.ecran-reglages')) await page.click('.ecran-reglages .back');
  await page.waitForSelector('.ecran.liste', ATTENTE);
  const avant = (await app.appeler('notes')).length;
  const envoi = path.join(dossier, 'envoi.brivane');
  const autre = await lancer(['--data', app.donnees, envoi], { cwd: dossier });
  assert.equal(autre.code, 0, autre.sortie);
  await page.waitForSelector('.sheet-backdrop', ATTENTE);
  const question = await page.$eval('.sheet-backdrop', (f) => f.textContent);
  assert.ok(question.includes(texte('reglages.ajouterQuestion', { titre: 'Visite : lot 2' })), question);
  assert.equal((await app.appeler('notes')).length, avant);
  await cliquer(texte('reglages.ajouter'));
  await page.waitForSelector('.ecran-note', ATTENTE);
  await app.attendre(() => document.querySelector('.ecran-note .page-title')?.value === 'Visite : lot 2');
  assert.equal((await app.appeler('notes')).length, avant + 1);
  assert.ok((await app.toasts()).includes(texte('reglages.importee', { titre: 'Visite : lot 2' })));
});
