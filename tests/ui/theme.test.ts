import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { Depot } from '../../ui/src/common/depot';
import { CATALOGUES } from '../../ui/src/common/catalogues';
import type { Plateforme } from '../../ui/src/common/plateforme';
import { fauxHote, attendre } from './aides/faux-hote';

type Module = typeof import('../../ui/src/browser/theme');

/** The system's preference, switchable, as matchMedia reports it. */
function systeme(sombre: boolean) {
  const ecoutes = new Set<() => void>();
  const liste = {
    get matches() {
      return sombre;
    },
    addEventListener: (_: string, f: () => void) => ecoutes.add(f),
  };
  vi.stubGlobal('matchMedia', vi.fn(() => liste));
  return {
    basculer(valeur: boolean) {
      sombre = valeur;
      for (const f of ecoutes) f();
    },
  };
}

// The module keeps the system's media list: a fresh copy for each test.
async function charger(): Promise<Module> {
  vi.resetModules();
  return import('../../ui/src/browser/theme');
}

const marque = () => document.documentElement.dataset.theme;

afterEach(() => {
  vi.unstubAllGlobals();
  delete document.documentElement.dataset.theme;
  document.body.replaceChildren();
});

describe('theme choice', () => {
  test.each([
    ['auto', false, 'clair'],
    ['auto', true, 'sombre'],
    ['clair', true, 'clair'],
    ['sombre', false, 'sombre'],
  ] as const)('%s with a dark system %s gives %s', async (choix, sombre, attendu) => {
    const { themeEffectif } = await charger();
    expect(themeEffectif(choix, sombre)).toBe(attendu);
  });

  test.each([
    ['sombre', 'sombre'],
    ['clair', 'clair'],
    ['auto', 'auto'],
    ['dark', 'auto'],
    [null, 'auto'],
    [1, 'auto'],
  ])('a stored %j reads as %s', async (valeur, attendu) => {
    const { choixValide } = await charger();
    expect(choixValide(valeur)).toBe(attendu);
  });

  test('"auto" follows the system as it changes; a fixed choice does not', async () => {
    const s = systeme(false);
    const { appliquerTheme } = await charger();
    appliquerTheme('auto');
    expect(marque()).toBe('clair');
    s.basculer(true);
    expect(marque()).toBe('sombre');

    appliquerTheme('clair');
    s.basculer(false);
    s.basculer(true);
    expect(marque()).toBe('clair');

    appliquerTheme('auto');
    expect(marque()).toBe('sombre');
  });
});

describe('stored setting', () => {
  let meta: Record<string, unknown>;
  let hote: ReturnType<typeof fauxHote>;

  beforeEach(() => {
    systeme(true);
    meta = {};
    hote = fauxHote({
      lireMeta: ({ cle, defaut }) => (cle in meta ? meta[cle] : defaut),
      ecrireMeta: ({ cle, valeur }) => void (meta[cle] = valeur),
    });
  });

  test.each([
    [undefined, 'sombre'],
    ['clair', 'clair'],
    ['n’importe quoi', 'sombre'],
  ])('start-up with setting theme %j marks the page %s', async (stocke, attendu) => {
    if (stocke !== undefined) meta.theme = stocke;
    const { chargerTheme } = await charger();
    await chargerTheme(new Depot(hote.pont));
    expect(marque()).toBe(attendu);
  });

  test('the settings screen shows the current choice and stores a new one', async () => {
    meta.theme = 'clair';
    const theme = await charger();
    // After the reset, so that the screen reads the same catalogues.
    const { initialiser } = await import('../../ui/src/common/i18n');
    await initialiser('en', [], CATALOGUES);
    const depot = new Depot(hote.pont);
    await theme.chargerTheme(depot);
    const { construireReglages } = await import('../../ui/src/browser/reglages/ecran-reglages');
    const rien = async () => undefined;
    const { element } = construireReglages({
      depot,
      plateforme: { version: '1.7.0 (PC)' } as Plateforme,
      choixLangue: 'auto',
      appairage: { cote: 'pc', adresses: [], code: '123456' },
      retour: rien,
      note: rien,
      langue: rien,
      importer: rien,
      carteSauvegarde: () => document.createElement('section'),
    });
    document.body.append(element);

    const liste = element.querySelector<HTMLSelectElement>('select.theme')!;
    expect(liste.getAttribute('aria-label')).toBe('Theme');
    expect([...liste.options].map((o) => [o.value, o.textContent])).toEqual([
      ['auto', 'Device theme'],
      ['clair', 'Light'],
      ['sombre', 'Dark'],
    ]);
    expect(liste.value).toBe('clair');

    liste.value = 'sombre';
    liste.dispatchEvent(new Event('change'));
    await attendre(10);
    expect(meta.theme).toBe('sombre');
    expect(marque()).toBe('sombre');
    expect(theme.choixTheme()).toBe('sombre');
  });
});
