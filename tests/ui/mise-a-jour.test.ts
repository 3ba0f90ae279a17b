import { afterEach, describe, expect, test, vi } from 'vitest';
import { fractionTelechargee, offrirMiseAJour, planifierMiseAJour } from '../../ui/src/browser/shell/mise-a-jour';
import type { MiseAJourDisponible, Plateforme } from '../../ui/src/common/plateforme';
import { attendre } from './aides/faux-hote';

function plateforme(miseAJour: () => Promise<MiseAJourDisponible | null>): Plateforme {
  return { miseAJour } as unknown as Plateforme;
}

function racine(): HTMLElement {
  const el = document.createElement('div');
  el.id = 'app';
  document.body.appendChild(el);
  return el;
}

afterEach(() => {
  document.body.replaceChildren();
  vi.useRealTimers();
});

describe('update offer', () => {
  test.each([
    ['nothing to offer', async () => null],
    ['a failed check', async () => Promise.reject(new Error('réseau'))],
  ])('%s shows no banner', async (_, verifier) => {
    await offrirMiseAJour(racine(), plateforme(verifier as () => Promise<null>));
    expect(document.querySelector('.bandeau-maj')).toBeNull();
  });

  test('one banner just before the root, never a second one', async () => {
    const app = racine();
    const p = plateforme(async () => ({ version: '1.8.0', integree: true, lancer: async () => {} }));
    await offrirMiseAJour(app, p);
    await offrirMiseAJour(app, p);
    const bandeaux = document.querySelectorAll('.bandeau-maj');
    expect(bandeaux.length).toBe(1);
    expect(bandeaux[0].nextElementSibling).toBe(app);
    expect(bandeaux[0].getAttribute('role')).toBe('status');
  });

  test('a failed installation logs, enables the button again with its label and shows a toast', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    let echouer!: (e: Error) => void;
    await offrirMiseAJour(racine(), plateforme(async () => ({ version: '1.8.0', integree: true, lancer: () => new Promise((_, r) => (echouer = r)) })));
    const bouton = document.querySelector<HTMLButtonElement>('.bandeau-maj button')!;
    bouton.click();
    expect(bouton.disabled).toBe(true);
    expect(bouton.textContent).toBe('miseAJour.enCours');
    echouer(new Error('signature'));
    await attendre(1);
    expect(bouton.disabled).toBe(false);
    expect(bouton.textContent).toBe('miseAJour.installer');
    expect(document.querySelector('.toast')?.textContent).toBe('miseAJour.echec');
    expect(console.error).toHaveBeenCalled();
  });

  test('while installing, a progress bar beside the button follows the download, indeterminate until the size is known', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    let annoncer!: (recu: number, total: number) => void;
    let echouer!: (e: Error) => void;
    const lancer = (progression?: (recu: number, total: number) => void) =>
      new Promise<void>((_, r) => {
        annoncer = progression!;
        echouer = r;
      });
    await offrirMiseAJour(racine(), plateforme(async () => ({ version: '1.8.0', integree: true, lancer })));
    const bouton = document.querySelector<HTMLButtonElement>('.bandeau-maj button')!;
    expect(document.querySelector('.bandeau-maj progress')).toBeNull();
    bouton.click();
    const barre = document.querySelector<HTMLProgressElement>('.bandeau-maj progress')!;
    expect(barre.previousElementSibling).toBe(bouton);
    expect(barre.getAttribute('aria-label')).toBe('miseAJour.progression');
    expect(barre.hasAttribute('value')).toBe(false);
    annoncer(1 << 20, -1);
    expect(barre.hasAttribute('value')).toBe(false);
    annoncer(100, 400);
    expect(barre.value).toBeCloseTo(0.25);
    annoncer(400, 400);
    expect(barre.value).toBeCloseTo(1);
    // The button keeps its label and stays disabled throughout.
    expect([bouton.textContent, bouton.disabled]).toEqual(['miseAJour.enCours', true]);
    echouer(new Error('signature'));
    await attendre(1);
    expect(document.querySelector('.bandeau-maj progress')).toBeNull();
  });

  test.each([
    [0, 1000, 0],
    [250, 1000, 0.25],
    [1000, 1000, 1],
    [1500, 1000, 1],
    [10, -1, null],
    [10, 0, null],
    [Number.NaN, 1000, null],
  ])('fraction of %d of %d bytes is %s', (recu, total, attendu) => {
    expect(fractionTelechargee(recu, total)).toBe(attendu);
  });

  test('asks 5 s after start, then every 24 hours', async () => {
    vi.useFakeTimers();
    const verifier = vi.fn(async () => null);
    const arreter = planifierMiseAJour(racine(), plateforme(verifier));
    await vi.advanceTimersByTimeAsync(4999);
    expect(verifier).toHaveBeenCalledTimes(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(verifier).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(86_400_000);
    expect(verifier).toHaveBeenCalledTimes(2);
    arreter();
    await vi.advanceTimersByTimeAsync(86_400_000);
    expect(verifier).toHaveBeenCalledTimes(2);
  });
});
