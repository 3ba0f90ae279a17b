import { afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { envoyerFichierNote, importerFichierNote } from '../../../ui/src/browser/sauvegarde/fichier-note';
import { Depot } from '../../../ui/src/common/depot';
import { creerPlateforme, type Plateforme } from '../../../ui/src/common/plateforme';
import { fauxEchange, type Contenu, type FauxEchange } from './faux-echange';
import { dureeToast, feuilleOuverte, francais, jusqua, regler, repondre, texteFeuille, texteToast } from './aides';

let coeur: FauxEchange;
let depot: Depot;
let plateforme: Plateforme;

async function preparer(notes?: FauxEchange['notes']): Promise<void> {
  coeur = fauxEchange({ notes });
  depot = new Depot(coeur.pont);
  plateforme = await creerPlateforme(coeur.pont);
}

const operations = () => coeur.appels.map((a) => a.operation);

beforeAll(francais);
beforeEach(async () => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  await preparer();
});
afterEach(() => {
  vi.useRealTimers();
  document.body.replaceChildren();
});

describe('sending a note file', () => {
  test.each([
    ['the typed title', 'Visite : lot 2/3', 'Visite _ lot 2_3.brivane'],
    ['"Note" for a blank title, not the display title', '   ', 'Note.brivane'],
  ])('the save dialog proposes %s', async (_, titre, nom) => {
    await preparer([{ id: 'n1', titre }]);
    coeur.enregistrer.push('/tmp/envoi.brivane');
    await envoyerFichierNote(depot, plateforme, 'n1');
    expect(coeur.proposes).toEqual([nom]);
    expect(coeur.appels.find((a) => a.operation === 'exporterNote')?.args).toEqual({ noteId: 'n1', chemin: '/tmp/envoi.brivane' });
    expect(coeur.disque.get('/tmp/envoi.brivane')).toEqual({ genre: 'note', titre });
    expect(texteToast()).toBeNull();
  });

  test('cancelling the dialog writes nothing and says nothing', async () => {
    await envoyerFichierNote(depot, plateforme, 'n1');
    expect(coeur.proposes).toEqual(['Visite.brivane']);
    expect(operations()).not.toContain('exporterNote');
    expect(texteToast()).toBeNull();
  });

  test.each(['illisible', 'fichier', 'introuvable'])('a writer failing with "%s" shows that the file could not be made', async (code) => {
    coeur.enregistrer.push('/tmp/envoi.brivane');
    coeur.pannes.exporterNote = code;
    await envoyerFichierNote(depot, plateforme, 'n1');
    expect(texteToast()).toBe('Impossible de fabriquer le fichier .brivane : une photo ou un PDF manque.');
    expect(coeur.disque.size).toBe(0);
  });

  test('a path no dialog granted is refused in the user language and writes nothing', async () => {
    coeur.enregistrer.push('/home/autre/.bashrc');
    coeur.pannes.exporterNote = 'refuse';
    await envoyerFichierNote(depot, plateforme, 'n1');
    expect(texteToast()).toBe("Fieldleaf n'écrit des fichiers que là où vous avez choisi de les enregistrer.");
    expect(coeur.disque.size).toBe(0);
  });

  test.each([
    ['missing', []],
    ['deleted', [{ id: 'n1', titre: 'Visite', supprime: true }]],
  ])('a %s note sends nothing and opens no dialog', async (_, notes) => {
    await preparer(notes);
    await envoyerFichierNote(depot, plateforme, 'n1');
    expect(operations()).not.toContain('dialogue_enregistrer');
    expect(texteToast()).toBeNull();
  });
});

describe('importing a note file', () => {
  const CHEMIN = '/tmp/recu.brivane';
  const deposer = (c: Contenu) => coeur.disque.set(CHEMIN, c);

  test('picked by the user: stored without a question, announced with its display title', async () => {
    deposer({ genre: 'note', titre: '' });
    const id = await importerFichierNote(depot, CHEMIN, { demander: false });
    expect(id).toBe('importee-1');
    // The display title comes back in the interface's language.
    expect(coeur.appels.find((a) => a.operation === 'importerFichierNote')?.args).toEqual({ chemin: CHEMIN, langue: 'fr' });
    expect(feuilleOuverte()).toBeNull();
    expect(texteToast()).toBe('Note importée : Nouvelle note');
    expect(coeur.notes.map((n) => n.id)).toEqual(['n1', 'importee-1']);
  });

  test.each([
    ['a backup archive', { genre: 'sauvegarde', cree_le: '', notes: 2, dossiers: 0 } as Contenu, 'Ce fichier est une sauvegarde complète. Pour la restaurer : Réglages › Restaurer une sauvegarde.', 8000],
    ['an unreadable file', { genre: 'autre' } as Contenu, 'Ce fichier n\'est pas une note .brivane lisible.', 5000],
    ['a note from a newer version', { genre: 'note', titre: 'x', version: 4 } as Contenu, 'Cette note vient d\'une version plus récente de l\'app. Mettez l\'app à jour pour l\'ouvrir.', 5000],
  ])('%s is refused with its message, asked about or not', async (_, contenu, message, duree) => {
    for (const demander of [false, true]) {
      deposer(contenu);
      vi.useFakeTimers();
      const id = importerFichierNote(depot, CHEMIN, { demander });
      await regler();
      expect(await id).toBeNull();
      expect(feuilleOuverte()).toBeNull();
      expect(texteToast()).toBe(message);
      expect(await dureeToast()).toBe(duree);
      vi.useRealTimers();
    }
    expect(operations()).not.toContain('importerFichierNote');
    expect(coeur.notes).toHaveLength(1);
  });

  test.each([
    // The core turns a backup away itself when it is given one to import.
    ['sauvegarde', 'Ce fichier est une sauvegarde complète. Pour la restaurer : Réglages › Restaurer une sauvegarde.'],
    ['version', 'Cette note vient d\'une version plus récente de l\'app. Mettez l\'app à jour pour l\'ouvrir.'],
    ['stockage', 'Ce fichier n\'est pas une note .brivane lisible.'],
    ['inconnu', 'Ce fichier n\'est pas une note .brivane lisible.'],
  ])('an import failing with "%s" after the check shows its message and opens nothing', async (code, message) => {
    deposer({ genre: 'note', titre: 'Relevé' });
    coeur.pannes.importerFichierNote = code;
    expect(await importerFichierNote(depot, CHEMIN, { demander: false })).toBeNull();
    expect(texteToast()).toBe(message);
  });

  test.each([
    ['its title', 'Relevé', 'Ajouter la note « Relevé » à Fieldleaf ?'],
    ['"Nouvelle note" for an empty title', '', 'Ajouter la note « Nouvelle note » à Fieldleaf ?'],
  ])('handed over: the question names %s; "Ajouter" stores it', async (_, titre, question) => {
    deposer({ genre: 'note', titre });
    const id = importerFichierNote(depot, CHEMIN, { demander: true });
    await jusqua(() => !!feuilleOuverte());
    expect(texteFeuille()).toContain(question);
    expect(operations()).not.toContain('importerFichierNote');
    const ajouter = Array.from(feuilleOuverte()!.querySelectorAll('button')).find((b) => b.textContent === 'Ajouter')!;
    // The main choice, not a dangerous one.
    expect(ajouter.className).toContain('primary');
    expect(ajouter.className).not.toContain('danger');
    repondre('Ajouter');
    expect(await id).toBe('importee-1');
    expect(texteToast()).toBe(`Note importée : ${titre || 'Nouvelle note'}`);
  });

  test('handed over and declined: nothing is stored and nothing is said', async () => {
    deposer({ genre: 'note', titre: 'Relevé' });
    const id = importerFichierNote(depot, CHEMIN, { demander: true });
    await jusqua(() => !!feuilleOuverte());
    repondre('Annuler');
    expect(await id).toBeNull();
    expect(operations()).not.toContain('importerFichierNote');
    expect(coeur.notes).toHaveLength(1);
    expect(texteToast()).toBeNull();
  });
});
