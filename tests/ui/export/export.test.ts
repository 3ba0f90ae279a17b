// The export actions in the page: their order and labels, the Word and PDF
// exports' dialog and failures, the screen untouched by the PDF export, and
// the paper print putting the page back whatever happens while printing.

import { afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { actionsExport } from '../../../ui/src/browser/export/actions';
import { exporterPdfNote } from '../../../ui/src/browser/export/impression';
import { imagesDecodees, imprimerNote, titreImpression } from '../../../ui/src/browser/export/impression-papier';
import { exporterWordNote } from '../../../ui/src/browser/export/word';
import { CATALOGUES } from '../../../ui/src/common/catalogues';
import { Depot } from '../../../ui/src/common/depot';
import { initialiser } from '../../../ui/src/common/i18n';
import { creerPlateforme, type Plateforme } from '../../../ui/src/common/plateforme';
import { erreurCodee, fauxHote, type FauxHote, type Gestionnaire } from '../aides/faux-hote';
import { francais, t, texteToast } from '../sauvegarde/aides';

const MISE_EN_PAGE = {
  titre: 'Visite',
  html: '<div class="print-sheet"><header class="pr-head"><h1>Visite</h1><p>lundi</p></header><section class="pr-group"><div class="pr-full">un</div></section></div>',
  nom: 'Visite _ lot 2.pdf',
};

let hote: FauxHote;
let depot: Depot;
let plateforme: Plateforme;

async function preparer(gestionnaires: Record<string, Gestionnaire>): Promise<void> {
  hote = fauxHote({
    version: () => '1.7.0 (PC)',
    lire: () => ({ id: 'n1', titre: '  Visite : lot 2  ', blocs: [] }),
    miseEnPageImpression: () => MISE_EN_PAGE,
    nomFichierWord: () => ({ nom: 'Visite _ lot 2.docx' }),
    exporterWord: (a) => ({ chemin: a.chemin }),
    dialogue_enregistrer: () => '/tmp/visite.docx',
    imprimer_pdf: () => null,
    imprimer: () => null,
    ...gestionnaires,
  });
  depot = new Depot(hote.pont);
  plateforme = await creerPlateforme(hote.pont);
}

const appel = (operation: string) => hote.appels.find((a) => a.operation === operation);
const CHOIX = { cartes: ['c2', 'c5'], photos: { p1: 'origine' as const } };

beforeAll(francais);
beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  document.title = 'Fieldleaf';
});
afterEach(() => document.body.replaceChildren());

test('the four actions come in order with their labels and run their own action', () => {
  const faits: string[] = [];
  const actions = actionsExport({ pdf: () => faits.push('f'), imprimer: () => faits.push('p'), word: () => faits.push('w'), envoyer: () => faits.push('e') });
  expect(actions.map((a) => a.texte)).toEqual([
    '📄 ' + t('menuNote.exportPdf'),
    '🖨️ ' + t('menuNote.imprimer'),
    '📝 ' + t('menuNote.exportWord'),
    '📤 ' + t('menuNote.envoyerBrivane'),
  ]);
  for (const a of actions) a.faire();
  expect(faits).toEqual(['f', 'p', 'w', 'e']);
});

describe('Word export', () => {
  test('the dialog proposes the core\'s name and the core writes the chosen path with the choice', async () => {
    await preparer({});
    await exporterWordNote(depot, plateforme, 'n1', CHOIX);
    expect(appel('dialogue_enregistrer')?.args).toEqual({ nom: 'Visite _ lot 2.docx' });
    expect(appel('exporterWord')?.args).toEqual({ noteId: 'n1', chemin: '/tmp/visite.docx', ...CHOIX, langue: 'fr' });
    expect(texteToast()).toBeNull();
  });

  test.each([
    ['fr', 'Note.docx'],
    ['de', 'Notiz.docx'],
    ['es', 'Nota.docx'],
  ])('an untitled note is named in the interface language (%s)', async (code, nom) => {
    // Like the core: the untitled text of the language asked for, French when none is.
    await preparer({
      lire: () => ({ id: 'n1', titre: ' ', blocs: [] }),
      nomFichierWord: (a) => ({ nom: (CATALOGUES as Record<string, any>)[String(a.langue ?? 'fr')].menuNote.nomFichier + '.docx' }),
    });
    await initialiser(code, [], CATALOGUES);
    try {
      await exporterWordNote(depot, plateforme, 'n1', CHOIX);
    } finally {
      await francais();
    }
    expect(appel('dialogue_enregistrer')?.args).toEqual({ nom });
  });

  test.each([
    ['a cancelled dialog writes and shows nothing', { dialogue_enregistrer: () => null }, null, false],
    ['a failing export shows its toast', { exporterWord: () => { throw erreurCodee('fichier'); } }, 'menuNote.wordImpossible', true],
    ['a failing name shows its toast', { nomFichierWord: () => { throw erreurCodee('introuvable'); } }, 'menuNote.wordImpossible', false],
    ['a path no dialog granted says so', { exporterWord: () => { throw erreurCodee('refuse'); } }, 'erreurs.refuse', true],
  ])('%s', async (_, pannes, toast, ecrit) => {
    await preparer(pannes as Record<string, Gestionnaire>);
    await exporterWordNote(depot, plateforme, 'n1', CHOIX);
    expect(texteToast()).toBe(toast ? t(toast) : null);
    expect(appel('exporterWord') !== undefined).toBe(ecrit);
  });
});

describe('PDF export', () => {
  test('the dialog proposes the core\'s name and the host prints the layout to the chosen path, the screen untouched', async () => {
    await preparer({ dialogue_enregistrer: () => '/tmp/visite.pdf' });
    const ecran = document.createElement('main');
    ecran.textContent = 'écran';
    document.body.append(ecran);
    await exporterPdfNote(depot, plateforme, 'n1', CHOIX);
    expect(appel('miseEnPageImpression')?.args).toEqual({ noteId: 'n1', ...CHOIX, langue: 'fr' });
    expect(appel('dialogue_enregistrer')?.args).toEqual({ nom: 'Visite _ lot 2.pdf' });
    expect(appel('imprimer_pdf')?.args).toEqual({ chemin: '/tmp/visite.pdf', html: MISE_EN_PAGE.html, langue: 'fr' });
    expect(appel('imprimer')).toBeUndefined();
    // Printed off-screen: nothing added to the page, no class, same title.
    expect(document.title).toBe('Fieldleaf');
    expect(document.body.classList.contains('printing')).toBe(false);
    expect(document.querySelector('.print-sheet')).toBeNull();
    expect(document.body.querySelector('main')?.textContent).toBe('écran');
    expect(texteToast()).toBeNull();
  });

  test.each([
    ['a cancelled dialog writes and shows nothing', { dialogue_enregistrer: () => null }, null, false],
    ['a failing print shows its toast', { imprimer_pdf: () => { throw erreurCodee('fichier'); } }, 'menuNote.pdfImpossible', true],
    ['a failing layout shows its toast', { miseEnPageImpression: () => { throw erreurCodee('introuvable'); } }, 'menuNote.pdfImpossible', false],
    ['a path no dialog granted says so', { imprimer_pdf: () => { throw erreurCodee('refuse'); } }, 'erreurs.refuse', true],
  ])('%s', async (_, pannes, toast, imprime) => {
    await preparer(pannes as Record<string, Gestionnaire>);
    await exporterPdfNote(depot, plateforme, 'n1', CHOIX);
    expect(texteToast()).toBe(toast ? t(toast) : null);
    expect(appel('imprimer_pdf') !== undefined).toBe(imprime);
    expect(document.querySelector('.print-sheet')).toBeNull();
  });
});

describe('paper print', () => {
  test.each([
    ['printing', {}, null],
    ['a failing print dialog', { imprimer: () => { throw erreurCodee('inconnu'); } }, 'menuNote.impressionImpossible'],
    ['a failing layout', { miseEnPageImpression: () => { throw erreurCodee('introuvable'); } }, 'menuNote.impressionImpossible'],
    ['a layout without its sheet', { miseEnPageImpression: () => ({ titre: '', html: '<p>x</p>' }) }, 'menuNote.impressionImpossible'],
  ])('after %s the page is as before', async (_, pannes, toast) => {
    await preparer(pannes as Record<string, Gestionnaire>);
    const ecran = document.createElement('main');
    ecran.textContent = 'écran';
    document.body.append(ecran);
    const pendant: Array<{ titre: string; printing: boolean; feuille: string | null }> = [];
    hote.gerer('imprimer', () => {
      pendant.push({ titre: document.title, printing: document.body.classList.contains('printing'), feuille: document.querySelector('body > .print-sheet h1')?.textContent ?? null });
      if ('imprimer' in pannes) throw erreurCodee('inconnu');
      return null;
    });
    await imprimerNote(depot, plateforme, 'n1', CHOIX);
    expect(document.title).toBe('Fieldleaf');
    expect(document.body.classList.contains('printing')).toBe(false);
    expect(document.querySelector('.print-sheet')).toBeNull();
    expect(document.body.querySelector('main')?.textContent).toBe('écran');
    expect(texteToast()).toBe(toast ? t(toast) : null);
    if (!('miseEnPageImpression' in pannes)) {
      // While the dialog is open: the layout in the body, the class set, the note's title trimmed.
      expect(pendant).toEqual([{ titre: 'Visite : lot 2', printing: true, feuille: 'Visite' }]);
    }
    const demande = appel('miseEnPageImpression')?.args;
    expect(demande).toEqual({ noteId: 'n1', ...CHOIX, langue: 'fr' });
  });

  test('the wait for pictures ends when each has decoded or failed, and asks each once', async () => {
    const racine = document.createElement('div');
    const appels: string[] = [];
    let finir: () => void = () => {};
    for (const [nom, decode] of [
      ['bonne', () => new Promise<void>((r) => (finir = r))],
      ['cassee', () => Promise.reject(new Error('EncodingError'))],
    ] as const) {
      const img = document.createElement('img');
      img.decode = () => {
        appels.push(nom);
        return decode();
      };
      racine.append(img);
    }
    let fini = false;
    const attente = imagesDecodees(racine).then(() => (fini = true));
    await new Promise((r) => setTimeout(r, 20));
    expect(fini).toBe(false);
    finir();
    await attente;
    expect(appels).toEqual(['bonne', 'cassee']);
  });

  test.each([
    ['  Chantier  ', 'Chantier'],
    ['   ', 'Note'],
    [undefined, 'Note'],
  ])('the page title for the title %j is %j', (titre, attendu) => {
    expect(titreImpression(titre)).toBe(attendu);
  });
});
