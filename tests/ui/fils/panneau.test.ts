import { beforeAll, describe, expect, test, vi } from 'vitest';
import fr from '../../../i18n/fr.json';
import { initialiser } from '../../../ui/src/common/i18n';
import { construirePanneau, type ActionsPanneau } from '../../../ui/src/browser/maquette/fils/panneau';
import type { Fil } from '../../../ui/src/common/fils-longueurs';

// The wire panel: what each row shows and what its fields hand back.

beforeAll(async () => {
  await initialiser('fr', [], { fr });
});

const fil = (champs: Partial<Fil>): Fil => ({ id: 'a', nom: '', type: '', couleur: '#e53935', reserve: 0, points: [], ...champs });

function panneau(fils: Fil[], trace: string | null = null, caches = new Set<string>()) {
  const racine = document.createElement('div');
  const a: ActionsPanneau = {
    fermer: vi.fn(),
    afficher: vi.fn(),
    modifier: vi.fn(),
    tracer: vi.fn(),
    supprimer: vi.fn(),
    nouveau: vi.fn(),
    recap: vi.fn(),
    exporter: vi.fn(),
  };
  construirePanneau(racine, { fils, caches, trace }, a);
  return { racine, a };
}

const changer = (champ: HTMLInputElement, valeur: string) => {
  champ.value = valeur;
  champ.dispatchEvent(new Event('change'));
};

describe('wire panel', () => {
  test('without wires: the empty text, the new-wire button, no summary button and no totals', () => {
    const { racine } = panneau([]);
    expect(racine.querySelector('.maquette-fils-vide')?.textContent).toBe("Aucun fil pour l'instant.");
    expect(racine.querySelector('.maquette-fils-nouveau')?.textContent).toBe('＋ Nouveau fil');
    expect(racine.querySelector('.maquette-fils-recap')).toBeNull();
    expect(racine.querySelector('.maquette-fils-totaux')).toBeNull();
    expect(racine.querySelector('.maquette-fils-csv')).toBeNull();
  });

  test('any wire, traced or not, offers the list as a spreadsheet; the button hands itself to the action', () => {
    const { racine, a } = panneau([fil({ points: [[0, 0, 0]] })]);
    const bouton = racine.querySelector('.maquette-fils-csv') as HTMLButtonElement;
    expect(bouton.textContent).toBe('📊 Exporter la liste (CSV)');
    bouton.click();
    expect(a.exporter).toHaveBeenCalledWith(bouton);
  });

  test('wires of no length give no summary button; one with length gives it and the totals', () => {
    expect(panneau([fil({ reserve: 3, points: [[0, 0, 0]] })]).racine.querySelector('.maquette-fils-recap')).toBeNull();
    const { racine } = panneau([
      fil({ id: 'a', type: '3G2,5', reserve: 0.5, points: [[0, 0, 0], [4, 0, 0], [4, 0, 3]] }),
      fil({ id: 'b', type: '3g2,5 ', points: [[0, 0, 0], [1, 0, 0]] }),
    ], 'b', new Set(['a']));
    expect(racine.querySelector('.maquette-fils-recap')?.textContent).toBe('📋 Récapitulatif dans la note');
    const lignes = [...racine.querySelectorAll('.maquette-fils-totaux tr')].map((r) => [...r.children].map((c) => c.textContent));
    expect(lignes).toEqual([['3G2,5', '8,50 m', '2 fils']]);
    const rangees = [...racine.querySelectorAll('.maquette-fil')];
    expect(rangees.map((r) => r.classList.contains('choisi'))).toEqual([false, true]);
    expect(rangees.map((r) => (r.querySelector('input[type=checkbox]') as HTMLInputElement).checked)).toEqual([false, true]);
    expect(rangees.map((r) => r.querySelector('.maquette-fil-longueur')?.textContent)).toEqual(['7,50 m', '1,00 m']);
    expect(rangees.map((r) => r.querySelector('.maquette-fil-tracer')?.textContent)).toEqual(['✏️', '✓']);
    expect([...racine.querySelectorAll('datalist option')].map((o) => (o as HTMLOptionElement).value)).toContain('Câble RJ45 Cat 6');
  });

  test.each([
    ['.maquette-fil-nom', '  Prises salon ', { nom: 'Prises salon' }],
    ['.maquette-fil-type', ' 3G1,5 ', { type: '3G1,5' }],
    ['.maquette-fil-reserve input', '0,5', { reserve: 0.5 }],
    ['.maquette-fil-reserve input', '-2', { reserve: 0 }],
    ['.maquette-fil-reserve input', 'beaucoup', { reserve: 0 }],
    ['input[type=color]', '#00897b', { couleur: '#00897b' }],
  ])('a committed %s of %j stores %j', (selecteur, saisie, attendu) => {
    const f = fil({});
    const { racine, a } = panneau([f]);
    changer(racine.querySelector(selecteur) as HTMLInputElement, saisie);
    expect(a.modifier).toHaveBeenCalledWith(f, attendu);
  });
});
