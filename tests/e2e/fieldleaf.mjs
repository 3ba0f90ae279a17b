// Harness for end-to-end tests: starts the real fieldleaf program on the
// current DISPLAY with a temporary data folder, attaches puppeteer-core to its
// web view over the DevTools protocol, and cleans up afterwards.
//
//   import { demarrer } from './fieldleaf.mjs';
//   const app = await demarrer();          // app.page is the main window's page
//   await app.appeler('version');          // bridge call, throws {code, message}
//   await app.redemarrer();                // same data folder, new process
//   await app.choisirDansDialogue(f);      // types f into the host's open file dialog
//   await app.arreter();                   // ends the program, removes the folder
//   await attendreQue(() => existsSync(f)); // polls a condition of the test's side
//
// The page's Content-Security-Policy is watched for the whole run: a
// violation fails arreter() (so the test file) with its console text, unless
// the test took it with app.violationsCsp() because it caused it on purpose.
//
// Texts of the catalogues: ./textes.mjs; pictures drawn for a test: ./images.mjs.

import { execFile, spawn } from 'node:child_process';
import { existsSync, statSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import puppeteer from 'puppeteer-core';
import { texte } from './textes.mjs';

const ici = path.dirname(fileURLToPath(import.meta.url));
const ATTENTE_MS = 90_000;

/** Path of the program: FIELDLEAF_PROGRAMME, else the release build. */
export const programme =
  process.env.FIELDLEAF_PROGRAMME ??
  path.resolve(ici, '../../build/release/host/app/fieldleaf');

/** A TCP port that was free a moment ago on 127.0.0.1. */
export function portLibre() {
  return new Promise((resoudre, rejeter) => {
    const serveur = createServer();
    serveur.unref();
    serveur.on('error', rejeter);
    serveur.listen(0, '127.0.0.1', () => {
      const { port } = serveur.address();
      serveur.close(() => resoudre(port));
    });
  });
}

/**
 * Environment for a program run: the web view's settings for root under Xvfb.
 * A new data folder starts empty, without the tutorial note, unless the test
 * passes FIELDLEAF_SANS_EXEMPLE: '' (the tutorial's own test does).
 */
export function environnement(supplement = {}) {
  if (!process.env.DISPLAY && !process.env.WAYLAND_DISPLAY) {
    throw new Error('no DISPLAY: run the end-to-end tests under xvfb-run');
  }
  return {
    ...process.env,
    QTWEBENGINE_DISABLE_SANDBOX: '1',
    QTWEBENGINE_CHROMIUM_FLAGS: process.env.QTWEBENGINE_CHROMIUM_FLAGS ?? '--disable-gpu',
    FIELDLEAF_SANS_EXEMPLE: '1',
    ...supplement,
  };
}

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

/** Runs xdotool on the test's display; answers its output, trimmed. */
async function xdotool(...args) {
  const { stdout } = await promisify(execFile)('xdotool', args, { timeout: ATTENTE_MS });
  return stdout.trim();
}

/** The host's file dialogs' window titles, in every language: how xdotool finds them. */
const TITRES_DIALOGUES = `^(${['fr', 'en', 'es', 'de']
  .flatMap((l) => ['enregistrer', 'dossier', 'ouvrir'].map((g) => texte(`dialogues.${g}`, {}, l)))
  .join('|')})$`;

/** The visible windows titled as a host dialog (a dialog, or the question it asks over itself). */
async function fenetresDialogue() {
  try {
    return (await xdotool('search', '--onlyvisible', '--name', TITRES_DIALOGUES)).split('\n').filter(Boolean);
  } catch {
    return []; // xdotool search fails when nothing matches
  }
}

/**
 * Waits until `condition()` (sync or async, on the test's side) gives a truthy
 * value, and answers it; polls every `intervalle` ms and throws after `delai`
 * ms with `message` and the last value or error seen. For a condition in the
 * page, app.attendre() lets the page itself watch.
 */
export async function attendreQue(condition, { delai = ATTENTE_MS, intervalle = 50, message = 'condition' } = {}) {
  const limite = Date.now() + delai;
  let dernier;
  for (;;) {
    try {
      const valeur = await condition();
      if (valeur) return valeur;
      dernier = valeur;
    } catch (erreur) {
      dernier = erreur;
    }
    if (Date.now() > limite) {
      throw new Error(`${message}: not met within ${delai} ms (last: ${dernier?.stack ?? JSON.stringify(dernier)})`);
    }
    await pause(intervalle);
  }
}

/** Waits until the file `chemin` exists. */
export const attendreFichier = (chemin, options = {}) =>
  attendreQue(() => existsSync(chemin), { message: `file ${chemin}`, ...options });

/**
 * Runs the program to its end (for a later launch that hands over and exits).
 * Resolves { code, signal, sortie }.
 */
export function lancer(args, { cwd, env } = {}) {
  return new Promise((resoudre, rejeter) => {
    const enfant = spawn(programme, args, { cwd, env: env ?? environnement() });
    let sortie = '';
    enfant.stdout.on('data', (d) => (sortie += d));
    enfant.stderr.on('data', (d) => (sortie += d));
    const minuteur = setTimeout(() => {
      enfant.kill('SIGKILL');
      rejeter(new Error(`fieldleaf ${args.join(' ')} did not end:\n${sortie}`));
    }, ATTENTE_MS);
    enfant.on('error', rejeter);
    enfant.on('exit', (code, signal) => {
      clearTimeout(minuteur);
      resoudre({ code, signal, sortie });
    });
  });
}

class Instance {
  constructor(donnees, args, env) {
    this.donnees = donnees;
    this.args = args;
    this.env = env;
    this.sortie = '';
    this.violations = [];
  }

  /** The policy violations the page reported since the last call, then forgotten. */
  violationsCsp() {
    return this.violations.splice(0);
  }

  // Chromium files each violation as an issue (an eval refused too, which
  // it does not log); Audits.enable also sends the issues raised before the
  // test attached, so the page's first load counts.
  async #surveillerPolitique() {
    const session = await this.page.createCDPSession();
    session.on('Audits.issueAdded', ({ issue }) => {
      const d = issue.details?.contentSecurityPolicyIssueDetails;
      if (issue.code !== 'ContentSecurityPolicyIssue' || !d || d.isReportOnly) return;
      const lieu = d.sourceCodeLocation;
      this.violations.push(
        `${d.contentSecurityPolicyViolationType} of ${d.violatedDirective}` +
          (d.blockedURL ? ` (${d.blockedURL})` : '') +
          (lieu ? ` at ${lieu.url}:${lieu.lineNumber + 1}:${lieu.columnNumber + 1}` : ''),
      );
    });
    await session.send('Audits.enable');
  }

  async #attacher() {
    this.portDebogage = await portLibre();
    this.portLan = await portLibre();
    this.processus = spawn(
      programme,
      ['--data', this.donnees, '--port', String(this.portLan), ...this.args],
      {
        env: environnement({
          QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${this.portDebogage}`,
          ...this.env,
        }),
      },
    );
    this.sortie = '';
    this.processus.stdout.on('data', (d) => (this.sortie += d));
    this.processus.stderr.on('data', (d) => (this.sortie += d));
    this.fin = new Promise((r) => {
      this.processus.on('exit', (code, signal) => r({ code, signal }));
      this.processus.on('error', (erreur) => r({ erreur: `${erreur.message} (${programme})` }));
    });
    let termine = null;
    this.fin.then((f) => (termine = f));

    const browserURL = `http://127.0.0.1:${this.portDebogage}`;
    const limite = Date.now() + ATTENTE_MS;
    for (;;) {
      if (termine) {
        throw new Error(`fieldleaf ended (${JSON.stringify(termine)}) before its page:\n${this.sortie}`);
      }
      if (Date.now() > limite) throw new Error(`no DevTools endpoint at ${browserURL}:\n${this.sortie}`);
      try {
        const reponse = await fetch(`${browserURL}/json/version`);
        if (reponse.ok) break;
      } catch {
        // not listening yet
      }
      await pause(100);
    }
    this.browser = await puppeteer.connect({ browserURL, defaultViewport: null });
    const cible = await this.browser.waitForTarget(
      (t) => t.type() === 'page' && t.url().startsWith('fieldleaf://app/'),
      { timeout: ATTENTE_MS },
    );
    this.page = await cible.page();
    await this.#surveillerPolitique();
    await this.page.waitForFunction(() => document.readyState === 'complete', {
      timeout: ATTENTE_MS,
    });
  }

  /** Calls a bridge operation; resolves its result or rejects with an Error carrying the host's `code` and text. */
  async appeler(operation, args = {}) {
    const { ok, valeur } = await this.#appelerDansPage(operation, args);
    if (!ok) throw Object.assign(new Error(valeur?.message ?? String(valeur)), { code: valeur?.code });
    return valeur;
  }

  /** Milliseconds of one call as the page sees them, from request to answer. */
  async dureeAppel(operation, args = {}) {
    return (await this.#appelerDansPage(operation, args)).ms;
  }

  #appelerDansPage(operation, args) {
    return this.page.evaluate(
      async (operation, texteArgs) => {
        const hote = await window.hotePret;
        // Numbers far above the page's own, so that answers never mix.
        window.__numeroE2e = (window.__numeroE2e ?? 1_000_000_000) + 1;
        const numero = window.__numeroE2e;
        const debut = performance.now();
        return new Promise((resoudre) => {
          const ecoute = (n, ok, resultat) => {
            if (n !== numero) return;
            const ms = performance.now() - debut;
            hote.reponse.disconnect(ecoute);
            resoudre({ ok, valeur: JSON.parse(resultat), ms });
          };
          hote.reponse.connect(ecoute);
          hote.appeler(numero, operation, texteArgs);
        });
      },
      operation,
      JSON.stringify(args),
    );
  }

  /**
   * Starts recording in the page the host's events and every answer of the
   * bridge, the page's own calls included (the UI may take a received file
   * before the test does); read them with evenements() and reponses().
   */
  async ecouterEvenements() {
    await this.page.evaluate(async () => {
      const hote = await window.hotePret;
      if (window.__evenementsE2e) return;
      window.__evenementsE2e = [];
      window.__reponsesE2e = [];
      hote.evenement.connect((nom, donnees) =>
        window.__evenementsE2e.push({ nom, donnees: JSON.parse(donnees) }),
      );
      hote.reponse.connect((numero, ok, resultat) =>
        window.__reponsesE2e.push({ numero, ok, resultat: JSON.parse(resultat) }),
      );
    });
  }

  evenements() {
    return this.page.evaluate(() => window.__evenementsE2e ?? []);
  }

  reponses() {
    return this.page.evaluate(() => window.__reponsesE2e ?? []);
  }

  /**
   * Answers the page's next open dialogs with `chemins`, through the real
   * bridge (`lireMeta` gives its default back): the host only reads these
   * files, and everything after the answer is the program's own. Save and
   * folder dialogs, which grant writes, are answered with choisirDansDialogue().
   */
  async choisirAuProchainDialogue(chemins) {
    await this.page.evaluate(async (chemins) => {
      const hote = await window.hotePret;
      if (!hote.__appelerReel) hote.__appelerReel = hote.appeler.bind(hote);
      hote.appeler = (numero, operation, args) =>
        operation === 'dialogue_fichiers'
          ? hote.__appelerReel(numero, 'lireMeta', JSON.stringify({ cle: 'e2e-inexistante', defaut: chemins }))
          : hote.__appelerReel(numero, operation, args);
    }, chemins);
  }

  /**
   * Answers the page's next host dialogs, per command name (for instance
   * { dialogue_fichiers: [[chemin]] }), each answer used once, and records
   * from now on every dialog the page asks for, answered here or not (read
   * with dialoguesDemandes()); other calls go through. Only for the open
   * dialog, whose answer the host reads from: a save or folder dialog
   * answered here grants nothing, and the host refuses to write there; use
   * choisirDansDialogue() for those. suivreDialogues() only records.
   */
  async repondreAuxDialogues(reponses) {
    await this.page.evaluate(async (reponses) => {
      const hote = await window.hotePret;
      if (!hote.__appelerReel) hote.__appelerReel = hote.appeler.bind(hote);
      window.__e2eDialogues = reponses;
      window.__e2eDemandes = [];
      hote.appeler = (numero, operation, args) => {
        if (operation.startsWith('dialogue_')) window.__e2eDemandes.push({ operation, args: JSON.parse(args) });
        const file = window.__e2eDialogues[operation];
        if (!file?.length) return hote.__appelerReel(numero, operation, args);
        return hote.__appelerReel(numero, 'lireMeta', JSON.stringify({ cle: 'e2e-inexistante', defaut: file.shift() }));
      };
    }, reponses);
  }

  /** Records from now on the host dialogs the page asks for, and their arguments (dialoguesDemandes()). */
  suivreDialogues() {
    return this.repondreAuxDialogues({});
  }

  dialoguesDemandes() {
    return this.page.evaluate(() => window.__e2eDemandes ?? []);
  }

  /**
   * Calls the dialog command `commande` as the page does and answers its real
   * dialog with `chemin` (choisirDansDialogue()); answers the command's result.
   * The host then grants the path, as after the user's own choice.
   */
  async appelerDialogue(commande, args, chemin) {
    const [reponse] = await Promise.all([this.appeler(commande, args), this.choisirDansDialogue(chemin)]);
    return reponse;
  }

  /**
   * Answers the host's file dialog that the page opened, as the user would:
   * waits for its window (found by its title), types `chemin` into its
   * file-name field over what it proposed, presses Return, and confirms
   * replacing a file that exists; `null` cancels it with Escape. Resolves once
   * the dialog is gone; answers its title. Under Xvfb there is no window
   * manager: xdotool gives the dialog the keyboard itself.
   */
  async choisirDansDialogue(chemin) {
    const [dialogue] = (await xdotool('search', '--sync', '--onlyvisible', '--name', TITRES_DIALOGUES)).split('\n');
    const titre = await xdotool('getwindowname', dialogue);
    await xdotool('windowfocus', '--sync', dialogue);
    if (chemin === null) {
      await xdotool('key', '--clearmodifiers', 'Escape');
    } else {
      // A folder chosen in the folder dialog is no file to replace.
      const remplace = existsSync(chemin) && !statSync(chemin).isDirectory();
      await xdotool('key', '--clearmodifiers', 'ctrl+a');
      await xdotool('type', '--clearmodifiers', '--delay', '5', chemin);
      await xdotool('key', '--clearmodifiers', 'Return');
      if (remplace) {
        // Qt asks over the dialog, under the dialog's title; its default answer is No.
        const question = await attendreQue(async () => (await fenetresDialogue()).find((f) => f !== dialogue), {
          message: `the question to replace ${chemin}`,
        });
        await xdotool('windowfocus', '--sync', question);
        await xdotool('key', '--clearmodifiers', 'alt+y');
      }
    }
    await attendreQue(async () => !(await fenetresDialogue()).includes(dialogue), { message: `dialog "${titre}" closed` });
    return titre;
  }

  /**
   * Waits for the system print dialog the page opened (Qt's, found by its
   * title in any of the languages), runs `pendant()` while it is open, then
   * cancels it with Escape; resolves once it is gone, with its title.
   */
  async fermerDialogueImpression(pendant = async () => {}) {
    const motif = '^(Print|Imprimer|Imprimir|Drucken)$';
    const [dialogue] = (await xdotool('search', '--sync', '--onlyvisible', '--name', motif)).split('\n');
    const titre = await xdotool('getwindowname', dialogue);
    await pendant();
    await xdotool('windowfocus', '--sync', dialogue);
    await xdotool('key', '--clearmodifiers', 'Escape');
    await attendreQue(
      async () => {
        try {
          return !(await xdotool('search', '--onlyvisible', '--name', motif)).split('\n').includes(dialogue);
        } catch {
          return true; // nothing matches any more
        }
      },
      { message: `print dialog "${titre}" closed` },
    );
    return titre;
  }

  /** Opens note `id` from the list (going back to it first) and waits for its cards to be rendered. */
  async ouvrirNote(id) {
    if (await this.page.$('.ecran-note')) await this.retourListe();
    const carte = `.swipe[data-id="${id}"] .card`;
    await this.page.waitForSelector(carte, { timeout: ATTENTE_MS });
    await this.page.click(carte);
    await this.page.waitForSelector('.ecran-note .blocks[data-rendus]:not([data-rendus="0"])', { timeout: ATTENTE_MS });
  }

  /** Back from the note screen to the list, past a sheet or a viewer a failed step left open. */
  async retourListe() {
    await this.page.evaluate(() => {
      document.querySelectorAll('.sheet-backdrop').forEach((f) => f.remove());
      document.querySelector('.lightbox-btn.fermer')?.click();
    });
    await this.page.click('.note-haut .back');
    await this.page.waitForSelector('.ecran.liste', { timeout: ATTENTE_MS });
  }

  /** Creates a note titled `titre` through the bridge and opens it from the list; answers its id. */
  async ouvrirNouvelleNote(titre) {
    const note = await this.appeler('creer', { dossierId: null });
    await this.appeler('titre', { noteId: note.id, texte: titre });
    const carte = `.swipe[data-id="${note.id}"] .card`;
    await this.page.waitForSelector(carte, { timeout: ATTENTE_MS });
    await this.page.click(carte);
    await this.page.waitForSelector('.ecran-note', { timeout: ATTENTE_MS });
    return note.id;
  }

  /** Records the text of every toast shown from now on (read with toasts()). */
  async suivreToasts() {
    await this.page.evaluate(() => {
      window.__toasts = [];
      new MutationObserver((changements) => {
        for (const c of changements)
          for (const n of c.addedNodes) if (n.classList?.contains('toast')) window.__toasts.push(n.firstChild.textContent);
      }).observe(document.body, { childList: true });
    });
  }

  toasts() {
    return this.page.evaluate(() => window.__toasts ?? []);
  }

  /** Waits until `condition(arg)`, evaluated in the page, is true. */
  async attendre(condition, arg) {
    await this.page.waitForFunction(condition, { timeout: ATTENTE_MS }, arg);
  }

  /**
   * Waits until the page is at rest: two frames drawn (handlers, renders and
   * transitions started by what came before have run), a round trip on the
   * engine's lane (the store's operations the page asked before are done: the
   * lane runs them in order), and two frames more (the page drew what they
   * answered). For checks that something did NOT happen.
   */
  async auRepos() {
    const deuxImages = () =>
      this.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    await deuxImages();
    await this.appeler('appareil');
    await deuxImages();
  }

  /**
   * Waits until the element `selecteur` runs no animation or transition (a
   * composited one starts a frame late, so its box alone would look still)
   * and its box is the same on two frames in a row: a zoom or a layout change
   * has come to its end.
   */
  async attendreImmobile(selecteur) {
    await this.page.evaluate(() => delete window.__cadreE2e);
    await this.page.waitForFunction(
      (selecteur) => {
        const el = document.querySelector(selecteur);
        const cadre = el && el.getAnimations().length === 0 ? JSON.stringify(el.getBoundingClientRect()) : null;
        const meme = cadre !== null && window.__cadreE2e === cadre;
        window.__cadreE2e = cadre;
        return meme;
      },
      { timeout: ATTENTE_MS, polling: 'raf' },
      selecteur,
    );
  }

  /** Waits until an event of that name was recorded (after ecouterEvenements). */
  async attendreEvenement(nom, nombre = 1) {
    await this.page.waitForFunction(
      (nom, nombre) => (window.__evenementsE2e ?? []).filter((e) => e.nom === nom).length >= nombre,
      { timeout: ATTENTE_MS },
      nom,
      nombre,
    );
  }

  /** Ends the program (SIGTERM, then SIGKILL if it hangs); keeps the data folder. */
  async fermer() {
    if (!this.processus) return;
    await this.browser?.disconnect().catch(() => {});
    this.browser = null;
    if (this.processus.exitCode === null && this.processus.signalCode === null) {
      this.processus.kill('SIGTERM');
      const limite = setTimeout(() => this.processus?.kill('SIGKILL'), ATTENTE_MS);
      await this.fin;
      clearTimeout(limite);
    }
    const fin = await this.fin;
    this.processus = null;
    return fin;
  }

  /** Ends the program and starts it again on the same data folder. */
  async redemarrer() {
    await this.fermer();
    await this.#attacher();
    return this;
  }

  /** Puts the interface in language `code` (restarting when it is in another one) and waits for it to be ready. */
  async choisirLangue(code) {
    const pret = () => this.page.waitForSelector('html[data-pret]', { timeout: ATTENTE_MS });
    await pret();
    if ((await this.page.$eval('html', (h) => h.lang)) === code) return;
    await this.appeler('ecrireMeta', { cle: 'langue', valeur: code });
    await this.redemarrer();
    await pret();
  }

  /** Ends the program and removes its data folder; fails when the page broke its policy. */
  async arreter() {
    const fin = await this.fermer();
    await rm(this.donnees, { recursive: true, force: true });
    const violations = this.violationsCsp();
    if (violations.length) throw new Error(`Content-Security-Policy violated:\n${violations.join('\n')}`);
    return fin;
  }

  static async demarrer({ donnees, args = [], env = {} } = {}) {
    const dossier = donnees ?? (await mkdtemp(path.join(tmpdir(), 'fieldleaf-e2e-')));
    const instance = new Instance(dossier, args, env);
    try {
      await instance.#attacher();
    } catch (erreur) {
      await instance.arreter().catch(() => {});
      throw erreur;
    }
    return instance;
  }
}

/**
 * Starts the program. Options: `donnees` (data folder, default a new temporary
 * one that arreter() removes), `args` (extra arguments), `env` (extra variables).
 */
export const demarrer = (options) => Instance.demarrer(options);
