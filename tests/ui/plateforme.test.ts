import { describe, expect, test, vi } from 'vitest';
import { creerPlateforme, hashDeAdresse } from '../../ui/src/common/plateforme';
import { attendre, erreurCodee, fauxHote } from './aides/faux-hote';

const H = 'a'.repeat(64);

describe('Plateforme', () => {
  test('version comes from the host and the PC is a desktop', async () => {
    const p = await creerPlateforme(fauxHote({ version: () => '1.7.0 (PC)' }).pont);
    expect(p.version).toBe('1.7.0 (PC)');
    expect(p.bureau).toBe(true);
  });

  test('partager writes nothing when the save dialog is cancelled', async () => {
    const hote = fauxHote({ version: () => 'v', dialogue_enregistrer: () => null, ecrire_fichier: () => null });
    const p = await creerPlateforme(hote.pont);
    expect(await p.partager({ nom: 'Visite.docx', base64: 'AAAA' })).toBe(false);
    expect(hote.appels.map((a) => a.operation)).toEqual(['version', 'dialogue_enregistrer']);
  });

  test('partager writes the bytes or the stored file at the chosen path', async () => {
    const hote = fauxHote({ version: () => 'v', dialogue_enregistrer: () => '/tmp/x.pdf', ecrire_fichier: () => null });
    const p = await creerPlateforme(hote.pont);
    expect(await p.partager({ nom: 'x.pdf', hash: H })).toBe(true);
    expect(hote.appels.at(-1)).toEqual({ operation: 'ecrire_fichier', args: { chemin: '/tmp/x.pdf', hash: H } });
  });

  test.each([
    ['RDC.pdf', 'RDC.pdf'],
    ['', 'document.pdf'],
    [undefined, 'document.pdf'],
  ])('ouvrirPdf with name %j opens %s by hash', async (nom, attendu) => {
    const hote = fauxHote({ version: () => 'v', ouvrir_pdf: () => null });
    const p = await creerPlateforme(hote.pont);
    await p.ouvrirPdf(`fieldleaf://app/f/${H}`, nom);
    expect(hote.appels.at(-1)).toEqual({ operation: 'ouvrir_pdf', args: { nom: attendu, hash: H } });
  });

  test('ouvrirPdf failures reach the caller with the host text', async () => {
    const hote = fauxHote({
      version: () => 'v',
      ouvrir_pdf: () => {
        throw new Error('Aucune application');
      },
    });
    const p = await creerPlateforme(hote.pont);
    await expect(p.ouvrirPdf(H, 'a.pdf')).rejects.toThrow('Aucune application');
  });

  test('received files are drained at once and on each event, each delivered once in order', async () => {
    const file = [{ chemin: '/a.brivane' }, { chemin: '/b.brivane' }];
    const hote = fauxHote({ version: () => 'v', prochain_fichier_recu: () => file.shift() ?? null });
    const p = await creerPlateforme(hote.pont);
    const recus: string[] = [];
    p.surFichierRecu((f) => recus.push(f.chemin));
    hote.emettre('fichiers-recus'); // overlaps the start-up drain
    await attendre(5);
    expect(recus).toEqual(['/a.brivane', '/b.brivane']);
    file.push({ chemin: '/c.brivane' });
    hote.emettre('fichiers-recus');
    await attendre(5);
    expect(recus).toEqual(['/a.brivane', '/b.brivane', '/c.brivane']);
  });

  test.each([
    ['stored', () => Promise.resolve()],
    ['failed', () => Promise.reject(new Error('stockage'))],
  ])('on "fermeture" the host is told once the page %s what was typed', async (_cas, fin) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const hote = fauxHote({ version: () => 'v', fermeture_prete: () => null });
    const p = await creerPlateforme(hote.pont);
    let finir: () => void = () => {};
    const avant = vi.fn(() => new Promise<void>((r) => (finir = r)).then(fin));
    p.surFermeture(avant);
    hote.emettre('fermeture');
    await attendre(5);
    expect(avant).toHaveBeenCalledTimes(1);
    expect(hote.appels.map((a) => a.operation)).toEqual(['version']);
    finir();
    await attendre(5);
    expect(hote.appels.map((a) => a.operation)).toEqual(['version', 'fermeture_prete']);
  });

  test('the LAN listener is started with the device id; addresses come from the host', async () => {
    const hote = fauxHote({ version: () => 'v', synchro_ecouter: () => null, adresses_locales: () => ['192.168.1.20', '10.0.0.5'] });
    const p = await creerPlateforme(hote.pont);
    await p.serveurSynchro.ecouter('dev-1');
    expect(hote.appels.at(-1)).toEqual({ operation: 'synchro_ecouter', args: { id: 'dev-1' } });
    await expect(p.serveurSynchro.adresses()).resolves.toEqual(['192.168.1.20', '10.0.0.5']);
  });

  test.each([
    ['camera', false],
    [undefined, true],
  ])('photos(%s) asks the picker for pictures, several=%s', async (source, plusieurs) => {
    const hote = fauxHote({ version: () => 'v', dialogue_fichiers: () => ['/p.jpg'] });
    const p = await creerPlateforme(hote.pont);
    await expect(p.photos(source)).resolves.toEqual(['/p.jpg']);
    expect(hote.appels.at(-1)?.args).toEqual({ filtre: 'photos', plusieurs });
  });

  test('choosing a backup folder answers {id, nom} or null', async () => {
    const hote = fauxHote({ version: () => 'v', dialogue_dossier: vi.fn().mockReturnValueOnce('/sauv').mockReturnValueOnce(null) });
    const p = await creerPlateforme(hote.pont);
    await expect(p.sauvegardeAuto.choisirDossier()).resolves.toEqual({ id: '/sauv', nom: '/sauv' });
    await expect(p.sauvegardeAuto.choisirDossier()).resolves.toBeNull();
  });

  test.each([
    ['no newer release', null],
    ['an answer without a version', {}],
    ['a version that is not text', { version: 18 }],
  ])('%s offers nothing', async (_, reponse) => {
    const p = await creerPlateforme(fauxHote({ version: () => 'v', maj_verifier: () => reponse }).pont);
    await expect(p.miseAJour()).resolves.toBeNull();
  });

  test('a failed check fails (the shell takes it as nothing)', async () => {
    const hote = fauxHote({
      version: () => 'v',
      maj_verifier: () => {
        throw erreurCodee('reseau');
      },
    });
    const p = await creerPlateforme(hote.pont);
    await expect(p.miseAJour()).rejects.toMatchObject({ code: 'reseau' });
  });

  test('a newer release is offered and lancer installs that version', async () => {
    const hote = fauxHote({ version: () => 'v', maj_verifier: () => ({ version: '1.8.0' }), maj_installer: () => null });
    const offre = await (await creerPlateforme(hote.pont)).miseAJour();
    expect(offre).toMatchObject({ version: '1.8.0', integree: true });
    await offre!.lancer();
    expect(hote.appels.at(-1)).toEqual({ operation: 'maj_installer', args: { version: '1.8.0' } });
  });

  test('lancer passes on the download progress while it runs, then stops listening', async () => {
    let finir!: () => void;
    const hote = fauxHote({
      version: () => 'v',
      maj_verifier: () => ({ version: '1.8.0' }),
      maj_installer: () => new Promise<void>((r) => (finir = r)),
    });
    const offre = (await (await creerPlateforme(hote.pont)).miseAJour())!;
    const etapes: Array<[number, number]> = [];
    const fini = offre.lancer((recu, total) => etapes.push([recu, total]));
    await attendre(1);
    hote.emettre('maj-progression', { recu: 10, total: 100 });
    hote.emettre('maj-progression', { recu: 'x' });
    finir();
    await fini;
    hote.emettre('maj-progression', { recu: 100, total: 100 });
    expect(etapes).toEqual([[10, 100]]);
  });

  test('a refused installation fails lancer with its code', async () => {
    const hote = fauxHote({
      version: () => 'v',
      maj_verifier: () => ({ version: '1.8.0' }),
      maj_installer: () => {
        throw erreurCodee('signature');
      },
    });
    const offre = (await (await creerPlateforme(hote.pont)).miseAJour())!;
    await expect(offre.lancer()).rejects.toMatchObject({ code: 'signature' });
  });

  test.each([
    [`fieldleaf://app/f/${H}`, H],
    [`fieldleaf://app/f/${H}?v=1`, H],
    [H, H],
  ])('hashDeAdresse(%s)', (adresse, hash) => {
    expect(hashDeAdresse(adresse)).toBe(hash);
  });
});
