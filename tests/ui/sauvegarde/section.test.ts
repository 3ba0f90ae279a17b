import { afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { carteSauvegarde } from '../../../ui/src/browser/sauvegarde/section';
import { Depot } from '../../../ui/src/common/depot';
import { dateCourte } from '../../../ui/src/common/i18n';
import { creerPlateforme } from '../../../ui/src/common/plateforme';
import { attendre } from '../aides/faux-hote';
import { fauxEchange, type FauxEchange } from './faux-echange';
import { dureeToast, feuilleOuverte, francais, jusqua, regler, repondre, texteFeuille, texteToast } from './aides';

let coeur: FauxEchange;
let section: HTMLElement;

async function afficher(c: FauxEchange = fauxEchange()): Promise<void> {
  coeur = c;
  section = carteSauvegarde(new Depot(c.pont), await creerPlateforme(c.pont));
  document.body.appendChild(section);
  await jusqua(() => !!$('.derniere-sauvegarde').textContent && !!$('.dossier-auto').textContent);
}

const $ = <T extends HTMLElement = HTMLButtonElement>(s: string) => section.querySelector<T>(s)!;
const visible = (el: HTMLElement) => !el.hidden;
const operations = () => coeur.appels.map((a) => a.operation);
const derniere = () => $('.derniere-sauvegarde').textContent;
const MIDI = '2026-12-14T12:00:00.000Z';

beforeAll(francais);
beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  document.body.replaceChildren();
});

describe('backup section', () => {
  test('holds, in order, the title, text, both buttons, the last-backup line, the help and the automatic card', async () => {
    await afficher();
    expect(section.className).toContain('carte-info');
    expect(Array.from(section.children, (e) => e.textContent)).toEqual([
      'Sauvegarde',
      expect.stringContaining('Enregistre toutes vos notes'),
      '💾 Sauvegarder toutes les notes',
      '♻️ Restaurer une sauvegarde',
      'Aucune sauvegarde pour l\'instant.',
      expect.stringContaining('La restauration ajoute les notes'),
      expect.stringContaining('Sauvegarde automatique'),
    ]);
    expect($('.restaurer').className).toContain('ghost');
  });

  test.each([
    ['never', null, 'Aucune sauvegarde pour l\'instant.'],
    ['a stored instant', '2026-03-05T23:30:00.000Z', `Dernière sauvegarde : ${dateCourte('2026-03-05T23:30:00.000Z')}`],
  ])('the last-backup line for %s', async (_, valeur, texte) => {
    await afficher(fauxEchange({ meta: valeur ? { sauvegarde_derniere: valeur } : {} }));
    expect(derniere()).toBe(texte);
  });
});

describe('backup by hand', () => {
  test('proposes the day\'s name, writes to the chosen path, shows the new date; the button is busy meanwhile', async () => {
    await afficher();
    coeur.maintenant = MIDI;
    coeur.enregistrer.push('/sauvegardes/ma-sauvegarde.fieldleaf');
    let pendant = '';
    coeur.gerer('dialogue_enregistrer', ({ nom }) => {
      coeur.proposes.push(nom);
      pendant = `${$('.sauvegarder').disabled} ${$('.sauvegarder').textContent}`;
      return coeur.enregistrer.shift();
    });
    $('.sauvegarder').click();
    await jusqua(() => derniere() !== 'Aucune sauvegarde pour l\'instant.');
    expect(pendant).toBe('true Préparation de la sauvegarde…');
    expect(coeur.proposes).toEqual(['Fieldleaf-sauvegarde-2026-12-14.fieldleaf']);
    expect(coeur.disque.get('/sauvegardes/ma-sauvegarde.fieldleaf')).toMatchObject({ genre: 'sauvegarde', notes: 1 });
    expect(derniere()).toBe(`Dernière sauvegarde : ${dateCourte(MIDI)}`);
    await jusqua(() => !$('.sauvegarder').disabled);
    expect($('.sauvegarder').textContent).toBe('💾 Sauvegarder toutes les notes');
    expect(texteToast()).toBeNull();
  });

  test('cancelling the save dialog builds nothing and keeps the last-backup date', async () => {
    await afficher(fauxEchange({ meta: { sauvegarde_derniere: '2026-01-02T10:00:00.000Z' } }));
    const avant = derniere();
    $('.sauvegarder').click();
    await jusqua(() => !$('.sauvegarder').disabled);
    await attendre(20);
    expect(operations()).not.toContain('sauvegarder');
    expect(coeur.meta.sauvegarde_derniere).toBe('2026-01-02T10:00:00.000Z');
    expect(derniere()).toBe(avant);
    expect(texteToast()).toBeNull();
  });

  test('a build that fails says so for 8 s and leaves the date', async () => {
    await afficher();
    coeur.enregistrer.push('/sauvegardes/x.fieldleaf');
    coeur.pannes.sauvegarder = 'incomplete';
    vi.useFakeTimers();
    $('.sauvegarder').click();
    await regler();
    expect(texteToast()).toBe('La sauvegarde n\'a pas pu être créée. Réessayez.');
    expect(await dureeToast()).toBe(8000);
    expect(derniere()).toBe('Aucune sauvegarde pour l\'instant.');
    expect($('.sauvegarder').disabled).toBe(false);
  });
});

describe('restore', () => {
  const ARCHIVE = '/sauvegardes/Fieldleaf-sauvegarde-2026-03-05.fieldleaf';
  const question = (nombre: number, date: string) => `Ajouter les ${nombre} notes de la sauvegarde du ${date} à vos notes ? Rien ne sera effacé.`;

  async function demander(): Promise<void> {
    coeur.fichiers.push([ARCHIVE]);
    $('.restaurer').click();
    await jusqua(() => !!feuilleOuverte() || texteToast() !== null);
  }

  test.each([
    ['a dated archive', '2026-03-05T10:00:00.000Z', dateCourte('2026-03-05T10:00:00.000Z')],
    ['an archive without date', '', '?'],
    ['an archive with an unreadable date', 'hier', '?'],
  ])('asks about %s with its note count, "Restaurer" as the main choice', async (_, creeLe, date) => {
    await afficher();
    coeur.disque.set(ARCHIVE, { genre: 'sauvegarde', cree_le: creeLe, notes: 7, dossiers: 2 });
    await demander();
    expect(texteFeuille()).toContain(question(7, date));
    const oui = Array.from(feuilleOuverte()!.querySelectorAll('button')).find((b) => b.textContent === 'Restaurer')!;
    expect(oui.className).toContain('primary');
    expect(oui.className).not.toContain('danger');
  });

  test.each([
    ['something new', 3, 'Sauvegarde restaurée : 3 notes ou dossiers ajoutés ou mis à jour.'],
    ['one thing new', 1, 'Sauvegarde restaurée : 1 note ou dossier ajouté ou mis à jour.'],
    ['nothing new', 0, 'Vos notes étaient déjà à jour : rien à ajouter.'],
  ])('restoring %s tells the count for 8 s', async (_, nouveautes, message) => {
    await afficher();
    coeur.disque.set(ARCHIVE, { genre: 'sauvegarde', cree_le: '', notes: 3, dossiers: 0, nouveautes });
    await demander();
    vi.useFakeTimers();
    repondre('Restaurer');
    await regler();
    expect(coeur.appels.find((a) => a.operation === 'restaurerSauvegarde')?.args).toEqual({ chemin: ARCHIVE });
    expect(texteToast()).toBe(message);
    expect(await dureeToast()).toBe(8000);
  });

  test.each([
    ['a note file', { genre: 'note', titre: 'x' } as const, 'Ce fichier n\'est pas une sauvegarde Fieldleaf lisible.'],
    ['an archive of a newer format', { genre: 'sauvegarde', cree_le: '', notes: 1, dossiers: 0, version: 2 } as const, 'Cette sauvegarde vient d\'une version plus récente de l\'app. Mettez l\'app à jour pour la restaurer.'],
  ])('%s is refused before any question', async (_, contenu, message) => {
    await afficher();
    coeur.disque.set(ARCHIVE, contenu);
    vi.useFakeTimers();
    coeur.fichiers.push([ARCHIVE]);
    $('.restaurer').click();
    await regler();
    expect(feuilleOuverte()).toBeNull();
    expect(texteToast()).toBe(message);
    expect(await dureeToast()).toBe(8000);
    expect(operations()).not.toContain('restaurerSauvegarde');
  });

  test('a store failure during the restore says it did not succeed', async () => {
    await afficher();
    coeur.disque.set(ARCHIVE, { genre: 'sauvegarde', cree_le: '', notes: 3, dossiers: 0, nouveautes: 3 });
    coeur.pannes.restaurerSauvegarde = 'stockage';
    await demander();
    repondre('Restaurer');
    await jusqua(() => texteToast() !== null);
    expect(texteToast()).toBe('La restauration n\'a pas abouti. Réessayez.');
  });

  test.each([
    ['no file picked', false],
    ['the question declined', true],
  ])('%s restores nothing and says nothing', async (_, choisi) => {
    await afficher();
    coeur.disque.set(ARCHIVE, { genre: 'sauvegarde', cree_le: '', notes: 3, dossiers: 0, nouveautes: 3 });
    if (choisi) {
      await demander();
      repondre('Annuler');
    } else {
      $('.restaurer').click();
    }
    await attendre(30);
    expect(operations()).not.toContain('restaurerSauvegarde');
    expect(texteToast()).toBeNull();
  });
});

describe('automatic backup card', () => {
  const DOSSIER = '/home/moi/Drive/Fieldleaf';
  const ligneDossier = () => $('.dossier-auto').textContent;

  test.each([
    ['none chosen', null, 'Sauvegarde automatique désactivée.', '☁️ Choisir le dossier', false],
    ['a chosen folder, shown by its full path', { id: DOSSIER, nom: DOSSIER }, `Sauvegarde automatique dans : ${DOSSIER}`, '☁️ Changer de dossier', true],
    ['a stored value of the wrong shape', 'n\'importe quoi', 'Sauvegarde automatique désactivée.', '☁️ Choisir le dossier', false],
  ])('shows %s', async (_, valeur, ligne, bouton, arret) => {
    await afficher(fauxEchange({ meta: { sauvegarde_auto: valeur } }));
    expect($('.carte-bloc').firstElementChild!.textContent).toBe('Sauvegarde automatique');
    expect(ligneDossier()).toBe(ligne);
    expect($('.choisir-auto').textContent).toBe(bouton);
    expect(visible($('.arreter-auto'))).toBe(arret);
    expect($('.arreter-auto').textContent).toBe('Arrêter la sauvegarde automatique');
  });

  test('choosing a folder stores it, backs up at once, shows the date and says where for 6 s', async () => {
    await afficher();
    coeur.maintenant = MIDI;
    coeur.dossiers.add(DOSSIER);
    coeur.choixDossiers.push(DOSSIER);
    vi.useFakeTimers();
    $('.choisir-auto').click();
    await regler();
    expect(coeur.meta.sauvegarde_auto).toEqual({ id: DOSSIER, nom: DOSSIER });
    expect(coeur.appels.find((a) => a.operation === 'tenterSauvegardeAuto')?.args).toEqual({ force: true });
    expect(coeur.disque.has(`${DOSSIER}/Fieldleaf-sauvegarde-2026-12-14.fieldleaf`)).toBe(true);
    expect(ligneDossier()).toBe(`Sauvegarde automatique dans : ${DOSSIER}`);
    expect(derniere()).toBe(`Dernière sauvegarde : ${dateCourte(MIDI)}`);
    expect(visible($('.arreter-auto'))).toBe(true);
    expect($('.choisir-auto').disabled).toBe(false);
    expect(texteToast()).toBe(`Sauvegarde faite dans ${DOSSIER}.`);
    expect(await dureeToast()).toBe(6000);
  });

  test('a folder the backup cannot write into is kept and named in a 10 s message', async () => {
    await afficher();
    coeur.choixDossiers.push('/disparu');
    vi.useFakeTimers();
    $('.choisir-auto').click();
    await regler();
    expect(coeur.meta.sauvegarde_auto).toEqual({ id: '/disparu', nom: '/disparu' });
    expect(texteToast()).toBe('La sauvegarde automatique n\'a pas pu écrire dans /disparu. Vérifiez que le dossier existe encore (Réglages › Sauvegarde).');
    expect(await dureeToast()).toBe(10000);
    expect(derniere()).toBe('Aucune sauvegarde pour l\'instant.');
  });

  test('the button is disabled while the attempt runs', async () => {
    await afficher();
    coeur.dossiers.add(DOSSIER);
    coeur.choixDossiers.push(DOSSIER);
    let libere!: () => void;
    const tenir = new Promise<void>((r) => (libere = r));
    coeur.gerer('tenterSauvegardeAuto', async () => (await tenir, { resultat: 'rien', dossier: DOSSIER }));
    $('.choisir-auto').click();
    await jusqua(() => $('.choisir-auto').disabled);
    expect($('.choisir-auto').disabled).toBe(true);
    libere();
    await jusqua(() => !$('.choisir-auto').disabled);
    expect($('.choisir-auto').disabled).toBe(false);
  });

  test('choosing with no note stores the folder but writes nothing and says nothing', async () => {
    await afficher(fauxEchange({ notes: [] }));
    coeur.dossiers.add(DOSSIER);
    coeur.choixDossiers.push(DOSSIER);
    $('.choisir-auto').click();
    await jusqua(() => operations().includes('tenterSauvegardeAuto'));
    await attendre(30);
    expect(coeur.meta.sauvegarde_auto).toEqual({ id: DOSSIER, nom: DOSSIER });
    expect(coeur.disque.size).toBe(0);
    expect(texteToast()).toBeNull();
  });

  test('cancelling the folder dialog changes nothing', async () => {
    await afficher(fauxEchange({ meta: { sauvegarde_auto: { id: DOSSIER, nom: DOSSIER } } }));
    $('.choisir-auto').click();
    await attendre(30);
    expect(coeur.meta.sauvegarde_auto).toEqual({ id: DOSSIER, nom: DOSSIER });
    expect(operations()).not.toContain('tenterSauvegardeAuto');
    expect(ligneDossier()).toBe(`Sauvegarde automatique dans : ${DOSSIER}`);
  });

  test('stopping stores null and shows none; written files stay', async () => {
    await afficher(fauxEchange({ meta: { sauvegarde_auto: { id: DOSSIER, nom: DOSSIER } } }));
    coeur.disque.set(`${DOSSIER}/Fieldleaf-sauvegarde-2026-12-13.fieldleaf`, { genre: 'sauvegarde', cree_le: '', notes: 1, dossiers: 0 });
    $('.arreter-auto').click();
    await jusqua(() => ligneDossier() === 'Sauvegarde automatique désactivée.');
    expect(coeur.meta.sauvegarde_auto).toBeNull();
    expect(visible($('.arreter-auto'))).toBe(false);
    expect($('.choisir-auto').textContent).toBe('☁️ Choisir le dossier');
    expect(coeur.disque.size).toBe(1);
  });
});
