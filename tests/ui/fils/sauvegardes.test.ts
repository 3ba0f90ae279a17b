import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { Sauvegardes } from '../../../ui/src/browser/maquette/fils/sauvegardes';

// The wire list is saved 400 ms after the last change, one save at a time,
// and closing the viewer writes what is pending at once.

let etat = 0;
let journal: string[];
let enCours = 0;
let echecs = 0;
let liberations: (() => void)[];

const enregistrer = () =>
  new Promise<void>((fini, echec) => {
    const vu = etat;
    enCours++;
    journal.push(`début ${vu}${enCours > 1 ? ' (chevauche)' : ''}`);
    liberations.push(() => {
      enCours--;
      journal.push(`fin ${vu}`);
      if (echecs > 0) {
        echecs--;
        echec(new Error('disque plein'));
      } else fini();
    });
  });

const finirTout = async () => {
  for (let i = 0; i < 10; i++) {
    await vi.advanceTimersByTimeAsync(0);
    liberations.splice(0).forEach((l) => l());
  }
};

beforeEach(() => {
  vi.useFakeTimers();
  etat = 0;
  journal = [];
  enCours = 0;
  echecs = 0;
  liberations = [];
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => vi.useRealTimers());

describe('wire saves', () => {
  test('changes close together make one save, 400 ms after the last', async () => {
    const s = new Sauvegardes(enregistrer, 400);
    s.planifier();
    etat = 1;
    await vi.advanceTimersByTimeAsync(300);
    s.planifier();
    etat = 2;
    await vi.advanceTimersByTimeAsync(399);
    expect(journal).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    await finirTout();
    expect(journal).toEqual(['début 2', 'fin 2']);
  });

  test('a save never starts before the one running has ended, and they keep their order', async () => {
    const s = new Sauvegardes(enregistrer, 400);
    s.planifier();
    etat = 1;
    await vi.advanceTimersByTimeAsync(400);
    s.planifier();
    await vi.advanceTimersByTimeAsync(400);
    etat = 2;
    expect(journal).toEqual(['début 1']);
    await finirTout();
    expect(journal).toEqual(['début 1', 'fin 1', 'début 2', 'fin 2']);
  });

  test('closing 100 ms after a change saves it at once and waits for it', async () => {
    const s = new Sauvegardes(enregistrer, 400);
    s.planifier();
    etat = 7;
    await vi.advanceTimersByTimeAsync(100);
    let fini = false;
    const fin = s.terminer().then(() => (fini = true));
    await vi.advanceTimersByTimeAsync(0);
    expect(journal).toEqual(['début 7']);
    expect(fini).toBe(false);
    await finirTout();
    await fin;
    expect(journal).toEqual(['début 7', 'fin 7']);
    await vi.advanceTimersByTimeAsync(1000);
    expect(journal).toHaveLength(2); // the cancelled timer does not save again
  });

  test('a failed save is tried again on closing; nothing pending saves nothing', async () => {
    const s = new Sauvegardes(enregistrer, 400);
    await s.terminer();
    expect(journal).toEqual([]);
    echecs = 1;
    s.planifier();
    etat = 3;
    await vi.advanceTimersByTimeAsync(400);
    await finirTout();
    expect(console.error).toHaveBeenCalledTimes(1);
    const fin = s.terminer();
    await finirTout();
    await fin;
    expect(journal).toEqual(['début 3', 'fin 3', 'début 3', 'fin 3']);
    await s.terminer();
    expect(journal).toHaveLength(4);
  });
});
