// The wire panel under the stage: one row per wire, the actions, the totals by
// cable type and the help. Built again after every change.

import { h, remplir } from '../../dom';
import { langue, t } from '../../../common/i18n';
import { lireReserve, longueurTotale, texteLongueur, totauxParType, typesProposes, type Fil } from '../../../common/fils-longueurs';

export interface ActionsPanneau {
  fermer(): void;
  afficher(fil: Fil, oui: boolean): void;
  modifier(fil: Fil, champs: Partial<Fil>): void;
  tracer(fil: Fil): void;
  supprimer(fil: Fil): unknown;
  nouveau(): void;
  recap(bouton: HTMLButtonElement): void;
  exporter(bouton: HTMLButtonElement): void;
}

export interface EtatPanneau {
  fils: readonly Fil[];
  caches: ReadonlySet<string>;
  trace: string | null;
}

const LISTE_TYPES = 'maquette-fils-types';

function ligne(fil: Fil, etat: EtatPanneau, a: ActionsPanneau): HTMLElement {
  const trace = etat.trace === fil.id;
  const cle = (champ: string) => `${fil.id}:${champ}`;
  return h(
    'div',
    { class: trace ? 'maquette-fil choisi' : 'maquette-fil', 'data-fil': fil.id },
    h('input', {
      type: 'checkbox',
      checked: !etat.caches.has(fil.id),
      'aria-label': t('fils.afficher'),
      'data-cle': cle('afficher'),
      onchange: (e: Event) => a.afficher(fil, (e.target as HTMLInputElement).checked),
    }),
    h('input', {
      type: 'color',
      value: fil.couleur,
      'aria-label': t('fils.couleur'),
      'data-cle': cle('couleur'),
      onchange: (e: Event) => a.modifier(fil, { couleur: (e.target as HTMLInputElement).value }),
    }),
    h('input', {
      type: 'text',
      class: 'maquette-fil-nom',
      value: fil.nom,
      placeholder: t('fils.nom'),
      'aria-label': t('fils.nom'),
      'data-cle': cle('nom'),
      onchange: (e: Event) => a.modifier(fil, { nom: (e.target as HTMLInputElement).value.trim() }),
    }),
    h('input', {
      type: 'text',
      class: 'maquette-fil-type',
      value: fil.type,
      list: LISTE_TYPES,
      placeholder: t('fils.type'),
      'aria-label': t('fils.type'),
      'data-cle': cle('type'),
      onchange: (e: Event) => a.modifier(fil, { type: (e.target as HTMLInputElement).value.trim() }),
    }),
    h(
      'label',
      { class: 'maquette-fil-reserve' },
      t('fils.reserve'),
      ' ',
      h('input', {
        type: 'number',
        min: '0',
        step: '0.1',
        inputMode: 'decimal',
        value: String(fil.reserve),
        'data-cle': cle('reserve'),
        onchange: (e: Event) => a.modifier(fil, { reserve: lireReserve((e.target as HTMLInputElement).value) }),
      }),
      ' m',
    ),
    h('span', { class: 'maquette-fil-longueur' }, texteLongueur(longueurTotale(fil), langue())),
    h(
      'button',
      { type: 'button', class: 'maquette-fil-tracer', title: t('fils.tracer'), 'aria-label': t('fils.tracer'), 'aria-pressed': String(trace), onclick: () => a.tracer(fil) },
      trace ? '✓' : '✏️',
    ),
    h(
      'button',
      { type: 'button', class: 'maquette-fil-supprimer', title: t('fils.supprimer'), 'aria-label': t('fils.supprimer'), onclick: () => a.supprimer(fil) },
      '🗑',
    ),
  );
}

/** Fills `racine` (the panel) for the state given. */
export function construirePanneau(racine: HTMLElement, etat: EtatPanneau, a: ActionsPanneau): void {
  const totaux = totauxParType(etat.fils);
  const recap = h('button', { type: 'button', class: 'maquette-fils-recap' }, '📋 ', t('fils.recap')) as HTMLButtonElement;
  recap.addEventListener('click', () => a.recap(recap));
  const csv = h('button', { type: 'button', class: 'maquette-fils-csv' }, '📊 ', t('fils.exporterCsv')) as HTMLButtonElement;
  csv.addEventListener('click', () => a.exporter(csv));
  racine.replaceChildren();
  remplir(
    racine,
    h(
      'div',
      { class: 'maquette-liste-tete' },
      h('strong', null, '〰️ ', t('fils.titre')),
      h('button', { type: 'button', class: 'maquette-x', 'aria-label': t('maquette.fermer'), title: t('maquette.fermer'), onclick: () => a.fermer() }, '✕'),
    ),
    etat.fils.length ? etat.fils.map((f) => ligne(f, etat, a)) : h('p', { class: 'maquette-fils-vide' }, t('fils.vide')),
    h(
      'div',
      { class: 'maquette-fils-actions' },
      h('button', { type: 'button', class: 'maquette-fils-nouveau', onclick: () => a.nouveau() }, '＋ ', t('fils.nouveau')),
      totaux.length ? recap : null,
      etat.fils.length ? csv : null,
    ),
    totaux.length
      ? h(
          'table',
          { class: 'maquette-fils-totaux' },
          h(
            'tbody',
            null,
            totaux.map((g) =>
              h('tr', null, h('td', null, g.type || t('fils.sansType')), h('td', null, texteLongueur(g.metres, langue())), h('td', null, t('fils.nbFils', { count: g.nombre }))),
            ),
          ),
        )
      : null,
    h('p', { class: 'maquette-fils-aide' }, t('fils.aide')),
    h(
      'datalist',
      { id: LISTE_TYPES },
      typesProposes(etat.fils, t('fils.suggestions').split('|')).map((s) => h('option', { value: s })),
    ),
  );
}
