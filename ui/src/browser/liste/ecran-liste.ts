// The note list screen: header, layout (narrow or desktop), tabs, toolbar,
// rows and the "+" button. Every listing rule is the core's `liste` view;
// the rows are a virtual list fed by pages of it. A search, a change in the
// store or coming back from a note refresh the rows, counts and folders in
// place; a tab, folder or sort change builds the screen anew.

import { h } from '../dom';
import { t } from '../../common/i18n';
import { cleAstuce, messageVide } from '../../common/liste-textes';
import { TAILLE_PAGE } from '../../common/fenetre-liste';
import type { Onglet, ResultatListe } from '../../common/types';
import type { Ecran } from '../ecran';
import { avecRaccourci, touches, type AvecTouches } from '../clavier/raccourcis';
import { glisserLignes } from '../glisser-lignes';
import { changerStatut, exporter, feuilleActionsLigne, feuilleRanger, supprimerNote } from './actions-note';
import { barreOutils } from './barre-outils';
import { demande, nomFiltre, type ContexteListe, type Rendu } from './contexte';
import { barreDossiers } from './dossiers';
import { logo, troisPoints } from './icones';
import { ouvrirMenu } from './menu';
import { listeVirtuelle } from './liste-virtuelle';
import { ecouterRangees, fabriqueRangees, textesRangee } from './rangee';
import { oublierFrappe, retenirFrappe } from '../frappe-anticipee';

const ONGLETS: Array<{ onglet: Onglet; cle: string; nombre: (r: ResultatListe) => number }> = [
  { onglet: 'a_traiter', cle: 'liste.aTraiter', nombre: (r) => r.nbATraiter },
  { onglet: 'traite', cle: 'liste.traite', nombre: (r) => r.nbTraitees },
  { onglet: 'tous', cle: 'liste.tous', nombre: (r) => r.nbTous },
];

const erreur = (e: unknown) => console.error(e);

export async function construireListe(ctx: ContexteListe): Promise<Ecran & AvecTouches> {
  // The query of the rows shown; a search replaces it in place.
  let demandee = demande(ctx.etat);
  let resultat = await ctx.depot.liste({ ...demandee, debut: 0, nombre: TAILLE_PAGE });
  // A filter naming a deleted folder falls back to "all" and is saved so; a
  // filter chosen while this render waited for the core is left alone.
  const filtreDisparu = (r: ResultatListe, dossier: string) => r.filtre !== dossier && ctx.etat.dossier === dossier;
  if (filtreDisparu(resultat, demandee.dossier)) {
    await ctx.changerEtat({ dossier: resultat.filtre }, false);
    demandee = demande(ctx.etat);
  }

  const fabrique = fabriqueRangees({ tri: ctx.etat.tri, onglet: ctx.etat.onglet, glissable: ctx.bureau }, textesRangee(ctx.etat.tri));
  const rangs = listeVirtuelle({
    lire: (debut, nombre) => {
      const d = demandee;
      return ctx.depot.liste({ ...d, debut, nombre }).then((r) => {
        // The folder shown went away meanwhile (deleted here or on a phone): all notes, from the top.
        if (filtreDisparu(r, d.dossier)) void ctx.changerEtat({ dossier: r.filtre }).catch(erreur);
        return r;
      });
    },
    fabriquer: fabrique,
    vide: () => {
      const { cle, suffixe } = messageVide({ recherche: demandee.recherche, onglet: ctx.etat.onglet, nbTous: resultat.nbTous, filtre: resultat.filtre });
      return h('p', { class: 'empty-list' }, t(cle) + suffixe);
    },
    recu: (nouveau) => {
      resultat = nouveau;
      actualiser();
    },
    couvert: () => entete.getBoundingClientRect().bottom,
  });
  const liste = rangs.element;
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
    ligne: (id) => rangs.ligne(id),
    fermerLignes: () => glisse.fermer(),
  };

  // Every row action first closes the open rows and ignores ids not in the pages held.
  const agir = (faire: (l: NonNullable<ReturnType<Rendu['ligne']>>) => unknown) => (id: string) => {
    glisse.fermer();
    const l = r.ligne(id);
    if (l) void Promise.resolve(faire(l)).catch(erreur);
  };
  const actions = {
    ouvrir: (id: string) => void ctx.note(id).catch(erreur),
    statut: agir((l) => changerStatut(r, l)),
    ranger: agir((l) => feuilleRanger(r, l)),
    exporter: agir((l) => exporter(r, l)),
    supprimer: agir((l) => supprimerNote(r, l)),
  };
  const actionsRangees = { ...actions, feuille: agir((l) => feuilleActionsLigne(l, actions)) };

  const arreterRangees = ecouterRangees(liste, actionsRangees);

  const onglets = h('div', { class: 'vues', role: 'tablist' });
  const remplirOnglets = () =>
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
  remplirOnglets();

  // Counts, folders and the filter's name follow every answer; they are
  // rebuilt only when they changed, not for each page that comes while scrolling.
  const signatureOnglets = () => ONGLETS.map((o) => o.nombre(resultat)).join(' ');
  const signatureDossiers = () => JSON.stringify([resultat.filtre, resultat.nbToutes, resultat.nbSans, resultat.nbCorbeille, resultat.dossiers]);
  let ongletsMontres = signatureOnglets();
  let dossiersMontres = signatureDossiers();
  const actualiser = () => {
    if (signatureOnglets() !== ongletsMontres) {
      ongletsMontres = signatureOnglets();
      remplirOnglets();
    }
    if (signatureDossiers() !== dossiersMontres) {
      dossiersMontres = signatureDossiers();
      if (cote) {
        const nouveau = barreDossiers(r);
        const focus = garderFocusDossier(cote, nouveau);
        cote.replaceWith(nouveau);
        cote = nouveau;
        focus();
      }
      if (titre) titre.textContent = nomFiltre(resultat, resultat.filtre, t);
      outils.actualiser();
    }
  };

  const chercher = () => {
    demandee = demande(ctx.etat);
    rangs.nouvelleRequete();
  };
  const outils = barreOutils(r, chercher);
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

  let cote = ctx.bureau ? barreDossiers(r) : null;
  const titre = ctx.bureau ? h('h2', { class: 'folder-heading' }, nomFiltre(resultat, resultat.filtre, t)) : null;
  const disposition = ctx.bureau
    ? h('div', { class: 'bureau' }, cote, h('main', { class: 'colonne' }, titre, onglets, outils.element, liste))
    : h('main', { class: 'etroit' }, onglets, astuce, outils.element, liste);

  const entete = h(
    'header',
    { class: 'top' },
    h('h1', { class: 'marque', 'aria-label': t('app.nom') }, logo()),
    h('button', { class: 'icon-btn menu-btn', type: 'button', 'aria-label': t('liste.menu'), title: t('liste.menu'), onclick: () => ouvrirMenu(r) }, troisPoints()),
  );

  // One note per push, however fast "+" or Ctrl+N comes twice.
  let enCreation = false;
  const fab = h(
    'button',
    {
      class: 'fab',
      type: 'button',
      'aria-label': t('liste.nouvelle'),
      title: avecRaccourci(t('liste.nouvelle'), touches('N')),
      onclick: async () => {
        if (enCreation) return;
        enCreation = true;
        retenirFrappe();
        const filtre = resultat.filtre;
        try {
          const note = await ctx.depot.creer(filtre === 'all' || filtre === 'none' ? null : filtre);
          await ctx.note(note.id);
        } catch (e) {
          oublierFrappe();
          throw e;
        } finally {
          enCreation = false;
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
    entete,
    // Early in the tab order; it is placed on screen by its own style.
    fab,
    disposition,
  );

  // A full render while typing (a change came in) keeps the search field's focus and caret.
  const actif = document.activeElement;
  const champAvant = actif instanceof HTMLInputElement && actif.classList.contains('recherche') ? actif : null;
  const caret = champAvant ? [champAvant.selectionStart, champAvant.selectionEnd] : null;

  // The first window is drawn once the element is in the page.
  rangs.poser(resultat);

  return {
    element,
    affiche: () => {
      // A new tab, folder or sort starts at the top.
      window.scrollTo(0, 0);
      rangs.afficher();
      const champ = element.querySelector<HTMLInputElement>('input.recherche');
      if (!champAvant || !champ) return;
      champ.value = champAvant.value;
      champ.focus();
      if (caret) champ.setSelectionRange(caret[0], caret[1]);
      // Text typed within the pause is not applied yet: start the pause again.
      if (champ.value !== ctx.etat.recherche) champ.dispatchEvent(new Event('input'));
    },
    rafraichir: () => rangs.rafraichir(),
    reprendre: () => rangs.reprendre(),
    touche: (action) => {
      const focus = document.activeElement;
      switch (action) {
        case 'nouvelle':
          fab.click();
          return true;
        case 'chercher': {
          const champ = element.querySelector<HTMLInputElement>('input.recherche');
          champ?.focus();
          champ?.select();
          return !!champ;
        }
        case 'supprimer': {
          const id = focus instanceof HTMLElement && liste.contains(focus) ? focus.closest<HTMLElement>('.swipe')?.dataset.id : undefined;
          if (id) actions.supprimer(id);
          return !!id;
        }
        case 'renommer': {
          const outil = focus instanceof HTMLElement ? focus.closest('.dossier-ligne')?.querySelector<HTMLElement>('.outils .tool:not(.danger)') : null;
          outil?.click();
          return !!outil;
        }
      }
      return false;
    },
    liberer: () => {
      // No more pages for a screen that is gone.
      rangs.liberer();
      arreterRangees();
      glisse.liberer();
      outils.liberer();
    },
  };
}

/**
 * The sidebar is rebuilt when counts or folders change: the control that had
 * the focus (same folder line, same button) gets it back in the new one.
 */
function garderFocusDossier(ancien: HTMLElement, nouveau: HTMLElement): () => void {
  const focus = document.activeElement;
  if (!(focus instanceof HTMLElement) || !ancien.contains(focus)) return () => undefined;
  const ligne = focus.closest<HTMLElement>('[data-dossier]');
  const boutons = (racine: Element) => Array.from(racine.querySelectorAll<HTMLElement>('button'));
  const cible = ligne
    ? boutons(nouveau.querySelector(`[data-dossier="${CSS.escape(ligne.dataset.dossier ?? '')}"]`) ?? nouveau)[boutons(ligne).indexOf(focus)]
    : boutons(nouveau)[boutons(ancien).indexOf(focus)];
  return () => cible?.focus({ preventScroll: true });
}
