// The elements list: every element of the scene grouped by category, with
// show/hide per element and per group, and a button that highlights it.

import type { IfcAPI } from 'web-ifc';
import { t } from '../../common/i18n';
import { h } from '../dom';
import { decrire } from './info';
import type { MailleMaquette } from './moteur';

export interface ActionsListe {
  afficher(elements: number[], visible: boolean): void;
  choisir(element: number): void;
  fermer(): void;
}

/** Builds the list into `conteneur`; answers the function that marks a row (null unmarks). */
export function construireListe(
  conteneur: HTMLElement,
  api: IfcAPI,
  modele: number,
  mailles: MailleMaquette[],
  actions: ActionsListe,
): (element: number | null) => void {
  const ids: number[] = [];
  const vus = new Set<number>();
  for (const m of mailles)
    for (const p of m.plages)
      if (!vus.has(p.element)) {
        vus.add(p.element);
        ids.push(p.element);
      }
  const groupes = new Map<string, { id: number; nom: string; detail: string }[]>();
  for (const id of ids) {
    const d = decrire(api, modele, id);
    let g = groupes.get(d.categorie);
    if (!g) groupes.set(d.categorie, (g = []));
    g.push({ id, nom: d.nom || `${d.categorie} ${g.length + 1}`, detail: d.description });
  }
  const ordre = new Intl.Collator(undefined, { sensitivity: 'base' });
  const ouverts = ids.length <= 40;
  const rangees = new Map<number, HTMLElement>();
  const sections = [...groupes.entries()]
    .sort(([a], [b]) => ordre.compare(a, b))
    .map(([libelle, elements]) => {
      const caseGroupe = h('input', { type: 'checkbox', checked: true, 'aria-label': libelle });
      const cases: HTMLInputElement[] = [];
      const lignes = elements.map((e) => {
        const c = h('input', { type: 'checkbox', checked: true, 'aria-label': e.nom });
        cases.push(c);
        c.addEventListener('change', () => {
          actions.afficher([e.id], c.checked);
          caseGroupe.checked = cases.some((x) => x.checked);
        });
        const rangee = h(
          'li',
          { class: 'maquette-rangee', 'data-element': String(e.id) },
          c,
          h('button', { type: 'button', onclick: () => actions.choisir(e.id) }, h('span', null, e.nom), e.detail ? h('small', null, e.detail) : null),
        );
        rangees.set(e.id, rangee);
        return rangee;
      });
      caseGroupe.addEventListener('click', (ev) => ev.stopPropagation());
      caseGroupe.addEventListener('change', () => {
        for (const c of cases) c.checked = caseGroupe.checked;
        actions.afficher(
          elements.map((e) => e.id),
          caseGroupe.checked,
        );
      });
      return h(
        'details',
        { class: 'maquette-groupe', open: ouverts },
        h('summary', null, caseGroupe, ` ${libelle} (${elements.length})`),
        h('ul', null, ...lignes),
      );
    });
  conteneur.replaceChildren(
    h(
      'div',
      { class: 'maquette-liste-tete' },
      h('strong', null, t('maquette.elements')),
      h('button', { type: 'button', class: 'maquette-x', 'aria-label': t('maquette.fermer'), title: t('maquette.fermer'), onclick: actions.fermer }, '✕'),
    ),
    h('div', { class: 'maquette-liste-corps' }, ...sections),
  );
  let marquee: HTMLElement | null = null;
  return (element) => {
    marquee?.classList.remove('choisie');
    marquee = element === null ? null : rangees.get(element) ?? null;
    if (marquee) {
      marquee.classList.add('choisie');
      const groupe = marquee.closest('details');
      if (groupe) groupe.open = true;
      marquee.scrollIntoView({ block: 'nearest' });
    }
  };
}
