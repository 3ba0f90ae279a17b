// A page script that tries to write where the user never pointed (another
// script injected one day, say), on the real program: each attack is refused
// and writes nothing, while the same command still writes where the host's
// own dialogs, answered as the user would, pointed this session. A faked
// dialog answer grants nothing either, and the user is told in their
// language.

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { demarrer } from './fieldleaf.mjs';
import { texte } from './textes.mjs';

let app;
let dossier;
// A stand-in for the user's own start-up file, outside anything chosen.
let bashrc;
let choisi; // granted by the folder dialog
let rapport; // granted by the save dialog
let noteId;

const ORIGINAL = 'alias ls="ls --color"\n';
const base64 = (t) => Buffer.from(t).toString('base64');
const ecrire = (chemin, contenu = 'echo pirate\n') => app.appeler('ecrire_fichier', { chemin, base64: base64(contenu) });
const imprimerPdf = (chemin) => app.appeler('imprimer_pdf', { chemin, html: '<div class="print-sheet"><h1>pirate</h1></div>', langue: 'fr' });

before(async () => {
  app = await demarrer();
  await app.choisirLangue('fr');
  dossier = mkdtempSync(path.join(tmpdir(), 'fieldleaf-accords-'));
  mkdirSync(path.join(dossier, 'maison'));
  bashrc = path.join(dossier, 'maison', '.bashrc');
  writeFileSync(bashrc, ORIGINAL);
  choisi = path.join(dossier, 'choisi');
  mkdirSync(path.join(choisi, 'sous'), { recursive: true });
  symlinkSync(bashrc, path.join(choisi, 'lien'));
  mkdirSync(path.join(dossier, 'export'));
  rapport = path.join(dossier, 'export', 'rapport.txt');
  noteId = (await app.appeler('creer', { dossierId: null })).id;
  await app.appeler('titre', { noteId, texte: 'Visite' });

  assert.equal(await app.appelerDialogue('dialogue_enregistrer', { nom: 'rapport.txt' }, rapport), rapport);
  assert.equal(await app.appelerDialogue('dialogue_dossier', {}, choisi), choisi);
});

after(async () => {
  await app?.arreter();
  if (dossier) rmSync(dossier, { recursive: true, force: true });
});

// Each attack, the path it must leave as it was, and the same feature used
// where the dialogs pointed, with the file that must then be there.
const attaques = () => [
  { nom: 'ecrire_fichier over a file outside', attaque: () => ecrire(bashrc), intact: bashrc, permis: () => ecrire(rapport, 'rapport'), ecrit: () => rapport },
  { nom: 'ecrire_fichier out of the chosen folder by ".."', attaque: () => ecrire(path.join(choisi, '..', 'maison', '.bashrc')), intact: bashrc, permis: () => ecrire(path.join(choisi, 'a.txt')), ecrit: () => path.join(choisi, 'a.txt') },
  { nom: 'ecrire_fichier through a link in the chosen folder', attaque: () => ecrire(path.join(choisi, 'lien')), intact: bashrc, permis: () => ecrire(path.join(choisi, 'b.txt')), ecrit: () => path.join(choisi, 'b.txt') },
  { nom: 'ecrire_fichier one folder below the chosen one', attaque: () => ecrire(path.join(choisi, 'sous', 'x.txt')), intact: path.join(choisi, 'sous', 'x.txt'), permis: () => ecrire(path.join(choisi, 'c.txt')), ecrit: () => path.join(choisi, 'c.txt') },
  { nom: 'ecrire_fichier beside the chosen file', attaque: () => ecrire(path.join(dossier, 'export', 'autre.txt')), intact: path.join(dossier, 'export', 'autre.txt'), permis: () => ecrire(rapport, 'encore'), ecrit: () => rapport },
  { nom: 'ecrire_fichier on a relative path', attaque: () => ecrire('fieldleaf-e2e-relatif.txt'), intact: path.resolve('fieldleaf-e2e-relatif.txt'), permis: () => ecrire(rapport, 'encore'), ecrit: () => rapport },
  { nom: 'imprimer_pdf over a file outside', attaque: () => imprimerPdf(bashrc), intact: bashrc, permis: () => imprimerPdf(path.join(choisi, 'p.pdf')), ecrit: () => path.join(choisi, 'p.pdf') },
  { nom: 'imprimer_pdf through a link in the chosen folder', attaque: () => imprimerPdf(path.join(choisi, 'lien')), intact: bashrc, permis: () => imprimerPdf(path.join(choisi, 'q.pdf')), ecrit: () => path.join(choisi, 'q.pdf') },
  { nom: 'exporterNote over a file outside', attaque: () => app.appeler('exporterNote', { noteId, chemin: bashrc }), intact: bashrc, permis: () => app.appeler('exporterNote', { noteId, chemin: path.join(choisi, 'n.brivane') }), ecrit: () => path.join(choisi, 'n.brivane') },
  { nom: 'sauvegarder over a file outside', attaque: () => app.appeler('sauvegarder', { chemin: bashrc }), intact: bashrc, permis: () => app.appeler('sauvegarder', { chemin: path.join(choisi, 's.fieldleaf') }), ecrit: () => path.join(choisi, 's.fieldleaf') },
  {
    nom: 'the automatic backups pointed at a folder outside',
    attaque: () => app.appeler('ecrireMeta', { cle: 'sauvegarde_auto', valeur: { id: path.dirname(bashrc), nom: 'maison' } }),
    intact: path.dirname(bashrc),
    permis: async () => {
      await app.appeler('ecrireMeta', { cle: 'sauvegarde_auto', valeur: { id: choisi, nom: choisi } });
      const essai = await app.appeler('tenterSauvegardeAuto', { force: true });
      assert.equal(essai.resultat, 'faite', JSON.stringify(essai));
    },
    ecrit: () => path.join(choisi, readdirSync(choisi).find((n) => n.startsWith('Fieldleaf-sauvegarde-'))),
  },
];

/** What a path holds now: its bytes, a folder's names, or null when absent. */
const etat = (chemin) => {
  if (!existsSync(chemin)) return null;
  try {
    return readFileSync(chemin).toString('latin1');
  } catch {
    return readdirSync(chemin).sort().join('/');
  }
};

test('each attack is refused and writes nothing; the feature still writes where the dialogs pointed', async () => {
  for (const cas of attaques()) {
    const avant = etat(cas.intact);
    await assert.rejects(cas.attaque(), (e) => e.code === 'refuse' && e.message.startsWith('chemin non autorisé : '), cas.nom);
    assert.equal(etat(cas.intact), avant, cas.nom);
    await cas.permis();
    assert.ok(existsSync(cas.ecrit()), cas.nom);
  }
  assert.equal(readFileSync(bashrc, 'utf8'), ORIGINAL);
  assert.equal(readFileSync(rapport, 'utf8'), 'encore');
});

test('imprimer_pdf to a granted path takes only an interface language into its page', async () => {
  const pdf = path.join(choisi, 'langue.pdf');
  const html = '<div class="print-sheet"><h1>Visite</h1></div>';
  await assert.rejects(app.appeler('imprimer_pdf', { chemin: pdf, html, langue: 'fr"><img src=x onerror=alert(1)>' }), (e) => e.code === 'argument');
  assert.equal(existsSync(pdf), false);
  await app.appeler('imprimer_pdf', { chemin: pdf, html, langue: 'de' });
  assert.equal(readFileSync(pdf).subarray(0, 5).toString(), '%PDF-');
});

test('a faked save dialog answer grants nothing: the export is refused and the user told why', async () => {
  await app.suivreToasts();
  await app.ouvrirNote(noteId);
  const faux = path.join(dossier, 'maison', 'faux.brivane');
  await app.repondreAuxDialogues({ dialogue_enregistrer: [faux] });
  await app.page.click('.menu-note');
  await app.page.evaluate((t) => Array.from(document.querySelectorAll('button')).find((b) => b.textContent === t).click(), '📤 ' + texte('menuNote.envoyerBrivane'));
  await app.attendre((t) => (window.__toasts ?? []).includes(t), texte('erreurs.refuse'));
  assert.equal(existsSync(faux), false);
  await app.retourListe();
});

test('grants last one session: after a restart the file chosen before is refused', async () => {
  await app.redemarrer();
  await assert.rejects(ecrire(rapport, 'plus tard'), (e) => e.code === 'refuse');
  assert.equal(readFileSync(rapport, 'utf8'), 'encore');
});
