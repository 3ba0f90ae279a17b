import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { h } from '../../ui/src/browser/dom';
import { appelerRetour, enregistrerRetour } from '../../ui/src/browser/retour';
import { toast } from '../../ui/src/browser/toast';
import { confirmer, feuilleActions, feuilleLibre, questionTexte } from '../../ui/src/browser/feuilles';
import { attendre } from './aides/faux-hote';

afterEach(() => {
  document.body.replaceChildren();
});

describe('element builder', () => {
  test('applies listeners, class, properties and attributes, skipping null, absent and false', () => {
    const clic = vi.fn();
    const el = h('input', { class: 'a b', value: 'x', disabled: true, hidden: false, 'aria-label': 'Nom', 'data-vide': true, title: null });
    h('button', { onclick: clic }).click();
    expect(el.className).toBe('a b');
    expect(el.value).toBe('x');
    expect(el.disabled).toBe(true);
    expect(el.hidden).toBe(false);
    expect(el.getAttribute('aria-label')).toBe('Nom');
    expect(el.getAttribute('data-vide')).toBe('');
    expect(el.hasAttribute('title')).toBe(false);
    expect(clic).toHaveBeenCalledTimes(1);
  });

  test('flattens children, skips empty ones and inserts user text as text, never as markup', () => {
    const el = h('div', null, 'a', ['b', null, [false, h('i', null, 'c')]], '', 0, '<img src=x onerror=alert(1)>');
    expect(el.childNodes.length).toBe(5);
    expect(el.querySelector('img')).toBeNull();
    expect(el.textContent).toBe('abc0<img src=x onerror=alert(1)>');
  });

  test('"list" is set as an attribute even though inputs have a list property', () => {
    expect(h('input', { list: 'choix' }).getAttribute('list')).toBe('choix');
  });
});

describe('back-handler stack', () => {
  test('calls only the last handler, without removing it; unregister removes the last occurrence', () => {
    const a = vi.fn();
    const b = vi.fn();
    const retirerA = enregistrerRetour(a);
    const retirerB = enregistrerRetour(b);
    expect(appelerRetour()).toBe(true);
    expect(appelerRetour()).toBe(true);
    expect(b).toHaveBeenCalledTimes(2);
    retirerA(); // from under b
    expect(appelerRetour()).toBe(true);
    expect(b).toHaveBeenCalledTimes(3);
    retirerB();
    expect(appelerRetour()).toBe(false);
    expect(a).not.toHaveBeenCalled();
  });
});

describe('toast', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  test('a second toast replaces the first, whose timer leaves the second alone', () => {
    toast('un', null, 1000);
    vi.advanceTimersByTime(500);
    toast('deux', null, 5000);
    expect(document.querySelectorAll('.toast').length).toBe(1);
    vi.advanceTimersByTime(600);
    expect(document.querySelector('.toast')?.textContent).toBe('deux');
    vi.advanceTimersByTime(4400);
    expect(document.querySelector('.toast')).toBeNull();
  });

  test('the action removes the toast before it runs', () => {
    let presentPendantAction = true;
    toast('Note traitée', { texte: 'Annuler', faire: () => (presentPendantAction = !!document.querySelector('.toast')) }, 6000);
    const el = document.querySelector('.toast')!;
    expect(el.getAttribute('role')).toBe('status');
    el.querySelector<HTMLButtonElement>('button.link')!.click();
    expect(presentPendantAction).toBe(false);
  });
});

describe('sheets', () => {
  test('an action sheet closes before running the action; the backdrop closes, the panel does not', () => {
    let ouvertePendant = true;
    feuilleActions('Message', [{ texte: 'Go', principal: true, faire: () => (ouvertePendant = !!document.querySelector('.sheet-backdrop')) }]);
    const fond = document.querySelector<HTMLElement>('.sheet-backdrop')!;
    expect(fond.getAttribute('role')).toBe('dialog');
    expect(fond.getAttribute('aria-label')).toBe('Message');
    const [go, annuler] = fond.querySelectorAll<HTMLButtonElement>('button');
    expect(go.className).toBe('btn wide primary');
    expect(annuler.className).toBe('btn wide ghost');
    fond.querySelector<HTMLElement>('.sheet')!.click();
    expect(document.querySelector('.sheet-backdrop')).not.toBeNull();
    go.click();
    expect(ouvertePendant).toBe(false);

    feuilleActions(null, []);
    const fond2 = document.querySelector<HTMLElement>('.sheet-backdrop')!;
    expect(fond2.querySelector('.hint')).toBeNull();
    fond2.click();
    expect(document.querySelector('.sheet-backdrop')).toBeNull();
  });

  test('confirmation: the button answers true exactly once', async () => {
    const reponse = confirmer('Supprimer ?', 'Supprimer');
    const bouton = document.querySelector<HTMLButtonElement>('.sheet .btn.danger')!;
    bouton.click();
    bouton.click();
    await expect(reponse).resolves.toBe(true);
  });

  test('confirmation: clicking outside answers false; with another sheet open it waits for both', async () => {
    const autre = feuilleLibre('Autre');
    const reponse = confirmer('Sûr ?', 'Oui', false);
    expect(document.querySelector('.sheet .btn.primary')?.textContent).toBe('Oui');
    const fonds = document.querySelectorAll<HTMLElement>('.sheet-backdrop');
    fonds[1].click();
    let fini = false;
    void reponse.then(() => (fini = true));
    await attendre(5);
    expect(fini).toBe(false);
    autre.fermer();
    await expect(reponse).resolves.toBe(false);
  });

  test('free sheet: an empty container of the given class inside a backdrop', () => {
    const { sheet, fermer } = feuilleLibre('Menu', 'sheet noms-sheet');
    expect(sheet.className).toBe('sheet noms-sheet');
    expect(sheet.childNodes.length).toBe(0);
    fermer();
    expect(document.querySelector('.sheet-backdrop')).toBeNull();
  });

  test.each([
    ['  Chantier nord  ', 'Chantier nord'],
    ['   ', null],
  ])('text question with %j answers %j', async (saisie, attendu) => {
    const reponse = questionTexte('Nom du nouveau dossier :', 'initial');
    const champ = document.querySelector<HTMLInputElement>('input.dossier-input')!;
    expect(champ.value).toBe('initial');
    expect(champ.getAttribute('aria-label')).toBe('Nom du nouveau dossier :');
    champ.value = saisie;
    document.querySelector<HTMLButtonElement>('.sheet .btn.primary')!.click();
    await expect(reponse).resolves.toBe(attendu);
  });

  test('text question: Enter answers and closes; closing otherwise answers null', async () => {
    const r1 = questionTexte('Q');
    const champ = document.querySelector<HTMLInputElement>('input.dossier-input')!;
    champ.value = 'Bureau';
    champ.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' }));
    await expect(r1).resolves.toBe('Bureau');
    expect(document.querySelector('.sheet-backdrop')).toBeNull();

    const r2 = questionTexte('Q', 'texte');
    document.querySelector<HTMLElement>('.sheet-backdrop')!.click();
    await expect(r2).resolves.toBeNull();
  });
});
