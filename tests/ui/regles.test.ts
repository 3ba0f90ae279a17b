import { describe, expect, test, vi } from 'vitest';
import { Chaine } from '../../ui/src/common/chaine';
import { Pile } from '../../ui/src/common/navigation';
import { appliquerChangements, lireEtatListe } from '../../ui/src/common/etat-liste';
import { cleAstuce, ligneDate, messageVide } from '../../ui/src/common/liste-textes';
import { decalage, direction, issue, seuilArmement } from '../../ui/src/common/glisser';
import { echanger, nomsDepart, retirer } from '../../ui/src/common/noms-groupes';
import { attendre } from './aides/faux-hote';

describe('Chaine', () => {
  test('jobs run one after another, a failure does not stop the next', async () => {
    const chaine = new Chaine();
    const journal: string[] = [];
    const job = (nom: string, ms: number, echoue = false) => async () => {
      journal.push(`début ${nom}`);
      await attendre(ms);
      journal.push(`fin ${nom}`);
      if (echoue) throw new Error(nom);
      return nom;
    };
    const a = chaine.ajouter(job('a', 10, true));
    const b = chaine.ajouter(job('b', 1));
    await expect(a).rejects.toThrow('a');
    await expect(b).resolves.toBe('b');
    expect(journal).toEqual(['début a', 'fin a', 'début b', 'fin b']);
  });
});

describe('Pile', () => {
  test('starts on the list and never pops its last entry', () => {
    const pile = new Pile();
    expect(pile.sommet()).toEqual({ ecran: 'liste' });
    expect(pile.retirer()).toBe(false);
  });

  test('opening a note from the settings replaces them, so back returns to the list', () => {
    const pile = new Pile();
    pile.pousser({ ecran: 'reglages' });
    pile.pousser({ ecran: 'note', id: 'tuto' }, true);
    expect(pile.copie()).toEqual([{ ecran: 'liste' }, { ecran: 'note', id: 'tuto' }]);
    expect(pile.retirer()).toBe(true);
    expect(pile.sommet()).toEqual({ ecran: 'liste' });
  });
});

describe('list state', () => {
  const reglages = (valeurs: Record<string, unknown>) => {
    const ecrits: Array<[string, unknown]> = [];
    return {
      ecrits,
      lireMeta: vi.fn(async (cle: string, defaut: unknown) => (cle in valeurs ? valeurs[cle] : defaut)) as any,
      ecrireMeta: vi.fn(async (cle: string, valeur: unknown) => void ecrits.push([cle, valeur])),
    };
  };

  test('is read from the settings; tab and search always start fresh', async () => {
    const etat = await lireEtatListe(reglages({ tri: 'titre-az', dossier: 'd1', astuce_glisser: false }));
    expect(etat).toEqual({ onglet: 'a_traiter', recherche: '', tri: 'titre-az', dossier: 'd1', astuce: false });
  });

  test('defaults, and an unknown sort key falls back to the default', async () => {
    const etat = await lireEtatListe(reglages({ tri: 'n-importe' }));
    expect(etat).toMatchObject({ tri: 'modif-recent', dossier: 'all', astuce: true });
  });

  test.each([
    [{ tri: 'cree-ancien' }, [['tri', 'cree-ancien']]],
    [{ dossier: 'none', onglet: 'tous' }, [['dossier', 'none']]],
    [{ astuce: false }, [['astuce_glisser', false]]],
    [{ astuce: true }, []],
    [{ onglet: 'traite', recherche: 'x' }, []],
  ])('changes %j save %j', async (changements, attendu) => {
    const r = reglages({});
    const etat = await lireEtatListe(r);
    await appliquerChangements(etat, changements as any, r);
    expect(etat).toMatchObject(changements);
    expect(r.ecrits).toEqual(attendu);
  });
});

describe('empty-list message', () => {
  const base = { recherche: '', onglet: 'a_traiter' as const, nbTous: 0, filtre: 'all' };
  test.each([
    [{ recherche: 'x', onglet: 'traite' }, 'liste.videRechercheTraite', ''],
    [{ recherche: 'x', onglet: 'tous' }, 'liste.videRechercheTous', ''],
    [{ recherche: 'x' }, 'liste.videRecherche', ''],
    [{ recherche: '   ', onglet: 'traite' }, 'liste.videTraite', ''],
    [{ nbTous: 3 }, 'liste.rienATraiter', ' 🎉'],
    [{}, 'liste.vide', ''],
    [{ onglet: 'tous', filtre: 'd1' }, 'liste.videDossier', ''],
    [{ onglet: 'tous', filtre: 'none' }, 'liste.videDossier', ''],
  ])('%j gives %s', (cas, cle, suffixe) => {
    expect(messageVide({ ...base, ...(cas as object) })).toEqual({ cle, suffixe });
  });
});

test.each([
  ['modif-recent', 'liste.modifieeLe', 'M'],
  ['modif-ancien', 'liste.modifieeLe', 'M'],
  ['cree-recent', 'liste.creeeLe', 'C'],
  ['titre-az', 'liste.creeeLe', 'C'],
] as const)('date line for %s', (tri, cle, iso) => {
  expect(ligneDate(tri, { cree_le: 'C', modifie_le: 'M' })).toEqual({ cle, iso });
});

test.each([
  ['a_traiter', 'liste.astuceATraiter'],
  ['traite', 'liste.astuceTraite'],
  ['tous', 'liste.astuceTous'],
] as const)('tip of tab %s', (onglet, cle) => expect(cleAstuce(onglet)).toBe(cle));

describe('swipe numbers', () => {
  test.each([
    [1000, 140],
    [400, 140],
    [300, 105],
  ])('arming threshold of a %i px row is %i px', (largeur, seuil) => {
    expect(seuilArmement(largeur)).toBeCloseTo(seuil);
  });

  test.each([
    [9, 0, 'aucune'],
    [-9, 9, 'aucune'],
    [10, 3, 'horizontale'],
    [4, 12, 'verticale'],
    [-12, 12, 'verticale'],
  ] as const)('movement %i,%i is %s', (dx, dy, attendu) => {
    expect(direction(dx, dy)).toBe(attendu);
  });

  test('past the open actions the card follows at a third of the finger', () => {
    expect(decalage(0, -100, 252)).toBe(-100);
    expect(decalage(-252, -30, 252)).toBe(-262);
    expect(decalage(0, 50, 252)).toBe(50);
  });

  test.each([
    [141, 1000, 'statut'],
    [140, 1000, 'fermer'],
    [106, 300, 'statut'],
    [-127, 1000, 'ouvrir'],
    [-126, 1000, 'fermer'],
  ] as const)('release at %i on a %i px row: %s', (offset, largeur, attendu) => {
    expect(issue(offset, largeur, 252)).toBe(attendu);
  });
});

describe('group names', () => {
  test('saved names win, else the built-in list split at commas', () => {
    expect(nomsDepart(['A'], 'X,Y')).toEqual(['A']);
    expect(nomsDepart([], 'X,Y')).toEqual([]);
    expect(nomsDepart(null, 'Entrée,Salon,Salle de bain')).toEqual(['Entrée', 'Salon', 'Salle de bain']);
  });

  test('swapping and removing leave the input alone; out-of-range swaps change nothing', () => {
    const noms = ['a', 'b', 'c'];
    expect(echanger(noms, 0, 1)).toEqual(['b', 'a', 'c']);
    expect(echanger(noms, 2, 3)).toEqual(noms);
    expect(retirer(noms, 1)).toEqual(['a', 'c']);
    expect(noms).toEqual(['a', 'b', 'c']);
  });
});
