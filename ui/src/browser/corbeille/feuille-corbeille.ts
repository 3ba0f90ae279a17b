// The trash, as a sheet opened from the line under the folders: the deleted
// notes the core still keeps (newest deletion first, searched by the list's
// rule), each restored or deleted for good, and the whole trash emptied. The
// rows follow every change in the store while the sheet is open.

import { h } from '../dom';
import { dateCourte, langue, t } from '../../common/i18n';
import type { Depot } from '../../common/depot';
import type { LigneCorbeille, ResultatCorbeille } from '../../common/types';
import { confirmer, feuilleLibre } from '../feuilles';
import { toast } from '../toast';

const PAUSE_RECHERCHE = 250;
const erreur = (e: unknown) => console.error(e);

function vignette(ligne: LigneCorbeille): HTMLElement | null {
  if (ligne.vignette) return h('img', { class: 'thumb', src: ligne.vignette, alt: '', loading: 'lazy', decoding: 'async' });
  return ligne.photo ? h('div', { class: 'thumb empty', 'aria-hidden': 'true' }) : null;
}

export function ouvrirCorbeille(depot: Depot): void {
  const { sheet, fermer } = feuilleLibre(t('corbeille.titre'), 'sheet corbeille-sheet');
  const champ = h('input', {
    class: 'recherche-corbeille',
    type: 'search',
    placeholder: t('corbeille.rechercher'),
    'aria-label': t('corbeille.rechercher'),
    autocomplete: 'off',
  }) as HTMLInputElement;
  const lignes = h('div', { class: 'corbeille-lignes', role: 'list', 'aria-label': t('corbeille.titre') });
  // Holds "Vider la corbeille" only while there is something to empty.
  const pied = h('div', { class: 'corbeille-pied' });
  const vider = h('button', { class: 'btn wide danger vider-corbeille', type: 'button', onclick: () => void viderTout().catch(erreur) }, t('corbeille.vider'));
  let dernier: ResultatCorbeille = { notes: [], nombre: 0 };
  let demande = 0;

  const ligne = (l: LigneCorbeille, i: number): HTMLElement => {
    const idTitre = 'corbeille-titre-' + i;
    const bouton = (classe: string, texte: string, faire: () => Promise<void>) =>
      h('button', { class: classe, type: 'button', 'aria-describedby': idTitre, onclick: () => void faire().catch(erreur) }, texte);
    return h(
      'div',
      { class: 'corbeille-ligne', role: 'listitem', 'data-id': l.id },
      vignette(l),
      h('div', { class: 'card-corps' }, h('div', { class: 'card-text', id: idTitre }, l.titre), h('div', { class: 'meta' }, t('corbeille.supprimeeLe', { date: dateCourte(l.supprimee_le) }))),
      h(
        'div',
        { class: 'corbeille-actions' },
        bouton('btn restaurer', t('corbeille.restaurer'), () => restaurer(l)),
        bouton('btn ghost danger supprimer-definitivement', t('corbeille.supprimerDefinitivement'), () => supprimerPourDeBon(l)),
      ),
    );
  };

  const remplir = async (): Promise<void> => {
    const numero = ++demande;
    const res = await depot.corbeille(champ.value, langue());
    // An answer overtaken by a later search or change is dropped.
    if (numero !== demande || !sheet.isConnected) return;
    // The focus stays on the same place of the list when its row goes.
    const focus = document.activeElement;
    const avant = focus instanceof HTMLElement && lignes.contains(focus) ? Array.from(lignes.querySelectorAll('button')).indexOf(focus as HTMLButtonElement) : -1;
    dernier = res;
    lignes.replaceChildren(
      ...(res.notes.length
        ? res.notes.map(ligne)
        : [h('p', { class: 'empty-list' }, t(res.nombre > 0 && champ.value.trim() ? 'corbeille.videRecherche' : 'corbeille.vide'))]),
    );
    // Nothing to empty: the button is not offered.
    pied.replaceChildren(...(res.nombre > 0 ? [vider] : []));
    if (avant >= 0) {
      const boutons = Array.from(lignes.querySelectorAll<HTMLButtonElement>('button'));
      (boutons[Math.min(avant, boutons.length - 1)] ?? champ).focus({ preventScroll: true });
    }
  };

  async function restaurer(l: LigneCorbeille): Promise<void> {
    if (await depot.restaurerNote(l.id)) toast('↩️ ' + t('corbeille.noteRestauree', { titre: l.titre }));
    await remplir();
  }

  async function supprimerPourDeBon(l: LigneCorbeille): Promise<void> {
    if (!(await confirmer(t('corbeille.supprimerQuestion', { titre: l.titre }), t('corbeille.supprimerDefinitivement')))) return;
    await depot.supprimerDefinitivement(l.id);
    await remplir();
  }

  async function viderTout(): Promise<void> {
    const nombre = dernier.nombre;
    if (!nombre || !(await confirmer(t('corbeille.viderQuestion', { count: nombre }), t('corbeille.vider')))) return;
    await depot.viderCorbeille();
    await remplir();
  }

  let pause: ReturnType<typeof setTimeout> | undefined;
  champ.addEventListener('input', () => {
    clearTimeout(pause);
    pause = setTimeout(() => void remplir().catch(erreur), PAUSE_RECHERCHE);
  });
  // A note deleted or restored elsewhere (the list behind, a phone) shows at once.
  const arreter = depot.surChangement(() => {
    if (!sheet.isConnected) {
      arreter();
      clearTimeout(pause);
      return;
    }
    void remplir().catch(erreur);
  });

  sheet.append(
    h('h2', { class: 'sheet-titre' }, '🗑 ' + t('corbeille.titre')),
    h('p', { class: 'hint' }, t('corbeille.aide')),
    champ,
    lignes,
    pied,
    h('button', { class: 'btn wide ghost', type: 'button', onclick: fermer }, t('corbeille.fermer')),
  );
  void remplir().catch(erreur);
}
