// The note list screen: header, layout (narrow or desktop), tabs, toolbar,
// rows and the "+" button. Every listing rule is the core's `liste` view;
// a search only refreshes the tabs and the rows.

import { h } from '../dom';
import { t } from '../../common/i18n';
import { cleAstuce, messageVide } from '../../common/liste-textes';
import type { DemandeListe, Onglet, ResultatListe } from '../../common/types';
import type { Ecran } from '../ecran';
import { glisserLignes } from '../glisser-lignes';
import { changerStatut, exporter, feuilleRanger, supprimerNote } from './actions-note';
import { barreOutils } from './barre-outils';
import { demande, nomFiltre, type ContexteListe, type Rendu } from './contexte';
import { barreDossiers } from './dossiers';
import { logo, troisPoints } from './icones';
import { ouvrirMenu } from './menu';
import { PREMIERE_TRANCHE, remplisseurTranches } from './par-tranches';
import { ecouterRangees, fabriqueRangees, textesRangee } from './rangee';
import { lireLaSuite } from './suite-lignes';
import { oublierFrappe, retenirFrappe } from '../frappe-anticipee';

const ONGLETS: Array<{ onglet: Onglet; cle: string; nombre: (r: ResultatListe) => number }> = [
  { onglet: 'a_traiter', cle: 'liste.aTraiter', nombre: (r) => r.nbATraiter },
  { onglet: 'traite', cle: 'liste.traite', nombre: (r) => r.nbTraitees },
  { onglet: 'tous', cle: 'liste.tous', nombre: (r) => r.nbTous },
];

const erreur = (e: unknown) => console.error(e);


export async function construireListe(ctx: ContexteListe): Promise<Ecran> {
  const demandee = demande(ctx.etat);
  // The first screens of rows come first; the rest is asked for once they show.
  let resultat = await ctx.depot.liste({ ...demandee, nombre: PREMIERE_TRANCHE });
  // A filter naming a deleted folder falls back to "all" and is saved so; a
  // filter chosen while this render waited for the core is left alone.
  if (resultat.filtre !== demandee.dossier && ctx.etat.dossier === demandee.dossier) {
    await ctx.changerEtat({ dossier: resultat.filtre }, false);
  }

  const liste = h('div', { class: 'list' });
  const tranches = remplisseurTranches(liste);
  const glisse = glisserLignes(liste, {
    statut: (id) => {
      const l = r.ligne(id);
      if (l) void changerStatut(r, l).catch(erreur);
    },
    vu: () => {
      if (ctx.etat.astuce) void ctx.changerEtat({ astuce: false }, false).catch(erreur);
    },
  });
  const r: Rendu = {
    ...ctx,
    get resultat() {
      return resultat;
    },
    ligne: (id) => resultat.notes.find((n) => n.id === id),
    fermerLignes: () => glisse.fermer(),
  };

  // Every row action first closes the open rows and ignores ids not in this render.
  const agir = (faire: (l: NonNullable<ReturnType<Rendu['ligne']>>) => unknown) => (id: string) => {
    glisse.fermer();
    const l = r.ligne(id);
    if (l) void Promise.resolve(faire(l)).catch(erreur);
  };
  const actions = {
    ouvrir: (id: string) => void ctx.note(id).catch(erreur),
    statut: agir((l) => changerStatut(r, l)),
    ranger: agir((l) => feuilleRanger(r, l)),
    exporter: agir((l) => exporter(l)),
    supprimer: agir((l) => supprimerNote(r, l)),
  };

  const arreterRangees = ecouterRangees(liste, actions);

  const onglets = h('div', { class: 'vues', role: 'tablist' });
  const remplir = () => {
    onglets.replaceChildren(
      ...ONGLETS.map(({ onglet, cle, nombre }) => {
        const on = ctx.etat.onglet === onglet;
        return h(
          'button',
          {
            class: on ? 'vue on' : 'vue',
            type: 'button',
            role: 'tab',
            'aria-selected': on ? 'true' : 'false',
            'data-onglet': onglet,
            onclick: () => void ctx.changerEtat({ onglet }).catch(erreur),
          },
          t(cle) + ' ',
          h('span', { class: 'nb' }, String(nombre(resultat))),
        );
      }),
    );
    const options = { tri: ctx.etat.tri, onglet: ctx.etat.onglet, glissable: ctx.bureau };
    if (resultat.notes.length === 0) {
      const { cle, suffixe } = messageVide({ recherche: ctx.etat.recherche, onglet: ctx.etat.onglet, nbTous: resultat.nbTous, filtre: resultat.filtre });
      tranches.remplacer(h('p', { class: 'empty-list' }, t(cle) + suffixe));
    } else {
      fabrique = fabriqueRangees(options, textesRangee(ctx.etat.tri));
      tranches.remplir(resultat.notes, fabrique);
    }
  };
  let fabrique: ReturnType<typeof fabriqueRangees> | null = null;

  // A later search answer must not be overwritten by an earlier one that came back late.
  let demandeNo = 0;
  // The other rows, in parts, while this answer is still the one shown.
  const completer = (d: DemandeListe, deja: ResultatListe, no: number) => {
    void lireLaSuite(
      (debut, nombre) => ctx.depot.liste({ ...d, debut, nombre }).then((r) => r.notes),
      deja.notes.length,
      deja.nbLignes,
      (lignes) => {
        if (no !== demandeNo || !fabrique || resultat.notes.length === 0) return false;
        resultat = { ...resultat, notes: resultat.notes.concat(lignes) };
        tranches.completer(lignes, fabrique);
        return true;
      },
    ).catch(erreur);
  };
  const rafraichir = async () => {
    const no = ++demandeNo;
    const d = demande(ctx.etat);
    const nouveau = await ctx.depot.liste({ ...d, nombre: PREMIERE_TRANCHE });
    if (no !== demandeNo) return;
    resultat = nouveau;
    remplir();
    completer(d, nouveau, no);
  };
  remplir();
  completer(demandee, resultat, demandeNo);

  const outils = barreOutils(r, rafraichir);
  const astuce =
    !ctx.bureau && ctx.etat.astuce
      ? h(
          'div',
          { class: 'banner swipe-hint' },
          h('span', null, t(cleAstuce(ctx.etat.onglet))),
          h(
            'button',
            {
              class: 'link',
              type: 'button',
              onclick: () => {
                astuce?.remove();
                void ctx.changerEtat({ astuce: false }, false).catch(erreur);
              },
            },
            t('liste.ok'),
          ),
        )
      : null;

  const disposition = ctx.bureau
    ? h(
        'div',
        { class: 'bureau' },
        barreDossiers(r),
        h('main', { class: 'colonne' }, h('h2', { class: 'folder-heading' }, nomFiltre(resultat, resultat.filtre, t)), onglets, outils.element, liste),
      )
    : h('main', { class: 'etroit' }, onglets, astuce, outils.element, liste);

  const fab = h(
    'button',
    {
      class: 'fab',
      type: 'button',
      'aria-label': t('liste.nouvelle'),
      title: t('liste.nouvelle'),
      onclick: async () => {
        retenirFrappe();
        const filtre = resultat.filtre;
        try {
          const note = await ctx.depot.creer(filtre === 'all' || filtre === 'none' ? null : filtre);
          await ctx.note(note.id);
        } catch (e) {
          oublierFrappe();
          throw e;
        }
      },
    },
    '+',
  );

  const element = h(
    'div',
    {
      class: ctx.bureau ? 'ecran liste large' : 'ecran liste',
      // A touch outside the list closes the open rows.
      ontouchstart: (e: TouchEvent) => {
        if (!liste.contains(e.target as Node)) glisse.fermer();
      },
    },
    h(
      'header',
      { class: 'top' },
      h('h1', { class: 'marque', 'aria-label': t('app.nom') }, logo()),
      h('button', { class: 'icon-btn menu-btn', type: 'button', 'aria-label': t('liste.menu'), title: t('liste.menu'), onclick: () => ouvrirMenu(r) }, troisPoints()),
    ),
    disposition,
    fab,
  );

  // A full render while typing (a change came in) keeps the search field's focus and caret.
  const actif = document.activeElement;
  const champAvant = actif instanceof HTMLInputElement && actif.classList.contains('recherche') ? actif : null;
  const caret = champAvant ? [champAvant.selectionStart, champAvant.selectionEnd] : null;

  return {
    element,
    affiche: () => {
      const champ = element.querySelector<HTMLInputElement>('input.recherche');
      if (!champAvant || !champ) return;
      champ.value = champAvant.value;
      champ.focus();
      if (caret) champ.setSelectionRange(caret[0], caret[1]);
      // Text typed within the pause is not applied yet: start the pause again.
      if (champ.value !== ctx.etat.recherche) champ.dispatchEvent(new Event('input'));
    },
    liberer: () => {
      // No more parts of rows for a screen that is gone.
      demandeNo++;
      tranches.arreter();
      arreterRangees();
      glisse.liberer();
      outils.liberer();
    },
  };
}
