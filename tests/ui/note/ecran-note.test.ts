import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { construireNote } from '../../../ui/src/browser/note/ecran-note';
import { retenirFrappe } from '../../../ui/src/browser/frappe-anticipee';
import type { Ecran } from '../../../ui/src/browser/ecran';
import { CATALOGUES } from '../../../ui/src/common/catalogues';
import { Depot } from '../../../ui/src/common/depot';
import { initialiser } from '../../../ui/src/common/i18n';
import { creerPlateforme } from '../../../ui/src/common/plateforme';
import { creerServices } from '../../../ui/src/services';
import type { Bloc } from '../../../ui/src/common/types';
import { attendre } from '../aides/faux-hote';
import { fauxNote, type FauxNoteCoeur } from './faux-note';

// Texts are the keys themselves: i18n is not initialised here.
let coeur: FauxNoteCoeur;
let ecran: Ecran;
let racine: HTMLElement;
let retours = 0;

async function ouvrir(blocs: Bloc[], titre = ''): Promise<void> {
  retours = 0;
  coeur = fauxNote(blocs, titre);
  const depot = new Depot(coeur.pont);
  const plateforme = await creerPlateforme(coeur.pont);
  ecran = await construireNote({ depot, plateforme, id: 'n1', retour: async () => void retours++, services: creerServices(depot, plateforme) });
  racine = document.createElement('div');
  racine.appendChild(ecran.element);
  document.body.appendChild(racine);
  ecran.affiche?.();
}

const $ = <T extends Element = HTMLElement>(s: string) => racine.querySelector<T>(s)!;
const $$ = (s: string) => Array.from(racine.querySelectorAll<HTMLElement>(s));
const operations = () => coeur.appels.map((a) => a.operation).filter((o) => !['vueNote', 'listerFichiers', 'descripteursFichiers', 'urlFichier', 'lire', 'version', 'avisVersions'].includes(o));
const rendus = () => Number($('.blocks').dataset.rendus);
const texte = (id: string, t = ''): Bloc => ({ id, type: 'texte', texte: t });
const photo = (id: string, extra: Partial<Bloc> = {}): Bloc => ({ id, type: 'photo', cle: 'h' + id, texte: '', ...extra });
const ecrire = (ed: HTMLElement, contenu: string) => {
  ed.innerHTML = contenu;
  ed.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText' }));
};
const taper = (champ: HTMLInputElement, valeur: string) => {
  champ.value = valeur;
  champ.dispatchEvent(new Event('input', { bubbles: true }));
};

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  // happy-dom does not decode pictures.
  vi.spyOn(HTMLImageElement.prototype, 'decode').mockResolvedValue(undefined);
});
afterEach(async () => {
  await ecran?.quitter?.();
  document.body.replaceChildren();
});

describe('layout', () => {
  test('free cards and groups in note order; a folded group builds no member', async () => {
    await ouvrir([
      texte('a', 'premier'),
      { id: 'g', type: 'groupe', texte: 'Salon' },
      { ...photo('p1'), groupe: 'g' },
      { ...photo('p2', { suite: [{ id: 's', cle: 'absent' }] }), groupe: 'g' },
      { id: 'v', type: 'groupe', texte: '' },
    ]);
    expect($$('.blocks > *').map((e) => e.dataset.id ?? e.dataset.group)).toEqual(['a', 'g', 'v']);
    expect($('[data-group="g"] .group-count').textContent).toBe('note.nbPhotos');
    expect($$('[data-group="g"] .group-items > .block').map((e) => e.dataset.id)).toEqual(['p1', 'p2']);
    expect($$('[data-id="p2"] [data-move]').map((e) => e.dataset.move)).toEqual(['0', '1']);
    expect($('[data-id="p2"] .photo-absente').textContent).toBe('note.photoAbsente');
    expect($('[data-group="v"] .group-vide')).not.toBeNull();

    $('[data-group="g"] .fold').click();
    await attendre(20);
    expect($('[data-group="g"]').classList.contains('folded')).toBe(true);
    expect($('[data-group="g"] .group-items')).toBeNull();
    expect(coeur.plis).toEqual(['g']);
  });

  test('an empty note shows the hint and focuses the title; leaving it asks the core to discard it', async () => {
    await ouvrir([]);
    expect($('.blocks .page-vide').textContent).toBe('note.pageVide');
    await attendre(30);
    expect(document.activeElement).toBe($('.page-title'));
    await ecran.quitter!();
    expect(operations()).toContain('jeterSiVide');
  });

  test('keys typed after "+" and before the screen shows go to the title and are saved like typing', async () => {
    retenirFrappe();
    const touche = (key: string): boolean =>
      document.body.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
    for (const k of ['R', 'x', 'Backspace', 'é', 'u', 'n', 'i', 'o', 'n']) expect(touche(k)).toBe(false);
    await ouvrir([]);
    expect($<HTMLInputElement>('.page-title').value).toBe('Réunion');
    expect(document.activeElement).toBe($('.page-title'));
    expect(touche('z')).toBe(true);
    await ecran.quitter!();
    expect(operations()).toEqual(['titre', 'jeterSiVide']);
  });
});

describe('saving typed text', () => {
  test('the title typed just before a move is saved first, and the page keeps it', async () => {
    await ouvrir([texte('a'), texte('b')]);
    taper($<HTMLInputElement>('.page-title'), 'Visite');
    const poignee = $('[data-id="a"] .handle');
    poignee.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true }));
    await attendre(30);
    expect(operations()).toEqual(['titre', 'placer']);
    expect(coeur.note.titre).toBe('Visite');
    expect($<HTMLInputElement>('.page-title').value).toBe('Visite');
    expect($$('.blocks > .block').map((e) => e.dataset.id)).toEqual(['b', 'a']);
  });

  test('leaving flushes pending text before discarding an empty note', async () => {
    await ouvrir([texte('a')]);
    taper($<HTMLInputElement>('.page-title'), 'Relevé');
    await ecran.quitter!();
    expect(operations()).toEqual(['titre', 'jeterSiVide']);
  });

  test('a save of its own timer refreshes the date line from the stored note', async () => {
    await ouvrir([{ id: 'g', type: 'groupe', texte: '' }]);
    const avant = $('.date-ligne').textContent;
    taper($<HTMLInputElement>('.group-title'), 'Cuisine');
    await attendre(460);
    expect(coeur.note.blocs[0].texte).toBe('Cuisine');
    expect($('.date-ligne').textContent).not.toBe(avant);
  });
});

describe('text not stored yet', () => {
  // The editor's save fails `fois` times, then stores as the stand-in core does.
  const echouer = (fois: number) => {
    coeur.gerer('texteEditeur', ({ carteId, balisage }) => {
      if (fois-- > 0) throw new Error('stockage plein');
      coeur.note.blocs.find((b) => b.id === carteId)!.texte = balisage;
      return { texte: balisage, html: null };
    });
  };

  test('a failed save shows a toast; the text stays through a render; Retry stores it', async () => {
    await ouvrir([texte('a', 'avant'), texte('b')]);
    // The move's flush and the render's flush after it.
    echouer(2);
    ecrire($('.rich[data-t="a"]'), 'relevé du compteur');
    // A move flushes (the save fails) and renders from the stored note.
    $('[data-id="b"] .handle').dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowUp', bubbles: true }));
    await attendre(30);
    const toast = document.querySelector<HTMLElement>('.toast')!;
    expect(toast.textContent).toContain('note.sauvegardeEchouee');
    expect(coeur.note.blocs.find((b) => b.id === 'a')!.texte).toBe('avant');
    expect($$('.blocks > .block').map((e) => e.dataset.id)).toEqual(['b', 'a']);
    expect($('.rich[data-t="a"]').textContent).toBe('relevé du compteur');

    toast.querySelector('button')!.click();
    await attendre(30);
    expect(coeur.note.blocs.find((b) => b.id === 'a')!.texte).toContain('relevé du compteur');
    expect(document.querySelector('.toast')).toBeNull();
  });

  test('leaving with text that could not be stored keeps the note', async () => {
    await ouvrir([]);
    coeur.gerer('titre', () => {
      throw new Error('stockage plein');
    });
    taper($<HTMLInputElement>('.page-title'), 'Visite');
    await ecran.quitter!();
    expect(operations()).toEqual(['titre']);
    expect(document.querySelector('.toast')).not.toBeNull();
  });

  test('a render keeps the field being typed in, with its text and caret', async () => {
    await ouvrir([texte('a', 'un'), { id: 'g', type: 'groupe', texte: 'Salon' }]);
    const ed = $('.rich[data-t="a"]');
    // The fold's render reads the note, then the user clicks back into the card and types.
    $('[data-group="g"] .fold').click();
    ed.focus();
    ecrire(ed, 'un deux');
    const mot = document.createTreeWalker(ed, NodeFilter.SHOW_TEXT).nextNode()!;
    const sel = document.getSelection()!;
    sel.collapse(mot, 3);
    await attendre(30);
    expect($('[data-group="g"]').classList.contains('folded')).toBe(true);
    expect($('.rich[data-t="a"]')).toBe(ed);
    expect(ed.textContent).toBe('un deux');
    expect(document.activeElement).toBe(ed);
    expect(sel.anchorNode).toBe(mot);
    expect(sel.anchorOffset).toBe(3);
    await attendre(460);
    expect(coeur.note.blocs[0].texte).toContain('un deux');
  });

  test('a group title typed into keeps its text and caret through a render', async () => {
    await ouvrir([{ id: 'g', type: 'groupe', texte: '' }, { id: 'h', type: 'groupe', texte: 'Salon' }, { ...texte('a'), groupe: 'h' }]);
    const titre = $<HTMLInputElement>('[data-group="g"] .group-title');
    titre.focus();
    taper(titre, 'Cuisine');
    titre.setSelectionRange(2, 4);
    $('[data-group="h"] .fold').click();
    await attendre(30);
    expect($('[data-group="h"]').classList.contains('folded')).toBe(true);
    expect($<HTMLInputElement>('[data-group="g"] .group-title')).toBe(titre);
    expect([titre.value, titre.selectionStart, titre.selectionEnd]).toEqual(['Cuisine', 2, 4]);
    expect(document.activeElement).toBe(titre);
  });

  test('keys typed once Back was pressed, before the next screen shows, are stored', async () => {
    await ouvrir([texte('a')]);
    const ed = $('.rich[data-t="a"]');
    ed.focus();
    await ecran.quitter!();
    ecrire(ed, 'dernier mot');
    await attendre(20);
    expect(coeur.note.blocs[0].texte).toContain('dernier mot');
  });
});

describe('renders', () => {
  test('two quick folds: only the last render reaches the page', async () => {
    await ouvrir([{ id: 'g', type: 'groupe', texte: 'Salon' }, { ...photo('p1'), groupe: 'g' }]);
    const avant = rendus();
    $('[data-group="g"] .fold').click();
    $('[data-group="g"] .fold').click();
    await attendre(30);
    expect(rendus()).toBe(avant + 1);
    expect($('[data-group="g"]').classList.contains('folded')).toBe(false);
    expect(coeur.plis).toEqual([]);
  });
});

describe('moves by keyboard', () => {
  test('Arrow Up on the first card does nothing; Arrow Down asks for the next index and keeps the focus on the handle', async () => {
    await ouvrir([texte('a'), texte('b'), texte('c')]);
    $('[data-id="a"] .handle').dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowUp', bubbles: true }));
    await attendre(20);
    expect(operations()).toEqual([]);
    $('[data-id="b"] .handle').dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true }));
    await attendre(30);
    expect(coeur.appels.find((a) => a.operation === 'placer')?.args).toEqual({ noteId: 'n1', carteId: 'b', index: 2 });
    expect(document.activeElement).toBe($('[data-id="b"] .handle'));
  });
});

describe('selection', () => {
  const cocher = (id: string) => {
    const c = $<HTMLInputElement>(`[data-id="${id}"] .select-dot`);
    c.checked = !c.checked;
    c.dispatchEvent(new Event('change'));
  };
  const boutons = () => $$('.select-bar button').map((b) => Array.from(b.classList).find((c) => c.startsWith('sel-')));

  test('the bars swap at once and offer what the selection allows', async () => {
    await ouvrir([texte('a'), { id: 'g', type: 'groupe', texte: 'Salon' }, { ...photo('p1'), groupe: 'g' }]);
    expect($('.select-bar').hidden).toBe(true);
    cocher('a');
    expect($('.add-bar:not(.select-bar)').hidden).toBe(true);
    expect($('[data-id="a"]').classList.contains('selected')).toBe(true);
    expect(boutons()).toEqual(['sel-grouper', 'sel-aucun']);
    cocher('p1');
    expect(boutons()).toEqual(['sel-grouper', 'sel-fusionner', 'sel-sortir', 'sel-aucun']);
    $('.sel-aucun').click();
    await attendre(20);
    expect($('.select-bar').hidden).toBe(true);
    expect($$('.selected')).toEqual([]);
  });

  test('a chip made unique against the groups the note has: Salon → Salon 3', async () => {
    await ouvrir([
      texte('a'),
      { id: 'g1', type: 'groupe', texte: 'salon' },
      { id: 'g2', type: 'groupe', texte: 'Salon 2' },
    ]);
    coeur.gerer('nomsGroupes', () => ['Salon', 'Cuisine']);
    cocher('a');
    $('.sel-grouper').click();
    await attendre(20);
    expect(Array.from(document.querySelectorAll('.sheet .groupe-existant'), (b) => b.textContent)).toEqual(['📁 salon', '📁 Salon 2']);
    const puce = Array.from(document.querySelectorAll<HTMLElement>('.sheet .chip')).find((c) => c.textContent === 'Salon')!;
    puce.click();
    const champ = document.querySelector<HTMLInputElement>('.sheet .group-input')!;
    expect(champ.value).toBe('Salon 3');
    expect(document.activeElement).toBe(champ);
    document.querySelector<HTMLElement>('.sheet .creer-groupe')!.click();
    await attendre(30);
    expect(coeur.appels.find((x) => x.operation === 'grouper')?.args).toEqual({ noteId: 'n1', ids: ['a'], options: { titre: 'Salon 3' } });
    expect(document.querySelector('.sheet')).toBeNull();
    expect($('.select-bar').hidden).toBe(true);
    expect($$('.group-title').map((i) => (i as HTMLInputElement).value)).toEqual(['salon', 'Salon 2', 'Salon 3']);
  });
});

describe('structural actions', () => {
  const confirmerFeuille = async (): Promise<string> => {
    await attendre(10);
    const message = document.querySelector('.sheet .hint')!.textContent!;
    document.querySelector<HTMLElement>('.sheet .btn.danger')!.click();
    await attendre(30);
    return message;
  };

  test('deleting asks by part count; the last card gone shows the empty-note hint', async () => {
    await ouvrir([photo('m', { suite: [{ id: 's', cle: 'x' }, { id: 'u', cle: 'y' }] }), texte('t')]);
    $('[data-id="m"] .trash').click();
    expect(await confirmerFeuille()).toBe('note.supprimerCarte');
    $('[data-id="t"] .trash').click();
    expect(await confirmerFeuille()).toBe('note.supprimerBloc');
    expect(operations()).toEqual(['supprimerBloc', 'supprimerBloc']);
    expect($('.page-vide')).not.toBeNull();
  });

  test('adding text into a folded group unfolds it first and focuses the new card', async () => {
    await ouvrir([{ id: 'g', type: 'groupe', texte: '' }, { ...texte('a'), groupe: 'g' }]);
    $('[data-group="g"] .fold').click();
    await attendre(20);
    $('[data-group="g"] .group-add').click();
    const entrees = Array.from(document.querySelectorAll<HTMLElement>('.sheet .btn'));
    expect(document.querySelector('.sheet .hint')!.textContent).toBe('note.ajouterDans');
    entrees.find((b) => b.textContent === '✍️ note.ajouterTexte')!.click();
    await attendre(40);
    expect(coeur.plis).toEqual([]);
    const nouvelle = coeur.note.blocs[coeur.note.blocs.length - 1];
    expect(nouvelle.groupe).toBe('g');
    expect(document.activeElement).toBe($(`.rich[data-t="${nouvelle.id}"]`));
  });

  test('ungrouping frees the members and forgets the fold', async () => {
    await ouvrir([{ id: 'g', type: 'groupe', texte: 'Salon' }, { ...texte('a'), groupe: 'g' }]);
    $('[data-group="g"] .fold').click();
    await attendre(20);
    $('[data-group="g"] .group-ungroup').click();
    await attendre(30);
    expect(coeur.plis).toEqual([]);
    expect($$('.blocks > *').map((e) => e.dataset.id ?? e.dataset.group)).toEqual(['a']);
  });
});

describe('changes stored elsewhere while the note is open', () => {
  // A phone's record lands in the store, then the core says so.
  const venuDAilleurs = (f: (blocs: Bloc[]) => void, titre?: string) => {
    f(coeur.note.blocs);
    if (titre !== undefined) coeur.note.titre = titre;
    coeur.note.modifie_le = '2025-03-04T10:00:00.000Z';
    coeur.emettre('changement');
  };
  const ordre = () => $$('.blocks > *').map((e) => e.dataset.id ?? e.dataset.group);
  const contenu = (id: string) => $(`.rich[data-t="${id}"]`).textContent;

  test.each([
    ['a card\'s text', (b: Bloc[]) => void (b[1].texte = 'deux du téléphone'), () => expect(contenu('b')).toBe('deux du téléphone')],
    ['a new card', (b: Bloc[]) => void b.push(texte('c', 'nouvelle')), () => expect(ordre()).toEqual(['a', 'b', 'c'])],
    ['a removed card', (b: Bloc[]) => void b.splice(1, 1), () => expect(ordre()).toEqual(['a'])],
    ['a new order', (b: Bloc[]) => void b.reverse(), () => expect(ordre()).toEqual(['b', 'a'])],
    ['a checklist ticked', (b: Bloc[]) => void (b[1].texte = '<ul data-type="taskList"><li data-checked="true">pain</li></ul>'), () => expect(contenu('b')).toBe('pain')],
  ])('%s shows at once; the card being typed in keeps its text and caret', async (_cas, changer, verifier) => {
    await ouvrir([texte('a', 'un'), texte('b', 'deux')]);
    const ed = $('.rich[data-t="a"]');
    ed.focus();
    ecrire(ed, 'un et demi');
    const mot = document.createTreeWalker(ed, NodeFilter.SHOW_TEXT).nextNode()!;
    document.getSelection()!.collapse(mot, 4);
    const avant = rendus();
    venuDAilleurs(changer);
    await attendre(150);
    verifier();
    expect(rendus()).toBe(avant + 1);
    expect($('.rich[data-t="a"]')).toBe(ed);
    expect([ed.textContent, document.activeElement, document.getSelection()!.anchorNode, document.getSelection()!.anchorOffset]).toEqual(['un et demi', ed, mot, 4]);
    // The user's save still goes out after the phone's change.
    await attendre(460);
    expect(coeur.note.blocs.find((b) => b.id === 'a')!.texte).toContain('un et demi');
  });

  test('the title follows unless it is being typed in; the date line moves', async () => {
    await ouvrir([texte('a')], 'Visite');
    const titre = $<HTMLInputElement>('.page-title');
    const date = $('.date-ligne').textContent;
    venuDAilleurs(() => {}, 'Visite du chantier');
    await attendre(150);
    expect(titre.value).toBe('Visite du chantier');
    expect($('.date-ligne').textContent).not.toBe(date);

    titre.focus();
    taper(titre, 'Ma visite');
    titre.setSelectionRange(1, 1);
    venuDAilleurs((b) => void (b[0].texte = 'autre'), 'Titre du téléphone');
    await attendre(150);
    expect(contenu('a')).toBe('autre');
    expect([titre.value, titre.selectionStart, document.activeElement]).toEqual(['Ma visite', 1, titre]);
  });

  test('a burst of changes is read and rendered once or twice, not once per change', async () => {
    await ouvrir([texte('a', '0')]);
    const avant = rendus();
    const lectures = () => coeur.appels.filter((x) => x.operation === 'vueNote').length;
    const lu = lectures();
    // One burst, as a phone's records land in one pass; spacing them with
    // timers made the count depend on the machine's load.
    for (let i = 1; i <= 12; i++) venuDAilleurs((b) => void (b[0].texte = String(i)));
    await attendre(200);
    expect(contenu('a')).toBe('12');
    expect(rendus() - avant).toBeGreaterThanOrEqual(1);
    expect(rendus() - avant).toBeLessThanOrEqual(2);
    expect(lectures() - lu).toBeLessThanOrEqual(3);
  });

  test('our own save, told back as a change, renders nothing; a change elsewhere still does', async () => {
    await ouvrir([texte('a', 'un'), texte('b', 'deux')]);
    const ed = $('.rich[data-t="a"]');
    ed.focus();
    ecrire(ed, 'un deux trois');
    await attendre(460);
    coeur.emettre('changement');
    await attendre(150);
    const avant = rendus();
    coeur.emettre('changement');
    await attendre(150);
    expect(rendus()).toBe(avant);
    expect(document.activeElement).toBe(ed);

    venuDAilleurs((b) => void (b[1].texte = 'quatre'));
    await attendre(150);
    expect(rendus()).toBe(avant + 1);
    expect(contenu('b')).toBe('quatre');
  });

  test('the note deleted elsewhere: back to the list with a toast', async () => {
    await ouvrir([texte('a', 'un')]);
    coeur.gerer('vueNote', () => null);
    coeur.emettre('changement');
    await attendre(150);
    expect(retours).toBe(1);
    expect(document.querySelector('.toast')?.textContent).toContain('note.supprimeeAilleurs');
  });

  test('once the screen is left and freed, changes are not read', async () => {
    await ouvrir([texte('a', 'un')]);
    await ecran.quitter!();
    ecran.liberer!();
    const n = coeur.appels.length;
    venuDAilleurs((b) => void (b[0].texte = 'plus tard'));
    await attendre(150);
    expect(coeur.appels.length).toBe(n);
  });
});

describe('what a render asks the core', () => {
  test("a PDF's size comes from its own descriptor, never from the whole store's file list", async () => {
    // Only the size texts: every other text still shows its key.
    await initialiser('fr', [], { fr: { taille: (CATALOGUES.fr as { taille: object }).taille } });
    await ouvrir([texte('a', 'un'), { id: 'p', type: 'pdf', cle: 'pdf-plan', nom: 'plan.pdf', texte: '' }]);
    expect($('.pdf-file .fichier-ligne').textContent).toContain('2 ko');
    const appels = coeur.appels.map((x) => x.operation);
    expect(appels).not.toContain('listerFichiers');
    expect(coeur.appels.find((x) => x.operation === 'descripteursFichiers')?.args).toEqual({ hashes: ['pdf-plan'] });
  });
});

describe('a note of many photos', () => {
  test('opens once the first cards are decoded; the others load near the screen; later renders wait for all', async () => {
    const decode = vi.mocked(HTMLImageElement.prototype.decode);
    decode.mockClear();
    await ouvrir(Array.from({ length: 12 }, (_, i) => photo(`p${i}`)));
    const vignettes = $$('img.vignette');
    expect(vignettes).toHaveLength(12);
    expect(decode).toHaveBeenCalledTimes(8);
    expect(vignettes.map((img) => (img as HTMLImageElement).loading === 'lazy')).toEqual([...Array(8).fill(false), ...Array(4).fill(true)]);

    // A change from elsewhere renders again: every picture is decoded first, so nothing jumps.
    decode.mockClear();
    coeur.note.blocs[0].texte = 'vue nord';
    coeur.note.modifie_le = '2025-03-04T10:00:00.000Z';
    coeur.emettre('changement');
    await attendre(200);
    expect(decode).toHaveBeenCalledTimes(12);
  });
});
