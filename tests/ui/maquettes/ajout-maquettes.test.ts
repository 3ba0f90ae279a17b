import { beforeAll, describe, expect, test, vi } from 'vitest';
import { CATALOGUES } from '../../../ui/src/common/catalogues';
import { initialiser } from '../../../ui/src/common/i18n';
import { messageIntakeMaquette, nomFichierMaquette } from '../../../ui/src/common/maquettes';
import { ajouterMaquettes } from '../../../ui/src/browser/note/maquettes';
import { partagerMaquette } from '../../../ui/src/browser/maquette/ouverture-note';
import type { NoteOuverte } from '../../../ui/src/browser/note/contexte';

const erreur = (code: string) => Object.assign(new Error(code), { code });

// The sizes in the messages are written in the interface's language.
beforeAll(async () => {
  await initialiser('fr', [], CATALOGUES);
});

describe('model file names and intake messages', () => {
  test.each([
    ['Maison.ifc', 'Maison.ifc'],
    ['PLAN.IFC', 'PLAN.IFC'],
    ['maquette.Ifc', 'maquette.Ifc'],
    ['Maison', 'Maison.ifc'],
    ['plan.ifczip', 'plan.ifczip.ifc'],
    ['', 'maquette.ifc'],
    [null, 'maquette.ifc'],
  ])('%s is shared as %s', (nom, attendu) => {
    expect(nomFichierMaquette(nom)).toBe(attendu);
  });

  test.each([
    ['pasUneMaquette', 10, { cle: 'note.pasUneMaquette', valeurs: { nom: 'x.ifc' } }],
    ['trop', 157_286_400, { cle: 'note.maquetteTropGrosse', valeurs: { nom: 'x.ifc', taille: '150,0 Mo' } }],
    ['introuvable', null, { cle: 'note.maquetteIllisible', valeurs: { nom: 'x.ifc' } }],
    ['gzip', 10, { cle: 'note.maquetteIllisible', valeurs: { nom: 'x.ifc' } }],
  ])('code %s gives its message', (code, taille, attendu) => {
    expect(messageIntakeMaquette(erreur(code), 'x.ifc', taille)).toEqual(attendu);
  });
});

/** A note screen whose core refuses the paths listed in `refus` with their codes. */
function ecran(chemins: string[], refus: Record<string, string> = {}) {
  const journal: string[] = [];
  let n = 0;
  const note = {
    noteId: 'n1',
    plateforme: {
      choisirFichiers: vi.fn(async (filtre: string, plusieurs: boolean) => {
        journal.push(`choisir ${filtre} ${plusieurs}`);
        return chemins;
      }),
      decrireFichiers: vi.fn(async (liste: string[]) =>
        liste.map((chemin) => ({ chemin, nom: chemin.split('/').pop(), taille: 200_000_000, type: '' })),
      ),
    },
    depot: {
      enTeteMaquette: vi.fn(async (chemin: string) => {
        journal.push(`en-tête ${chemin}`);
        if (refus[chemin] === 'pasUneMaquette') return false;
        if (refus[chemin] === 'introuvable') throw erreur('introuvable');
        return true;
      }),
      ajouterMaquetteFichier: vi.fn(async (noteId: string, chemin: string, nom: string, groupe: string | null) => {
        journal.push(`ajouter ${chemin} ${nom} ${groupe} [${document.querySelector('.toast')?.textContent}]`);
        if (refus[chemin]) throw erreur(refus[chemin]);
        return `carte${++n}`;
      }),
    },
    vider: vi.fn(async () => void journal.push('vider')),
    deplier: vi.fn(async (g: string | null) => void journal.push(`deplier ${g}`)),
    montrer: vi.fn(async (id: string) => void journal.push(`montrer ${id}`)),
    recharger: vi.fn(async () => void journal.push('recharger')),
  };
  return { note: note as unknown as NoteOuverte, journal };
}

describe('adding models to a note', () => {
  beforeAll(async () => {
    await initialiser('fr', [], CATALOGUES);
  });

  test('each file in order, after the saves and the group unfolded; the last card is shown', async () => {
    const { note, journal } = ecran(['/m/a.ifc', '/m/texte.ifc', '/m/b.ifc'], { '/m/texte.ifc': 'pasUneMaquette' });
    await ajouterMaquettes(note, 'g1');
    expect(journal).toEqual([
      'choisir ifc true',
      'vider',
      'deplier g1',
      'en-tête /m/a.ifc',
      'ajouter /m/a.ifc a.ifc g1 [Préparation de « a.ifc »…]',
      'en-tête /m/texte.ifc',
      'en-tête /m/b.ifc',
      'ajouter /m/b.ifc b.ifc g1 [Préparation de « b.ifc »…]',
      'montrer carte2',
    ]);
    expect(document.querySelector('.toast')).toBeNull();
  });

  test('a refusal of the last file stays on screen', async () => {
    const { note, journal } = ecran(['/m/a.ifc', '/m/gros.ifc'], { '/m/gros.ifc': 'trop' });
    await ajouterMaquettes(note, null);
    expect(journal.at(-1)).toBe('montrer carte1');
    expect(document.querySelector('.toast')?.textContent).toBe('« gros.ifc » est trop grosse (190,7 Mo).');
  });

  test.each([
    ['gone before its header was read', 'introuvable', 'Impossible de lire « x.ifc ».'],
    ['not IFC', 'pasUneMaquette', "« x.ifc » n'est pas une maquette IFC."],
    ['failing in the intake', 'gzip', 'Impossible de lire « x.ifc ».'],
  ])('nothing added (a file %s): the note is reloaded and the message stays', async (_, code, message) => {
    const { note, journal } = ecran(['/m/x.ifc'], { '/m/x.ifc': code });
    await ajouterMaquettes(note, null);
    expect(journal.at(-1)).toBe('recharger');
    expect(journal.filter((l) => l.startsWith('ajouter'))).toHaveLength(code === 'gzip' ? 1 : 0);
    expect(document.querySelector('.toast')?.textContent).toBe(message);
  });

  test('a cancelled chooser changes nothing', async () => {
    const { note, journal } = ecran([]);
    await ajouterMaquettes(note, null);
    expect(journal).toEqual(['choisir ifc true']);
  });
});

describe('sharing a model', () => {
  test('the save dialog proposes the file name and the core writes the stored model there', async () => {
    const appels: unknown[][] = [];
    const ctx = {
      plateforme: { cheminEnregistrement: async (nom: string) => (appels.push(['dialogue', nom]), '/tmp/Maison.ifc') },
      depot: { ecrireMaquette: async (...a: unknown[]) => void appels.push(['ecrire', ...a]) },
    };
    expect(await partagerMaquette(ctx as never, 'h1', 'Maison')).toBe(true);
    expect(appels).toEqual([
      ['dialogue', 'Maison.ifc'],
      ['ecrire', 'h1', '/tmp/Maison.ifc'],
    ]);
  });

  test('a cancelled dialog writes nothing', async () => {
    const ecrire = vi.fn();
    const ctx = { plateforme: { cheminEnregistrement: async () => null }, depot: { ecrireMaquette: ecrire } };
    expect(await partagerMaquette(ctx as never, 'h1', '')).toBe(false);
    expect(ecrire).not.toHaveBeenCalled();
  });
});
