import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { creerVisionneuse } from '../../../ui/src/browser/photos/visionneuse';
import { dessinerPhoto } from '../../../ui/src/browser/photos/dessin';
import type { ContexteMedia } from '../../../ui/src/browser/contexte-media';
import { Depot } from '../../../ui/src/common/depot';
import { creerPlateforme } from '../../../ui/src/common/plateforme';
import type { Bloc, Note } from '../../../ui/src/common/types';
import { attendre, fauxHote, type FauxHote } from '../aides/faux-hote';

// The drawing tool is the drawing work's; here only what the viewer does with its answer.
vi.mock('../../../ui/src/browser/photos/dessin', () => ({ dessinerPhoto: vi.fn() }));

// Texts are the keys themselves: i18n is not initialised here.
const photo = (id: string, extra: Partial<Bloc> = {}): Bloc => ({ id, type: 'photo', cle: 'h' + id, texte: '', ...extra });

let hote: FauxHote;
let note: Note;
let ctx: ContexteMedia & { vider: ReturnType<typeof vi.fn>; recharger: ReturnType<typeof vi.fn> };
let visionneuse: ReturnType<typeof creerVisionneuse>;

async function preparer(blocs: Bloc[], titre = 'Visite: 12/05'): Promise<void> {
  note = { id: 'n1', titre, blocs, statut: 'a_traiter', cree_le: '2025-03-01T08:00:00.000Z', modifie_le: '2025-03-01T08:00:00.000Z' };
  hote = fauxHote({
    version: () => '1.7.0 (PC)',
    lire: () => structuredClone(note),
    // Hashes starting with "absent" have not arrived on this device.
    urlFichier: ({ hash }) => (String(hash).startsWith('absent') ? null : `fieldleaf://app/f/${hash}`),
    enregistrerDessin: ({ partId }) => {
      const p = note.blocs.find((b) => b.id === partId)!;
      if (p.origine) p.cle = p.origine;
      delete p.origine;
      delete p.traits;
      return note;
    },
    textePhoto: ({ partId }) => note.blocs.find((b) => b.id === partId)?.ocr ?? null,
    ajouterTexteApres: () => 't-nouveau',
    dialogue_enregistrer: () => '/tmp/choisi.jpg',
    ecrire_fichier: () => null,
  });
  const plateforme = await creerPlateforme(hote.pont);
  ctx = {
    depot: new Depot(hote.pont),
    plateforme,
    noteId: 'n1',
    vider: vi.fn(async () => {}),
    recharger: vi.fn(async () => {}),
  };
  visionneuse = creerVisionneuse(ctx);
}

const boite = () => document.querySelector<HTMLElement>('.lightbox');
const boutons = () => Array.from(document.querySelectorAll<HTMLButtonElement>('.lightbox-bar button'), (b) => b.getAttribute('aria-label'));
const image = () => document.querySelector<HTMLImageElement>('.lightbox-photo')!.getAttribute('src');
const coche = () => document.querySelector<HTMLInputElement>('.lightbox-origine input');
const cliquer = (s: string) => document.querySelector<HTMLElement>(s)!.click();
const operations = () => hote.appels.map((a) => a.operation).filter((o) => !['lire', 'urlFichier', 'version'].includes(o));
const toastTexte = () => document.querySelector('.toast')?.textContent ?? null;

async function ouvrir(partId: string): Promise<boolean> {
  const ouverte = await visionneuse.ouvrirPartie(partId);
  await attendre(5);
  return ouverte;
}

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => {
  document.querySelector<HTMLElement>('.lightbox-btn.fermer')?.click();
  document.body.replaceChildren();
  document.body.style.overflow = '';
});

describe('opening', () => {
  test.each([
    ['a photo never drawn', photo('p'), ['dessin.fermer', 'dessin.partager', 'dessin.dessiner'], null],
    [
      'a drawn photo whose original is here',
      photo('p', { cle: 'dessin', origine: 'prise', traits: [] }),
      ['dessin.fermer', 'dessin.partager', 'dessin.supprimerDessin', 'dessin.dessiner'],
      false,
    ],
    [
      'a drawn photo whose original has not arrived: no toggle, removal still offered',
      photo('p', { cle: 'dessin', origine: 'absent-prise' }),
      ['dessin.fermer', 'dessin.partager', 'dessin.supprimerDessin', 'dessin.dessiner'],
      null,
    ],
    ['a photo with text found on it', photo('p', { ocr: 'TGBT' }), ['dessin.fermer', 'dessin.partager', 'ocr.bouton', 'dessin.dessiner'], null],
  ])('%s', async (_, partie, attendus, coché) => {
    await preparer([partie]);
    expect(await ouvrir('p')).toBe(true);
    expect(boutons()).toEqual(attendus);
    expect(image()).toBe(`fieldleaf://app/f/${partie.cle}`);
    expect(coche()?.checked ?? null).toBe(coché);
    expect(document.querySelector<HTMLImageElement>('.lightbox-photo')!.draggable).toBe(false);
    expect(document.body.style.overflow).toBe('hidden');
    expect(document.documentElement.style.getPropertyValue('scrollbar-gutter')).toBe('auto');
  });

  test.each([
    ['a text card', 't'],
    ['a PDF part of a photo card', 'pdf'],
    ['a photo whose bytes are not here', 'manque'],
    ['an unknown part', 'inconnue'],
  ])('nothing opens on %s', async (_, id) => {
    await preparer([
      { id: 't', type: 'texte', texte: 'x' },
      photo('p', { suite: [{ id: 'pdf', type: 'pdf', cle: 'f' }] }),
      photo('manque', { cle: 'absent-1' }),
    ]);
    expect(await ouvrir(id)).toBe(false);
    expect(boite()).toBeNull();
  });

  test('one viewer at a time, also across controllers; closing lets the page scroll again', async () => {
    await preparer([photo('a'), photo('b')]);
    await ouvrir('a');
    await ouvrir('b');
    const autre = creerVisionneuse(ctx);
    await autre.ouvrirPartie('a');
    expect(document.querySelectorAll('.lightbox')).toHaveLength(1);
    expect(image()).toBe('fieldleaf://app/f/ha');
    cliquer('.lightbox-btn.fermer');
    expect(boite()).toBeNull();
    expect(document.body.style.overflow).toBe('');
    expect(document.documentElement.style.getPropertyValue('scrollbar-gutter')).toBe('');
  });

  test('the viewer goes with its note screen when another screen replaces it', async () => {
    await preparer([photo('p')]);
    const app = document.createElement('div');
    const ecran = Object.assign(document.createElement('div'), { className: 'ecran ecran-note' });
    app.appendChild(ecran);
    document.body.appendChild(app);
    await ouvrir('p');
    // A render of the note inside its screen keeps it.
    ecran.appendChild(document.createElement('div'));
    await attendre(5);
    expect(boite()).not.toBeNull();
    app.replaceChildren(Object.assign(document.createElement('div'), { className: 'ecran liste' }));
    await attendre(5);
    expect(boite()).toBeNull();
    expect(document.body.style.overflow).toBe('');
  });

  test('a click on the bar outside its controls closes; a click on a control does not', async () => {
    await preparer([photo('p', { cle: 'dessin', origine: 'prise' })]);
    await ouvrir('p');
    cliquer('.lightbox-origine span');
    await attendre(5);
    expect(boite()).not.toBeNull();
    cliquer('.lightbox-ligne');
    expect(boite()).toBeNull();
  });
});

describe('original toggle', () => {
  test('ticking shows the original everywhere the rule is used, until cleared or forgotten', async () => {
    const dessinee = photo('p', { cle: 'dessin', origine: 'prise' });
    await preparer([dessinee]);
    expect(visionneuse.cle(dessinee)).toBe('dessin');
    await ouvrir('p');

    coche()!.click();
    await attendre(5);
    expect(visionneuse.cle(dessinee)).toBe('prise');
    expect(ctx.recharger).toHaveBeenCalledTimes(1);
    expect(image()).toBe('fieldleaf://app/f/prise');

    // Opened again, the box is ticked.
    cliquer('.lightbox-btn.fermer');
    await ouvrir('p');
    expect(coche()!.checked).toBe(true);
    expect(image()).toBe('fieldleaf://app/f/prise');

    coche()!.click();
    await attendre(5);
    expect(visionneuse.cle(dessinee)).toBe('dessin');
    expect(image()).toBe('fieldleaf://app/f/dessin');

    coche()!.click();
    await attendre(5);
    visionneuse.oublier(['autre', 'p']);
    expect(visionneuse.cle(dessinee)).toBe('dessin');
  });
});

describe('actions', () => {
  test('🧽 asks first, then removes the drawing, reloads and reopens on the original', async () => {
    await preparer([photo('p', { cle: 'dessin', origine: 'prise', traits: [{ c: '#e5383b', w: 9.6, p: [1, 2] }] })]);
    await ouvrir('p');
    coche()!.click();
    await attendre(5);

    cliquer('.lightbox-btn.supprimer-dessin');
    await attendre(5);
    expect(document.querySelector('.sheet .hint')!.textContent).toBe('dessin.confirmerSuppression');
    cliquer('.sheet .btn.ghost');
    await attendre(5);
    expect(operations()).not.toContain('enregistrerDessin');

    cliquer('.lightbox-btn.supprimer-dessin');
    await attendre(5);
    const danger = document.querySelector<HTMLElement>('.sheet .btn.danger')!;
    expect(danger.textContent).toBe('dessin.supprimerDessin');
    danger.click();
    await attendre(20);
    const appel = hote.appels.find((a) => a.operation === 'enregistrerDessin')!;
    expect(appel.args).toEqual({ noteId: 'n1', partId: 'p', base64: null, traits: [] });
    expect(ctx.vider).toHaveBeenCalled();
    expect(ctx.vider.mock.invocationCallOrder[0]).toBeLessThan(ctx.recharger.mock.invocationCallOrder.at(-1)!);
    expect(document.querySelectorAll('.lightbox')).toHaveLength(1);
    expect(image()).toBe('fieldleaf://app/f/prise');
    expect(coche()).toBeNull();
    expect(boutons()).not.toContain('dessin.supprimerDessin');
  });

  test.each([
    [true, 'reloads and reopens on the drawn picture, the original choice dropped'],
    [false, 'leaves the viewer as it was'],
  ])('✏️ answered %s %s', async (stocke) => {
    await preparer([photo('p', { cle: 'dessin', origine: 'prise' })]);
    await ouvrir('p');
    coche()!.click();
    await attendre(5);
    const rechargementsAvant = ctx.recharger.mock.calls.length;
    const premiere = boite();
    vi.mocked(dessinerPhoto).mockImplementation(async () => {
      if (stocke) note.blocs[0] = photo('p', { cle: 'nouveau', origine: 'prise' });
      return stocke;
    });

    cliquer('.lightbox-btn.dessiner');
    await attendre(20);
    expect(vi.mocked(dessinerPhoto).mock.lastCall![1]).toMatchObject({ id: 'p', origine: 'prise' });
    expect(document.querySelectorAll('.lightbox')).toHaveLength(1);
    if (stocke) {
      expect(ctx.recharger.mock.calls.length).toBe(rechargementsAvant + 1);
      expect(boite()).not.toBe(premiere);
      expect(image()).toBe('fieldleaf://app/f/nouveau');
      expect(coche()!.checked).toBe(false);
    } else {
      expect(ctx.recharger.mock.calls.length).toBe(rechargementsAvant);
      expect(boite()).toBe(premiere);
      expect(image()).toBe('fieldleaf://app/f/prise');
    }
  });

  test('← and → open the nearest photo on this device in screen order, and stop at the ends', async () => {
    await preparer([photo('a'), photo('b', { cle: 'absent-b' }), { id: 't', type: 'texte', texte: '' }, photo('c', { suite: [{ id: 'c2', cle: 'hc2' }] })]);
    await ouvrir('a');
    const touche = async (key: string) => {
      window.dispatchEvent(new KeyboardEvent('keydown', { key }));
      await attendre(20);
    };
    await touche('ArrowRight');
    expect(image()).toBe('fieldleaf://app/f/hc');
    await touche('ArrowRight');
    expect(image()).toBe('fieldleaf://app/f/hc2');
    await touche('ArrowRight');
    expect(image()).toBe('fieldleaf://app/f/hc2');
    await touche('ArrowLeft');
    await touche('ArrowLeft');
    expect(image()).toBe('fieldleaf://app/f/ha');
    expect(document.querySelectorAll('.lightbox')).toHaveLength(1);
    // A sheet above the viewer takes the keys.
    document.body.appendChild(Object.assign(document.createElement('div'), { className: 'sheet-backdrop' }));
    await touche('ArrowRight');
    expect(image()).toBe('fieldleaf://app/f/ha');
  });

  test('the lower bar: the photo\'s place, previous and next dimmed at the ends, the focus kept on the button used', async () => {
    await preparer([photo('a'), photo('b', { cle: 'absent-b' }), photo('c', { suite: [{ id: 'c2', cle: 'hc2' }] })]);
    const pied = () =>
      Array.from(document.querySelectorAll<HTMLElement>('.lightbox-pied button, .lightbox-compte'), (b) =>
        b.matches('button') ? [b.getAttribute('aria-label'), b.getAttribute('aria-disabled')] : [b.textContent, b.getAttribute('aria-label')],
      );
    await ouvrir('a');
    expect(pied()).toEqual([
      ['visionneuse.precedente', 'true'],
      ['1 / 4', 'visionneuse.position'],
      ['visionneuse.suivante', 'false'],
      ['visionneuse.reduire', 'true'],
      ['visionneuse.ajuster', 'true'],
      ['visionneuse.agrandir', 'false'],
    ]);
    // A dimmed button does nothing; next skips the photo that has not arrived.
    cliquer('.lightbox-btn.precedente');
    await attendre(20);
    expect(image()).toBe('fieldleaf://app/f/ha');
    document.querySelector<HTMLElement>('.lightbox-btn.suivante')!.focus();
    cliquer('.lightbox-btn.suivante');
    await attendre(20);
    expect(image()).toBe('fieldleaf://app/f/hc');
    expect(document.querySelector('.lightbox-compte')!.textContent).toBe('3 / 4');
    expect(document.activeElement?.classList.contains('suivante')).toBe(true);
    cliquer('.lightbox-btn.suivante');
    await attendre(20);
    expect(document.querySelector('.lightbox-compte')!.textContent).toBe('4 / 4');
    expect(document.querySelector('.lightbox-btn.suivante')!.getAttribute('aria-disabled')).toBe('true');
    // Still on the dimmed button, so Tab goes on from there.
    expect(document.activeElement?.classList.contains('suivante')).toBe(true);

    // Zoom in and out follow the scale: fit and zoom out come alive once zoomed.
    cliquer('.lightbox-btn.agrandir');
    expect(document.querySelector<HTMLElement>('.lightbox-img')!.dataset.echelle).not.toBe('1');
    expect(document.querySelector('.lightbox-btn.ajuster')!.getAttribute('aria-disabled')).toBe('false');
    cliquer('.lightbox-btn.ajuster');
    expect(document.querySelector<HTMLElement>('.lightbox-img')!.dataset.echelle).toBe('1');
    expect(document.querySelector('.lightbox-btn.reduire')!.getAttribute('aria-disabled')).toBe('true');
  });
});

describe('sharing', () => {
  const reponse = (octets: number[]) => new Response(new Uint8Array(octets));

  test.each([
    ['a PNG, original ticked: the original, named after the title', [0x89, 0x50, 0x4e, 0x47], true, 'Visite_ 12_05.png', 'prise'],
    ['a JPEG, drawn picture shown', [0xff, 0xd8, 0xff, 0xe0], false, 'Visite_ 12_05.jpg', 'dessin'],
  ])('%s', async (_, octets, origine, nom, hash) => {
    await preparer([photo('p', { cle: 'dessin', origine: 'prise' })]);
    const lecture = vi.spyOn(globalThis, 'fetch').mockResolvedValue(reponse(octets));
    await ouvrir('p');
    if (origine) {
      coche()!.click();
      await attendre(5);
    }
    cliquer('.lightbox-btn.partager');
    await attendre(20);
    expect(lecture).toHaveBeenCalledWith(`fieldleaf://app/f/${hash}`);
    expect(hote.appels.find((a) => a.operation === 'dialogue_enregistrer')!.args).toEqual({ nom });
    expect(hote.appels.find((a) => a.operation === 'ecrire_fichier')!.args).toEqual({ chemin: '/tmp/choisi.jpg', hash });
    expect(ctx.vider).toHaveBeenCalled();
  });

  test('a blank title gives "Photo"', async () => {
    await preparer([photo('p')], '  ');
    vi.spyOn(globalThis, 'fetch').mockResolvedValue(reponse([0xff, 0xd8]));
    await ouvrir('p');
    cliquer('.lightbox-btn.partager');
    await attendre(20);
    expect(hote.appels.find((a) => a.operation === 'dialogue_enregistrer')!.args).toEqual({ nom: 'dessin.photo.jpg' });
  });

  test('bytes that cannot be read, or a failing dialog, end silently', async () => {
    await preparer([photo('p')]);
    vi.spyOn(globalThis, 'fetch').mockResolvedValue(new Response(null, { status: 404 }));
    await ouvrir('p');
    cliquer('.lightbox-btn.partager');
    await attendre(20);
    expect(operations()).not.toContain('dialogue_enregistrer');

    vi.spyOn(globalThis, 'fetch').mockResolvedValue(reponse([0xff, 0xd8]));
    hote.gerer('dialogue_enregistrer', () => {
      throw new Error('no dialog');
    });
    cliquer('.lightbox-btn.partager');
    await attendre(20);
    expect(operations()).not.toContain('ecrire_fichier');
    expect(toastTexte()).toBeNull();
    expect(boite()).not.toBeNull();
  });
});

describe('text found on the photo', () => {
  async function ouvrirTexte(ocr: unknown): Promise<void> {
    await preparer([photo('p', { ocr: 'TGBT' })]);
    await ouvrir('p');
    note.blocs[0].ocr = ocr;
    cliquer('.lightbox-btn.texte');
    await attendre(20);
  }

  test.each([
    ['nothing stored', null, 'ocr.impossible'],
    ['empty', '', 'ocr.vide'],
  ])('%s: a message, the viewer closed', async (_, ocr, message) => {
    await ouvrirTexte(ocr);
    expect(boite()).toBeNull();
    expect(document.querySelector('.sheet')).toBeNull();
    expect(toastTexte()).toBe(message);
  });

  test('the sheet shows the text read-only; copy uses the clipboard', async () => {
    await ouvrirTexte('Disjoncteur 32 A\nTGBT');
    expect(boite()).toBeNull();
    const zone = document.querySelector<HTMLTextAreaElement>('.sheet textarea')!;
    expect(zone.value).toBe('Disjoncteur 32 A\nTGBT');
    expect(zone.readOnly).toBe(true);
    expect(zone.getAttribute('rows') ?? String(zone.rows)).toBe('8');
    expect(document.querySelector('.sheet .hint')!.textContent).toBe('ocr.titre');
    const entrees = Array.from(document.querySelectorAll<HTMLButtonElement>('.sheet .btn:not(.ghost)'));
    expect(entrees.map((b) => [b.textContent, b.classList.contains('primary')])).toEqual([
      ['📋 ocr.copier', true],
      ['➕ ocr.ajouter', false],
    ]);
    const ecrire = vi.fn(async () => {});
    Object.defineProperty(navigator, 'clipboard', { value: { writeText: ecrire }, configurable: true });
    entrees[0].click();
    await attendre(5);
    expect(ecrire).toHaveBeenCalledWith('Disjoncteur 32 A\nTGBT');
    expect(toastTexte()).toBe('ocr.copie');
  });

  test('a refused clipboard falls back to the copy command on a hidden field, which is removed', async () => {
    await ouvrirTexte('TGBT');
    Object.defineProperty(navigator, 'clipboard', { value: { writeText: vi.fn(async () => Promise.reject(new Error('refused'))) }, configurable: true });
    let copie: string | undefined;
    const commande = vi.fn((_nom: string) => {
      copie = document.querySelector<HTMLTextAreaElement>('.copie-cachee')?.value;
      return true;
    });
    Object.defineProperty(document, 'execCommand', { value: commande, configurable: true });
    document.querySelector<HTMLButtonElement>('.sheet .btn.primary')!.click();
    await attendre(5);
    expect(commande).toHaveBeenCalledWith('copy');
    expect(copie).toBe('TGBT');
    expect(document.querySelector('.copie-cachee')).toBeNull();
    expect(toastTexte()).toBe('ocr.copie');
  });

  test.each([
    ['adds it after the photo card, flushed first, then reloads', 'Disjoncteur', true],
    ['blank text adds nothing', '  \n ', false],
  ])('add to the note %s', async (_, ocr, ajoute) => {
    await ouvrirTexte(ocr);
    Array.from(document.querySelectorAll<HTMLButtonElement>('.sheet .btn')).find((b) => b.textContent === '➕ ocr.ajouter')!.click();
    await attendre(20);
    const appel = hote.appels.find((a) => a.operation === 'ajouterTexteApres');
    if (!ajoute) {
      expect(appel).toBeUndefined();
      return;
    }
    expect(appel!.args).toEqual({ noteId: 'n1', id: 'p', texte: ocr });
    expect(ctx.vider.mock.invocationCallOrder[0]).toBeLessThan(ctx.recharger.mock.invocationCallOrder[0]);
    expect(ctx.recharger).toHaveBeenCalledTimes(1);
  });
});
