import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { Sauvegardes } from '../../../ui/src/common/sauvegardes';

// Saves that record when they start and finish, each taking a turn of the event loop.
function journal() {
  const lignes: string[] = [];
  const action = (nom: string) => async () => {
    lignes.push('début ' + nom);
    await new Promise((r) => setTimeout(r, 1));
    lignes.push('fin ' + nom);
  };
  return { lignes, action };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('debounced saves', () => {
  test('a key saves 400 ms after its last change, with the last value only', async () => {
    const apres = vi.fn();
    const s = new Sauvegardes(apres);
    const fait: string[] = [];
    s.enregistrer('titre', async () => void fait.push('V'));
    await vi.advanceTimersByTimeAsync(300);
    s.enregistrer('titre', async () => void fait.push('Vi'));
    await vi.advanceTimersByTimeAsync(399);
    expect(fait).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(fait).toEqual(['Vi']);
    expect(apres).toHaveBeenCalledTimes(1);
    expect(s.enAttente()).toBe(false);
  });

  test('each key has its own timer', async () => {
    const s = new Sauvegardes();
    const fait: string[] = [];
    s.enregistrer('a', async () => void fait.push('a'));
    await vi.advanceTimersByTimeAsync(200);
    s.enregistrer('b', async () => void fait.push('b'));
    await vi.advanceTimersByTimeAsync(200);
    expect(fait).toEqual(['a']);
    await vi.advanceTimersByTimeAsync(200);
    expect(fait).toEqual(['a', 'b']);
  });
});

describe('flush', () => {
  test('runs every pending save one after another, in first-registration order, and cancels the timers', async () => {
    const apres = vi.fn();
    const s = new Sauvegardes(apres);
    const { lignes, action } = journal();
    s.enregistrer('carte', action('carte 1'));
    s.enregistrer('titre', action('titre'));
    s.enregistrer('carte', action('carte 2')); // replaces, keeps its first place
    const vide = s.vider();
    await vi.advanceTimersByTimeAsync(10);
    await vide;
    expect(lignes).toEqual(['début carte 2', 'fin carte 2', 'début titre', 'fin titre']);
    await vi.advanceTimersByTimeAsync(1000);
    expect(lignes).toHaveLength(4);
    expect(apres).not.toHaveBeenCalled();
  });

  test('waits for a save whose timer already fired and is still running', async () => {
    const s = new Sauvegardes();
    const { lignes, action } = journal();
    s.enregistrer('titre', action('titre'));
    await vi.advanceTimersByTimeAsync(400); // started, not finished
    expect(lignes).toEqual(['début titre']);
    s.enregistrer('carte', action('carte'));
    const vide = s.vider();
    await vi.advanceTimersByTimeAsync(10);
    await vide;
    expect(lignes).toEqual(['début titre', 'fin titre', 'début carte', 'fin carte']);
  });

  test('a failing save is logged and does not stop the others', async () => {
    const erreur = vi.spyOn(console, 'error').mockImplementation(() => {});
    const s = new Sauvegardes();
    const fait: string[] = [];
    s.enregistrer('a', async () => {
      throw new Error('store closed');
    });
    s.enregistrer('b', async () => void fait.push('b'));
    await s.vider();
    expect(fait).toEqual(['b']);
    expect(erreur).toHaveBeenCalled();
  });

  test('a key saved and registered again goes to the end of the order', async () => {
    const s = new Sauvegardes();
    const fait: string[] = [];
    s.enregistrer('a', async () => void fait.push('a1'));
    s.enregistrer('b', async () => void fait.push('b'));
    await vi.advanceTimersByTimeAsync(400);
    s.enregistrer('b', async () => void fait.push('b2'));
    s.enregistrer('a', async () => void fait.push('a2'));
    await s.vider();
    expect(fait).toEqual(['a1', 'b', 'b2', 'a2']);
  });
});

describe('failed saves', () => {
  // A save that fails `n` times, then stores its value.
  function capricieuse(fait: string[], valeur: string, n: number) {
    return async () => {
      if (n-- > 0) throw new Error('disk full');
      fait.push(valeur);
    };
  }

  test('a failure is reported once per run, kept under its key, and stored by the next flush', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const surEchec = vi.fn();
    const s = new Sauvegardes(undefined, undefined, undefined, surEchec);
    const fait: string[] = [];
    s.enregistrer('a', capricieuse(fait, 'a', 1));
    s.enregistrer('b', capricieuse(fait, 'b', 1));
    await expect(s.vider()).resolves.toBe(false);
    expect(surEchec).toHaveBeenCalledTimes(1);
    expect(surEchec.mock.calls[0][0]).toEqual(new Error('disk full'));
    expect([s.enAttente(), s.nonStocke('a'), s.nonStocke('b'), s.nonStocke('c')]).toEqual([true, true, true, false]);
    await expect(s.vider()).resolves.toBe(true);
    expect(fait).toEqual(['a', 'b']);
    expect([s.enAttente(), s.nonStocke('a')]).toEqual([false, false]);
  });

  test('a save of its own timer that fails is reported and not followed by the after-save call', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const apres = vi.fn();
    const surEchec = vi.fn();
    const s = new Sauvegardes(apres, undefined, undefined, surEchec);
    const fait: string[] = [];
    s.enregistrer('titre', capricieuse(fait, 'V', 1));
    await vi.advanceTimersByTimeAsync(400);
    expect([apres.mock.calls.length, surEchec.mock.calls.length, s.nonStocke('titre')]).toEqual([0, 1, true]);
    await s.vider();
    expect(fait).toEqual(['V']);
  });

  test('newer typing of a failed key replaces the failed text', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const s = new Sauvegardes();
    const fait: string[] = [];
    s.enregistrer('titre', capricieuse(fait, 'ancien', 5));
    await s.vider();
    s.enregistrer('titre', async () => void fait.push('nouveau'));
    await expect(s.vider()).resolves.toBe(true);
    expect(fait).toEqual(['nouveau']);
  });

  test('a key counts as not stored while its save runs', async () => {
    const s = new Sauvegardes();
    const { action } = journal();
    s.enregistrer('carte', action('carte'));
    await vi.advanceTimersByTimeAsync(400);
    expect(s.nonStocke('carte')).toBe(true);
    await vi.advanceTimersByTimeAsync(2);
    expect(s.nonStocke('carte')).toBe(false);
  });
});
