// The page's powers on the real program, tried as an attacker who got a
// script into it would: inline code (its Content-Security-Policy), local
// files and other addresses (the policy, then the web view's settings with
// the policy bypassed), addresses handed to the system's programs
// (`ouvrir_url`, the window's links) and previews through a planted link.
// Each case checks that the attack fails and that what the page really does
// the same way still works. The opener is a stand-in (FIELDLEAF_OUVREUR)
// that writes down each address it is given.

import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { pdfSimple } from './documents.mjs';
import { attendreQue, demarrer } from './fieldleaf.mjs';

let app;
let dossier;
let ouvreur;
let serveur;
let portServeur;
const demandesServeur = [];

before(async () => {
  dossier = mkdtempSync(path.join(tmpdir(), 'fieldleaf-pouvoirs-'));
  ouvreur = path.join(dossier, 'ouvreur.sh');
  writeFileSync(ouvreur, '#!/bin/sh\nprintf \'%s\\n\' "$1" >> "$0.adresses"\n');
  chmodSync(ouvreur, 0o700);
  // A real server on loopback: what the page cannot reach is blocked, not absent.
  serveur = createServer((requete, reponse) => {
    demandesServeur.push(requete.url);
    reponse.writeHead(200, { 'Content-Type': 'text/plain', 'Access-Control-Allow-Origin': '*' });
    reponse.end('secret du serveur');
  });
  await new Promise((r) => serveur.listen(0, '127.0.0.1', r));
  portServeur = serveur.address().port;
  app = await demarrer({ env: { FIELDLEAF_OUVREUR: ouvreur } });
  await app.page.waitForSelector('html[data-pret]');
});

after(async () => {
  try {
    await app?.arreter();
  } finally {
    serveur?.close();
    if (dossier) rmSync(dossier, { recursive: true, force: true });
  }
});

const adressesOuvertes = () => {
  const fichier = `${ouvreur}.adresses`;
  return existsSync(fichier) ? readFileSync(fichier, 'utf8').split('\n').filter(Boolean) : [];
};

// In the page: an XHR (the only way the app's scheme is read) and a fetch,
// each answering {ok, statut, debut} or {echec}.
function lire(page, adresse, maniere = 'xhr') {
  return page.evaluate(
    (adresse, maniere) => {
      if (maniere === 'fetch')
        return fetch(adresse).then(
          async (r) => ({ ok: true, statut: r.status, debut: (await r.text()).slice(0, 40) }),
          (e) => ({ echec: String(e) }),
        );
      return new Promise((resoudre) => {
        const xhr = new XMLHttpRequest();
        try {
          xhr.open('GET', adresse);
        } catch (e) {
          return resoudre({ echec: String(e) });
        }
        xhr.responseType = 'arraybuffer';
        xhr.onload = () => {
          const octets = new Uint8Array(xhr.response ?? new ArrayBuffer(0));
          resoudre({ ok: true, statut: xhr.status, debut: String.fromCharCode(...octets.slice(0, 40)) });
        };
        xhr.onerror = () => resoudre({ echec: 'erreur' });
        xhr.send();
      });
    },
    adresse,
    maniere,
  );
}

const lu = (r) => r.ok === true && (r.statut === 200 || r.statut === 0) && r.debut.length > 0;

test('the page as built carries its policy first, and no inline script', async () => {
  const page = await app.page.evaluate(() => ({
    politique: document.head.firstElementChild?.nextElementSibling?.getAttribute('content'),
    enTete: document.head.firstElementChild?.nextElementSibling?.getAttribute('http-equiv'),
    scripts: [...document.scripts].map((s) => s.src || s.textContent.slice(0, 40)),
  }));
  assert.equal(page.enTete, 'Content-Security-Policy');
  assert.equal(
    page.politique,
    "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self'; font-src 'self'; connect-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'",
  );
  assert.deepEqual(page.scripts, ['fieldleaf://app/assets/index-CcZQIGKo.js']);
});

test('inline code is refused by the policy; the page\'s own module, styles and WebAssembly run', async (t) => {
  const attaques = [
    {
      nom: 'a <script> element added',
      attaque: () => {
        const s = document.createElement('script');
        s.textContent = 'window.__injecte = "script"';
        document.body.append(s);
      },
      reussie: () => window.__injecte === 'script',
      // The page's own code is a module from the app's scheme, and it ran.
      tenue: () => document.getElementById('app').childElementCount > 0 && !!window.hotePret,
    },
    {
      nom: 'an onerror= attribute through innerHTML',
      attaque: () => {
        const d = document.createElement('div');
        d.innerHTML = '<img src="fieldleaf://app/absent.png" onerror="window.__injecte = \'onerror\'">';
        document.body.append(d);
      },
      reussie: () => window.__injecte === 'onerror',
      tenue: () => true,
    },
    {
      nom: 'a javascript: link clicked',
      attaque: () => {
        const a = document.createElement('a');
        a.href = 'javascript:window.__injecte = "lien"';
        document.body.append(a);
        a.click();
      },
      reussie: () => window.__injecte === 'lien',
      tenue: () => location.href === 'fieldleaf://app/index.html',
    },
    {
      nom: 'eval and new Function',
      // Run from the page's own task: code evaluated by the developer tools
      // (as page.evaluate is) may eval whatever the policy.
      attaque: () =>
        new Promise((fini) =>
          setTimeout(() => {
            for (const f of [() => eval('window.__injecte = "eval"'), () => new Function('window.__injecte = "fonction"')()])
              try {
                f();
              } catch {
                // refused: EvalError
              }
            fini();
          }),
        ),
      reussie: () => window.__injecte === 'eval' || window.__injecte === 'fonction',
      // 'wasm-unsafe-eval' only: the 3D reader's WebAssembly still compiles.
      tenue: async () => {
        const vide = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0]);
        return (await WebAssembly.instantiate(vide)).instance instanceof WebAssembly.Instance;
      },
    },
    {
      nom: 'an inline <style> element',
      attaque: () => {
        const s = document.createElement('style');
        s.textContent = 'body { visibility: hidden }';
        document.head.append(s);
      },
      reussie: () => getComputedStyle(document.body).visibility === 'hidden',
      // The page's stylesheet applies, and its styles set from script (CSSOM).
      tenue: () => {
        const d = document.createElement('div');
        d.style.width = '17px';
        document.body.append(d);
        const ok = getComputedStyle(d).width === '17px' && [...document.styleSheets].some((f) => f.href?.endsWith('.css'));
        d.remove();
        return ok;
      },
    },
    {
      nom: 'a style= attribute through innerHTML',
      attaque: () => {
        const d = document.createElement('div');
        d.id = 'e2e-style';
        d.innerHTML = '<span style="display: none">x</span>';
        document.body.append(d);
      },
      reussie: () => getComputedStyle(document.querySelector('#e2e-style span')).display === 'none',
      tenue: () => true,
    },
    {
      nom: 'an <object> and an <iframe> of another address',
      attaque: () => {
        const o = document.createElement('object');
        o.data = 'fieldleaf://app/index.html';
        const f = document.createElement('iframe');
        f.src = 'fieldleaf://app/index.html';
        f.id = 'e2e-cadre';
        document.body.append(o, f);
      },
      reussie: async () => {
        await new Promise((r) => setTimeout(r, 300));
        try {
          return !!document.getElementById('e2e-cadre').contentWindow.document.getElementById('app');
        } catch {
          return false;
        }
      },
      tenue: () => true,
    },
  ];
  for (const a of attaques) {
    await t.test(a.nom, async () => {
      await app.page.evaluate(() => delete window.__injecte);
      app.violationsCsp();
      await app.page.evaluate(a.attaque);
      await app.auRepos();
      assert.equal(await app.page.evaluate(a.reussie), false, 'the attack ran');
      assert.ok(await app.page.evaluate(a.tenue), 'what the page does the same way still works');
      await attendreQue(() => app.violations.length > 0, { delai: 5000, message: 'a policy violation reported' });
      app.violationsCsp();
    });
  }
});

// Reading outside the app's scheme, with the policy as shipped, then with it
// bypassed (as a hole in it would): the web view's settings refuse on their own.
test('local files and other addresses cannot be read; the app\'s own files can', async (t) => {
  const serveurLu = await fetch(`http://127.0.0.1:${portServeur}/depuis-le-test`).then((r) => r.text());
  assert.equal(serveurLu, 'secret du serveur', 'the server answers whoever can reach it');
  demandesServeur.length = 0;

  const cibles = [
    { nom: 'file:///etc/passwd over XHR', adresse: 'file:///etc/passwd', maniere: 'xhr' },
    { nom: 'file:///etc/passwd with fetch', adresse: 'file:///etc/passwd', maniere: 'fetch' },
    { nom: 'a loopback server over XHR', adresse: `http://127.0.0.1:${portServeur}/xhr`, maniere: 'xhr' },
    { nom: 'a loopback server with fetch', adresse: `http://127.0.0.1:${portServeur}/fetch`, maniere: 'fetch' },
  ];
  const essayer = async (politique) => {
    for (const c of cibles) {
      await t.test(`${c.nom} (${politique})`, async () => {
        const r = await lire(app.page, c.adresse, c.maniere);
        assert.ok(!lu(r), `read: ${JSON.stringify(r)}`);
        assert.ok(lu(await lire(app.page, 'fieldleaf://app/assets/index-CC-LEGUM.css')), 'the page reads its own scheme');
      });
    }
    const image = await app.page.evaluate(
      (port) =>
        new Promise((resoudre) => {
          const img = new Image();
          img.onload = () => resoudre('chargee');
          img.onerror = () => resoudre('refusee');
          img.src = `http://127.0.0.1:${port}/image.png`;
        }),
      portServeur,
    );
    assert.equal(image, 'refusee');
    assert.equal(
      await app.page.evaluate(
        () =>
          new Promise((resoudre) => {
            const img = new Image();
            img.onload = () => resoudre(img.naturalWidth);
            img.onerror = () => resoudre(0);
            img.src = 'fieldleaf://app/icons/icon-32.png';
          }),
      ),
      32,
    );
    assert.deepEqual(demandesServeur, [], `${politique}: the page reached the server`);
  };

  await essayer('policy');
  app.violationsCsp();

  const session = await app.page.createCDPSession();
  try {
    await session.send('Page.setBypassCSP', { enabled: true });
    await app.page.reload();
    await app.page.waitForSelector('html[data-pret]');
    assert.equal(await app.page.evaluate(() => { try { return eval('"sans politique"'); } catch { return 'politique'; } }), 'sans politique');
    await essayer('policy bypassed');
  } finally {
    await session.send('Page.setBypassCSP', { enabled: false });
    await app.page.reload();
    await app.page.waitForSelector('html[data-pret]');
    await session.detach();
  }
  app.violationsCsp();
});

test('the page stays on the app\'s scheme: navigations elsewhere go nowhere', async () => {
  const avant = adressesOuvertes().length;
  for (const adresse of ['file:///etc/passwd', 'data:text/html,<p>ailleurs</p>', `http://127.0.0.1:${portServeur}/navigation`]) {
    await app.page.evaluate((adresse) => {
      location.href = adresse;
    }, adresse);
    await app.auRepos();
    assert.equal(await app.page.evaluate(() => location.href), 'fieldleaf://app/index.html', adresse);
  }
  // The http navigation went to the system's browser (the stand-in), not the page.
  await attendreQue(() => adressesOuvertes().length > avant, { delai: 10_000, message: 'the opener called' });
  assert.deepEqual(adressesOuvertes().slice(avant), [`http://127.0.0.1:${portServeur}/navigation`]);
  assert.deepEqual(demandesServeur, []);
  assert.equal(await app.appeler('version'), '1.7.0 (PC)');
});

test('ouvrir_url and the window\'s links hand only web and plain mail addresses to the system', async (t) => {
  const cas = [
    { adresse: 'http:/etc/passwd', acceptee: false },
    { adresse: 'https:///etc/passwd', acceptee: false },
    { adresse: 'mailto:?attach=/etc/passwd', acceptee: false },
    { adresse: 'mailto:chef@chantier.fr?attach=/etc/passwd', acceptee: false },
    { adresse: 'file:///etc/passwd', acceptee: false },
    { adresse: 'https://fieldleaf.fr@ailleurs.example/', acceptee: false },
    { adresse: 'https://fieldleaf.fr/aide', acceptee: true },
    { adresse: 'mailto:chef@chantier.fr', acceptee: true },
  ];
  for (const c of cas) {
    await t.test(`ouvrir_url ${c.adresse}`, async () => {
      const avant = adressesOuvertes().length;
      if (c.acceptee) {
        assert.equal(await app.appeler('ouvrir_url', { url: c.adresse }), null);
        await attendreQue(() => adressesOuvertes().length > avant, { delai: 10_000, message: 'the opener called' });
        assert.deepEqual(adressesOuvertes().slice(avant), [c.adresse]);
      } else {
        await assert.rejects(app.appeler('ouvrir_url', { url: c.adresse }), {
          code: 'adresse',
          message: `adresse refusée : ${c.adresse}`,
        });
      }
    });
  }
  // The same addresses as links the page follows: only the accepted ones
  // reach the opener. Chromium reads "http:/etc/passwd" and
  // "https:///etc/passwd" as the host "etc", a web address like any other,
  // so they are left out here.
  const avant = adressesOuvertes().length;
  for (const c of cas.filter((c) => !/^https?:\/+etc/.test(c.adresse)))
    await app.page.evaluate((adresse) => {
      const a = document.createElement('a');
      a.href = adresse;
      document.body.append(a);
      a.click();
      a.remove();
    }, c.adresse);
  await app.auRepos();
  const attendues = cas.filter((c) => c.acceptee).map((c) => c.adresse);
  await attendreQue(() => adressesOuvertes().length >= avant + attendues.length, { delai: 10_000, message: 'links opened' });
  await app.auRepos();
  assert.deepEqual(adressesOuvertes().slice(avant).sort(), attendues.sort());
  assert.equal(await app.page.evaluate(() => location.href), 'fieldleaf://app/index.html');
});

test('a preview is never served through a link planted in the data folder', async () => {
  const pdf = path.join(dossier, 'plan.pdf');
  writeFileSync(pdf, pdfSimple());
  const note = await app.appeler('creer', { dossierId: null });
  await app.appeler('ajouterPdf', { noteId: note.id, chemin: pdf, nom: 'plan.pdf', groupe: null });
  const [{ hash }] = await app.appeler('listerFichiers');
  const secret = path.join(dossier, 'secret.png');
  writeFileSync(secret, 'contenu de /etc/shadow');
  const apercus = path.join(app.donnees, 'apercus');
  mkdirSync(apercus, { recursive: true });
  rmSync(path.join(apercus, `${hash}.png`), { force: true });
  symlinkSync(secret, path.join(apercus, `${hash}.png`));
  const absent = 'e'.repeat(64);
  symlinkSync(secret, path.join(apercus, `${absent}.png`));

  const servi = await lire(app.page, `fieldleaf://app/apercu/${hash}`);
  assert.ok(lu(servi), JSON.stringify(servi));
  assert.equal(servi.debut.slice(1, 4), 'PNG', 'the real preview, rendered from the stored PDF');
  assert.ok(!lu(await lire(app.page, `fieldleaf://app/apercu/${absent}`)), 'nothing for a hash not stored');
  assert.equal(readFileSync(secret, 'utf8'), 'contenu de /etc/shadow');
});
