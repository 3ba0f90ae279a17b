import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { demarrer, type Shell } from '../../../ui/src/browser/shell/shell';
import { construireNote } from '../../../ui/src/browser/note/ecran-note';
import { CATALOGUES } from '../../../ui/src/common/catalogues';
import { Depot } from '../../../ui/src/common/depot';
import { creerPlateforme } from '../../../ui/src/common/plateforme';
import { creerServices } from '../../../ui/src/services';
import { attendre } from '../aides/faux-hote';
import { fauxCoeur, note } from '../aides/faux-coeur';
import { fauxNote } from '../note/faux-note';
import { equiperEchange, type Contenu, type FauxEchange } from './faux-echange';
import { feuilleOuverte, jusqua, repondre, suivreToasts, texteFeuille, texteToast } from './aides';

let racine: HTMLElement;
let coeur: FauxEchange;
let shell: Shell;

async function lancer(recus: string[] = [], disque: Record<string, Contenu> = {}): Promise<void> {
  const c = fauxCoeur({ notes: [note('a', 'Visite')] });
  coeur = equiperEchange(c, c.notes, c.meta);
  for (const [chemin, contenu] of Object.entries(disque)) coeur.disque.set(chemin, contenu);
  // Enough of the note screen's reads to open an imported note.
  const stockee = (id: string) => {
    const n = c.notes.find((x) => x.id === id);
    return n ? { id: n.id, titre: n.titre, blocs: [], statut: n.statut, cree_le: n.cree_le, modifie_le: n.modifie_le } : null;
  };
  coeur.gerer('lire', ({ id }) => stockee(id));
  coeur.gerer('vueNote', ({ id }) => {
    const n = stockee(id);
    return n && { note: n, titre: n.titre || 'Nouvelle note', items: [], formes: {}, plis: [] };
  });
  coeur.gerer('plis', () => []);
  coeur.gerer('listerFichiers', () => []);
  const file = [...recus];
  coeur.gerer('prochain_fichier_recu', () => (file.length ? { chemin: file.shift() } : null));
  racine = document.createElement('div');
  racine.id = 'app';
  document.body.appendChild(racine);
  const depot = new Depot(coeur.pont);
  const plateforme = await creerPlateforme(coeur.pont);
  shell = await demarrer(racine, depot, plateforme, CATALOGUES, creerServices(depot, plateforme));
}

const sommet = () => shell.pile.sommet();
const clicTexte = (texte: string) => {
  const b = Array.from(document.querySelectorAll('button')).find((x) => x.textContent === texte);
  if (!b) throw new Error(`no button « ${texte} »`);
  b.click();
};

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  (window as any).happyDOM.setViewport({ width: 1100, height: 800 });
});
afterEach(() => {
  document.body.replaceChildren();
});

describe('files handed over by the system', () => {
  test('two files are asked about one after the other, each opened once added', async () => {
    await lancer(['/recus/a.brivane', '/recus/b.brivane'], {
      '/recus/a.brivane': { genre: 'note', titre: 'Chantier A' },
      '/recus/b.brivane': { genre: 'note', titre: 'Chantier B' },
    });
    await jusqua(() => !!feuilleOuverte());
    expect(texteFeuille()).toContain('Ajouter la note « Chantier A » à Fieldleaf ?');
    expect(document.querySelectorAll('.sheet-backdrop')).toHaveLength(1);
    repondre('Ajouter');
    await jusqua(() => texteFeuille().includes('Chantier B'));
    expect(texteFeuille()).toContain('Ajouter la note « Chantier B » à Fieldleaf ?');
    expect(coeur.notes.map((n) => n.titre)).toEqual(['Visite', 'Chantier A']);
    repondre('Ajouter');
    await jusqua(() => coeur.notes.length === 3 && sommet().ecran === 'note' && (sommet() as { id: string }).id === 'importee-2');
    expect(sommet()).toEqual({ ecran: 'note', id: 'importee-2' });
    expect(texteToast()).toBe('Note importée : Chantier B');
  });

  test('a backup archive is not imported; the message points to the settings', async () => {
    await lancer(['/recus/tout.fieldleaf'], { '/recus/tout.fieldleaf': { genre: 'sauvegarde', cree_le: '', notes: 3, dossiers: 0 } });
    await jusqua(() => !!texteToast());
    expect(texteToast()).toBe('Ce fichier est une sauvegarde complète. Pour la restaurer : Réglages › Restaurer une sauvegarde.');
    expect(feuilleOuverte()).toBeNull();
    expect(coeur.notes).toHaveLength(1);
    expect(sommet()).toEqual({ ecran: 'liste' });
  });
});

describe('importing from the list menu and the settings', () => {
  test.each([
    ['the list menu', () => racine.querySelector<HTMLElement>('.menu-btn')!.click(), '📥 Importer une note'],
    ['the settings', () => void shell.naviguer({ ecran: 'reglages' }), '📥 Importer une note (.brivane)'],
  ])('from %s: one picked file is imported without a question and opened', async (_, ouvrir, entree) => {
    await lancer();
    coeur.disque.set('/choisi/releve.brivane', { genre: 'note', titre: 'Relevé' });
    coeur.fichiers.push(['/choisi/releve.brivane']);
    ouvrir();
    await jusqua(() => Array.from(document.querySelectorAll('button')).some((b) => b.textContent === entree));
    const toasts = suivreToasts();
    clicTexte(entree);
    await jusqua(() => sommet().ecran === 'note');
    expect(coeur.appels.find((a) => a.operation === 'dialogue_fichiers')?.args).toEqual({ filtre: 'tous', plusieurs: false });
    expect(feuilleOuverte()).toBeNull();
    expect(toasts).toEqual(['Note importée : Relevé']);
    expect(sommet()).toEqual({ ecran: 'note', id: 'importee-1' });
  });

  test('the settings hold the backup section after the import button', async () => {
    await lancer();
    await shell.naviguer({ ecran: 'reglages' });
    const enfants = Array.from(racine.querySelectorAll('.reglages > *'));
    const importer = enfants.findIndex((e) => e.textContent === '📥 Importer une note (.brivane)');
    const section = enfants.findIndex((e) => e.classList.contains('sauvegarde'));
    expect(importer).toBeGreaterThan(-1);
    expect(section).toBeGreaterThan(importer);
    expect(enfants[section].querySelector('h2')!.textContent).toBe('Sauvegarde');
  });
});

describe('sending from the list', () => {
  test('the export sheet of a row offers the send action, named after the note\'s title', async () => {
    await lancer();
    coeur.enregistrer.push('/tmp/visite.brivane');
    (racine.querySelector('.swipe[data-id="a"] .hover-actions [data-action="exporter"]') as HTMLElement).click();
    await jusqua(() => !!feuilleOuverte());
    expect(texteFeuille()).toContain('« Visite »');
    repondre('📤 Envoyer en .brivane');
    await jusqua(() => coeur.disque.has('/tmp/visite.brivane'));
    expect(coeur.proposes).toEqual(['Visite.brivane']);
    expect(coeur.appels.find((a) => a.operation === 'exporterNote')?.args).toEqual({ noteId: 'a', chemin: '/tmp/visite.brivane' });
  });
});

describe('sending from the note screen', () => {
  test('the menu offers the send action; the typed title is stored before the file is named', async () => {
    const c = fauxNote([], 'Ancien');
    const ex = equiperEchange(c, [], {});
    // The exchange fake reads titles from its own list: keep it on the note screen's note.
    ex.gerer('exporterNote', ({ chemin }) => void ex.disque.set(chemin, { genre: 'note', titre: c.note.titre }));
    ex.enregistrer.push('/tmp/envoi.brivane');
    const depot = new Depot(c.pont);
    const plateforme = await creerPlateforme(c.pont);
    const ecran = await construireNote({ depot, plateforme, id: 'n1', retour: async () => {}, services: creerServices(depot, plateforme) });
    document.body.appendChild(ecran.element);
    const titre = ecran.element.querySelector<HTMLInputElement>('.page-title')!;
    titre.value = 'Nouveau titre';
    titre.dispatchEvent(new Event('input', { bubbles: true }));
    ecran.element.querySelector<HTMLElement>('.menu-note')!.click();
    await jusqua(() => !!feuilleOuverte());
    clicTexte('📤 Envoyer en .brivane');
    await jusqua(() => ex.disque.has('/tmp/envoi.brivane'));
    const ordre = c.appels.map((a) => a.operation).filter((o) => ['titre', 'dialogue_enregistrer', 'exporterNote'].includes(o));
    expect(ordre).toEqual(['titre', 'dialogue_enregistrer', 'exporterNote']);
    expect(ex.proposes).toEqual(['Nouveau titre.brivane']);
    expect(ex.disque.get('/tmp/envoi.brivane')).toEqual({ genre: 'note', titre: 'Nouveau titre' });
    await ecran.quitter?.();
    await attendre(10);
  });
});
