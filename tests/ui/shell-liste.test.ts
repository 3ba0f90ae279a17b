import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { demarrer, type Shell } from '../../ui/src/browser/shell/shell';
import { Depot } from '../../ui/src/common/depot';
import { creerPlateforme, type Plateforme } from '../../ui/src/common/plateforme';
import { creerServices } from '../../ui/src/services';
import type { Services } from '../../ui/src/browser/shell/services';
import { attendre } from './aides/faux-hote';
import { fauxCoeur, note, type FauxCoeur } from './aides/faux-coeur';

// Texts are the keys themselves (a key missing everywhere shows itself), except
// the few the language test needs.
const CATALOGUES = {
  fr: { reglages: { titre: 'Réglages' } },
  de: { reglages: { titre: 'Einstellungen' } },
};

let racine: HTMLElement;
let coeur: FauxCoeur;
let shell: Shell;

async function lancer(c: FauxCoeur, largeur = 1100, services?: (depot: Depot, plateforme: Plateforme) => Services): Promise<void> {
  (window as any).happyDOM.setViewport({ width: largeur, height: 800 });
  coeur = c;
  racine = document.createElement('div');
  racine.id = 'app';
  document.body.appendChild(racine);
  const depot = new Depot(c.pont);
  const plateforme = await creerPlateforme(c.pont);
  shell = await demarrer(racine, depot, plateforme, CATALOGUES, services?.(depot, plateforme) ?? creerServices(depot, plateforme));
}

/** Waits until the chained renders and bridge answers have settled. */
async function calme(ms = 100): Promise<void> {
  await attendre(ms);
}

/** Polls until `condition` holds (the note screen may need several bridge answers). */
async function jusqua(condition: () => boolean, ms = 15000): Promise<void> {
  const fin = Date.now() + ms;
  while (!condition() && Date.now() < fin) await attendre(10);
}

const lignes = () => Array.from(racine.querySelectorAll<HTMLElement>('.list .swipe'), (l) => l.querySelector('.card-text')!.textContent);
const onglets = () => Array.from(racine.querySelectorAll('.vues .vue'), (b) => b.textContent);
const clic = (el: Element | null) => (el as HTMLElement).click();

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  document.body.replaceChildren();
});

describe('start-up', () => {
  test('reads the store, starts the listener with the device id and shows the to-do tab', async () => {
    await lancer(fauxCoeur({ notes: [note('a', 'Visite'), note('b', 'Relevé', { statut: 'traite' })] }));
    expect(document.documentElement.lang).toBe('fr');
    expect(coeur.appels).toContainEqual({ operation: 'synchro_ecouter', args: { id: 'appareil-1' } });
    expect(lignes()).toEqual(['Visite']);
    expect(onglets()).toEqual(['liste.aTraiter 1', 'liste.traite 1', 'liste.tous 2']);
    expect(racine.querySelectorAll('.ecran.liste > *')).toHaveLength(3);
    expect(racine.querySelectorAll('.marque')).toHaveLength(1);
  });

  test('a listener that fails to start is logged and start-up goes on', async () => {
    const c = fauxCoeur({ notes: [note('a', 'Visite')] });
    c.gerer('synchro_ecouter', () => {
      throw new Error('Address already in use');
    });
    await lancer(c);
    expect(console.error).toHaveBeenCalled();
    expect(lignes()).toEqual(['Visite']);
  });

  test('a saved filter naming a deleted folder shows all notes and saves "all"', async () => {
    await lancer(fauxCoeur({ notes: [note('a', 'Visite')], dossiers: [{ id: 'd1', nom: 'Vieux', supprime: true }], meta: { dossier: 'd1' } }));
    expect(lignes()).toEqual(['Visite']);
    expect(coeur.meta.dossier).toBe('all');
  });
});

describe('list', () => {
  test('search waits for a 250 ms pause, refreshes tabs and rows only, and keeps the field', async () => {
    await lancer(fauxCoeur({ notes: [note('a', 'Chantier Nord'), note('b', 'Visite'), note('c', 'Chantier Sud', { statut: 'traite' })] }));
    const champ = racine.querySelector<HTMLInputElement>('input.recherche')!;
    champ.focus();
    const avant = coeur.appels.filter((a) => a.operation === 'liste').length;
    champ.value = 'chan';
    champ.dispatchEvent(new Event('input'));
    await attendre(100);
    champ.value = 'chantier';
    champ.dispatchEvent(new Event('input'));
    await attendre(150);
    expect(lignes().sort()).toEqual(['Chantier Nord', 'Visite']);
    await attendre(150);
    expect(lignes()).toEqual(['Chantier Nord']);
    expect(onglets()).toEqual(['liste.aTraiter 1', 'liste.traite 1', 'liste.tous 2']);
    expect(coeur.appels.filter((a) => a.operation === 'liste').length).toBe(avant + 1);
    expect(racine.querySelector('input.recherche')).toBe(champ);
    expect(document.activeElement).toBe(champ);
  });

  test('marking done removes the row and offers an undo that brings it back', async () => {
    await lancer(fauxCoeur({ notes: [note('a', 'Visite'), note('b', 'Relevé')] }));
    clic(racine.querySelector('.swipe[data-id="a"] .hover-actions .statut'));
    await calme();
    expect(lignes()).toEqual(['Relevé']);
    const t = document.querySelector('.toast')!;
    expect(t.textContent).toContain('✓ liste.passeeTraite');
    clic(t.querySelector('button.link'));
    await calme();
    expect(coeur.notes[0].statut).toBe('a_traiter');
    expect(lignes().sort()).toEqual(['Relevé', 'Visite']);
  });

  test('the "+" button creates the note in the filtered folder and opens it; back returns to the list', async () => {
    await lancer(fauxCoeur({ dossiers: [{ id: 'd1', nom: 'Chantier' }], meta: { dossier: 'd1' } }));
    clic(racine.querySelector('.fab'));
    // This stand-in core has no note view, so the note screen closes again by
    // itself once it asked for it: what shows that the note was opened is that
    // request, not a screen that may already be gone on a busy machine.
    await jusqua(() => coeur.appels.some((a) => a.operation === 'vueNote'));
    expect(coeur.notes[0].dossier_id).toBe('d1');
    expect(coeur.appels.find((a) => a.operation === 'vueNote')!.args.id).toBe(coeur.notes[0].id);
    if (shell.pile.sommet().ecran === 'note') await shell.retour();
    await jusqua(() => !!racine.querySelector('.ecran.liste'));
    expect(racine.querySelector('.ecran.liste')).not.toBeNull();
  });

  test('"+" holds the keys typed while the note is created; shortcuts and the back key pass', async () => {
    await lancer(fauxCoeur());
    clic(racine.querySelector('.fab'));
    const touche = (key: string, options: KeyboardEventInit = {}): boolean =>
      document.body.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...options }));
    expect(touche('R')).toBe(false);
    expect(touche('s', { ctrlKey: true })).toBe(true);
    expect(touche('Escape')).toBe(true);
    // This stand-in core has no note view: the note counts as gone and the keys are dropped.
    await jusqua(() => !racine.querySelector('.ecran.liste'));
    await calme();
    expect(touche('z')).toBe(true);
  });

  test.each([
    ['none', null],
    ['all', null],
  ])('with filter %s the new note has no folder', async (filtre, attendu) => {
    await lancer(fauxCoeur({ meta: { dossier: filtre } }));
    clic(racine.querySelector('.fab'));
    await calme();
    expect(coeur.notes[0].dossier_id).toBe(attendu);
  });

  test('the move-to-folder sheet moves the note, with an undo toast', async () => {
    await lancer(fauxCoeur({ notes: [note('a', 'Visite')], dossiers: [{ id: 'd1', nom: 'Chantier' }] }));
    clic(racine.querySelector('.swipe[data-id="a"] .swipe-btn.ranger'));
    const feuille = document.querySelector('.dossiers-sheet')!;
    const choix = Array.from(feuille.querySelectorAll('.filtre'), (b) => b.textContent);
    expect(choix).toEqual(['📁 Chantier', '✓ 📄 dossiers.sans']);
    clic(feuille.querySelector('.filtre'));
    await calme();
    expect(coeur.notes[0].dossier_id).toBe('d1');
    expect(document.querySelector('.toast')!.textContent).toContain('📁 dossiers.rangee');
    clic(document.querySelector('.toast button.link'));
    await calme();
    expect(coeur.notes[0].dossier_id).toBeNull();
  });

  test('deleting the folder that is the current filter shows all notes again', async () => {
    await lancer(
      fauxCoeur({ notes: [note('a', 'Visite', { dossier_id: 'd1' }), note('b', 'Autre')], dossiers: [{ id: 'd1', nom: 'Chantier' }], meta: { dossier: 'd1' } }),
    );
    expect(lignes()).toEqual(['Visite']);
    clic(racine.querySelector('.dossiers-cote .dossier-ligne.on .tool.danger'));
    await calme();
    clic(document.querySelector('.sheet .btn.danger'));
    await calme(40);
    expect(shell.etat.dossier).toBe('all');
    expect(coeur.meta.dossier).toBe('all');
    expect(lignes().sort()).toEqual(['Autre', 'Visite']);
  });

  test('narrow layout: choosing a folder in the filter sheet switches to the "tous" tab; "all" keeps the tab', async () => {
    await lancer(fauxCoeur({ notes: [note('a', 'Visite', { dossier_id: 'd1' })], dossiers: [{ id: 'd1', nom: 'Chantier' }] }), 500);
    expect(racine.querySelector('.dossiers-cote')).toBeNull();
    expect(racine.querySelector('.swipe-hint')).not.toBeNull();
    clic(racine.querySelector('.filtre-btn'));
    await calme();
    const lignesFiltre = document.querySelectorAll('.dossiers-sheet .dossier-ligne .filtre');
    expect(Array.from(lignesFiltre, (b) => b.textContent)).toEqual(['✓ 🗂️ dossiers.toutes1', '📄 dossiers.sans0', '📁 Chantier1', '🗑 corbeille.titre0']);
    clic(lignesFiltre[2]);
    await calme();
    expect(shell.etat).toMatchObject({ dossier: 'd1', onglet: 'tous' });
    expect(racine.querySelector('.filtre-choisi')?.textContent).toBe('📁 Chantier');
    expect(racine.querySelector('.filtre-groupe.on .badge')?.textContent).toBe('1');
    clic(racine.querySelector('.vues .vue'));
    await calme();
    clic(racine.querySelector('.filtre-clear'));
    await calme();
    expect(shell.etat).toMatchObject({ dossier: 'all', onglet: 'a_traiter' });
  });

  test('dismissing the tip hides it for good', async () => {
    await lancer(fauxCoeur({ notes: [note('a', 'Visite')] }), 500);
    clic(racine.querySelector('.swipe-hint .link'));
    await calme();
    expect(coeur.meta.astuce_glisser).toBe(false);
    await shell.rendre();
    expect(racine.querySelector('.swipe-hint')).toBeNull();
  });

  test.each([
    [[], 'a_traiter', 'liste.vide'],
    [[note('a', 'X', { statut: 'traite' })], 'a_traiter', 'liste.rienATraiter 🎉'],
  ])('empty list message', async (notes, onglet, texte) => {
    await lancer(fauxCoeur({ notes }));
    shell.etat.onglet = onglet as 'a_traiter';
    await shell.rendre();
    expect(racine.querySelector('.empty-list')?.textContent).toBe(texte);
  });

  test('titles and folder names are shown as text, never as markup', async () => {
    await lancer(fauxCoeur({ notes: [note('a', '<img src=x onerror="alert(1)">', { dossier_id: 'd1' })], dossiers: [{ id: 'd1', nom: '<b>Sous-sol</b>' }] }));
    expect(racine.querySelector('img[src="x"]')).toBeNull();
    expect(racine.querySelector('b')).toBeNull();
    expect(lignes()).toEqual(['<img src=x onerror="alert(1)">']);
    expect(racine.querySelector('.dossiers-cote')!.textContent).toContain('<b>Sous-sol</b>');
  });
});

describe('features the page hands to the shell', () => {
  const avec = (autres: Partial<Services>) => (depot: Depot, plateforme: Plateforme) => ({ ...creerServices(depot, plateforme), ...autres });

  test('the menu offers import first', async () => {
    await lancer(fauxCoeur());
    clic(racine.querySelector('.menu-btn'));
    expect(Array.from(document.querySelectorAll('.sheet .btn'), (b) => b.textContent)).toEqual([
      '📥 liste.importer',
      '🏷️ liste.nomsGroupes',
      '⚙️ liste.reglages',
      'liste.fermer',
    ]);
  });

  test("a row's export sheet offers the given actions for that note, under its title", async () => {
    const faire = vi.fn();
    const exportsNote = vi.fn(() => [{ texte: 'Word', faire }]);
    await lancer(fauxCoeur({ notes: [note('a', 'Visite')] }), 1100, avec({ exportsNote }));
    clic(racine.querySelector('.swipe[data-id="a"] .hover-actions [data-action="exporter"]'));
    expect(exportsNote).toHaveBeenCalledWith({ noteId: 'a', cartes: null, photos: null });
    expect(document.querySelector('.sheet .hint')?.textContent).toBe('« Visite »');
    clic(document.querySelector('.sheet .btn'));
    expect(faire).toHaveBeenCalled();
  });
});

describe('navigation', () => {
  test('back closes an open sheet first and leaves the screen unchanged', async () => {
    await lancer(fauxCoeur());
    await shell.naviguer({ ecran: 'reglages' });
    const ecran = racine.firstElementChild;
    clic(document.createElement('div'));
    const { feuilleLibre } = await import('../../ui/src/browser/feuilles');
    feuilleLibre('x');
    await shell.retour();
    expect(document.querySelector('.sheet-backdrop')).toBeNull();
    expect(racine.firstElementChild).toBe(ecran);
    await shell.retour();
    expect(racine.querySelector('.ecran.liste')).not.toBeNull();
  });

  test('a change notification re-renders the list only when it is on top', async () => {
    await lancer(fauxCoeur({ notes: [note('a', 'Visite')] }));
    coeur.notes.push(note('b', 'Reçue du téléphone'));
    coeur.emettre('changement');
    await calme();
    expect(lignes()).toContain('Reçue du téléphone');
    await shell.naviguer({ ecran: 'reglages' });
    const n = coeur.appels.filter((a) => a.operation === 'liste').length;
    coeur.emettre('changement');
    await calme();
    expect(coeur.appels.filter((a) => a.operation === 'liste').length).toBe(n);
  });

  test('a burst of change notifications gives complete renders without piling them up', async () => {
    await lancer(fauxCoeur({ notes: [note('a', 'Visite')] }));
    const n = coeur.appels.filter((a) => a.operation === 'liste').length;
    coeur.notes.push(note('b', 'Dernière'));
    for (let i = 0; i < 10; i++) coeur.emettre('changement');
    await calme(60);
    const rendus = coeur.appels.filter((a) => a.operation === 'liste').length - n;
    expect(rendus).toBeGreaterThanOrEqual(1);
    expect(rendus).toBeLessThanOrEqual(2);
    expect(lignes()).toContain('Dernière');
  });

  test('a received file goes to the import, which asks first; nothing stored opens nothing', async () => {
    const c = fauxCoeur();
    const file = [{ chemin: '/r.brivane' }];
    c.gerer('prochain_fichier_recu', () => file.shift() ?? null);
    const importerFichier = vi.fn(async () => null);
    await lancer(c, 1100, (depot, plateforme) => ({ ...creerServices(depot, plateforme), importerFichier }));
    await calme();
    expect(importerFichier).toHaveBeenCalledWith({ chemin: '/r.brivane' }, { demander: true });
    expect(shell.pile.sommet()).toEqual({ ecran: 'liste' });
  });
});

describe('settings', () => {
  test('show the addresses and the code, and switch language at once, staying on top', async () => {
    await lancer(fauxCoeur());
    await shell.naviguer({ ecran: 'reglages' });
    expect(racine.querySelector('h1')?.textContent).toBe('Réglages');
    expect(Array.from(racine.querySelectorAll('.valeur-synchro'), (v) => v.textContent)).toEqual(['192.168.1.20', '10.0.0.5', 'ABCD2345']);
    const choix = racine.querySelector<HTMLSelectElement>('select.langue')!;
    expect(choix.value).toBe('auto');
    choix.value = 'de';
    choix.dispatchEvent(new Event('change'));
    await calme();
    expect(racine.querySelector('h1')?.textContent).toBe('Einstellungen');
    expect(document.documentElement.lang).toBe('de');
    expect(coeur.meta.langue).toBe('de');
    expect(racine.querySelector<HTMLSelectElement>('select.langue')!.value).toBe('de');
  });

  // The page resolves no language itself: it takes what the host's rule says
  // for the stored choice, at start and when the choice changes.
  test.each([
    ['gives Spanish for "auto"', (choix: string) => (choix === 'auto' ? 'es' : choix), 'es'],
    ['cannot tell', () => {
      throw new Error('x');
    }, 'en'],
  ])("the language is the host's: when it %s", async (_cas, regle, code) => {
    const c = fauxCoeur();
    const demandes: unknown[] = [];
    c.gerer('langue_interface', ({ choix }) => (demandes.push(choix), regle(choix as string)));
    await lancer(c);
    expect(document.documentElement.lang).toBe(code);
    await shell.naviguer({ ecran: 'reglages' });
    const choisir = async (valeur: string) => {
      const choix = racine.querySelector<HTMLSelectElement>('select.langue')!;
      choix.value = valeur;
      choix.dispatchEvent(new Event('change'));
      await calme();
    };
    await choisir('de');
    expect(document.documentElement.lang).toBe('de');
    expect(racine.querySelector('h1')?.textContent).toBe('Einstellungen');
    await choisir('auto');
    expect(document.documentElement.lang).toBe(code);
    expect(demandes).toEqual(['auto', 'de', 'auto']);
  });

  test('no network: the card says so and still shows the code', async () => {
    const c = fauxCoeur();
    c.gerer('adresses_locales', () => {
      throw new Error('x');
    });
    await lancer(c);
    await shell.naviguer({ ecran: 'reglages' });
    // The synchronisation card, after the backup section's own cards.
    expect(racine.querySelector('.valeur-synchro')!.closest('.carte-info')!.textContent).toContain('reglages.aucuneAdresse');
    expect(racine.querySelector('.valeur-synchro')?.textContent).toBe('ABCD2345');
  });
});
