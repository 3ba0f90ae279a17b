// The 3D viewer: a full-window overlay that reads a model, shows it, and lets
// the user filter storeys, pick elements, list them, photograph the view and
// share the file. Loaded on first use as its own module, with three.js and
// web-ifc; every opening builds its own reader and scene and releases them.

import type { IfcAPI } from 'web-ifc';
import { codeErreur, messageErreur } from '../../common/erreurs';
import { estClic, estManqueMemoire } from '../../common/maquette-scene';
import { t } from '../../common/i18n';
import { bloquerDefilement, libererDefilement } from '../defilement';
import { h } from '../dom';
import { decompresserModele } from './decompression';
import { creerOutilFils } from './fils/outil';
import { lecteurProprietes, remplirInfo } from './info';
import { demarrerLecteur, lireEtages, lireGeometrie, type Etage } from './lecture-ifc';
import { construireListe } from './liste';
import type { OptionsVisionneuse, OutilFils } from './moteur';
import { creerMailles, creerMoteur, type Moteur } from './rendu';
import { Elements } from './selection';

const GROSSE = 83_886_080;
const DUREE_FLASH = 2500;

// Steps of an opening on the page's timeline (read by the benchmark).
const jalon = (etape: string) => performance.mark(`maquette:${etape}`);

const image = () => new Promise<void>((r) => requestAnimationFrame(() => setTimeout(r, 0)));

export interface Visionneuse {
  fermer(): Promise<void>;
  /** Settles when loading has ended (ready, failed or closed). */
  chargee: Promise<void>;
}

export function ouvrirVisionneuse(gzip: Uint8Array, options: OptionsVisionneuse): Visionneuse {
  const bouton = (texte: string, titre: string, classe = '') =>
    h('button', { type: 'button', class: `maquette-bouton ${classe}`, title: titre, 'aria-label': titre, hidden: true }, texte);

  const btnFermer = h('button', { type: 'button', class: 'maquette-fermer' }, t('maquette.fermer'));
  const selecteur = h('select', { class: 'maquette-etage', 'aria-label': t('maquette.etage'), hidden: true });
  const btnFils = bouton('〰️', t('fils.titre'), 'maquette-fils');
  const btnListe = bouton('☰', t('maquette.elements'), 'maquette-elements');
  const btnCadrer = bouton('⟲', t('maquette.recentrer'), 'maquette-recentrer');
  const btnPhoto = bouton('📷', t('maquette.photo'), 'maquette-photo');
  const btnPartage = bouton('📤', t('maquette.partager'), 'maquette-partager');
  const message = h('div', { class: 'maquette-message', role: 'status' });
  const info = h('aside', { class: 'maquette-info', hidden: true });
  const stage = h('div', { class: 'maquette-stage' }, message, info);
  const liste = h('section', { class: 'maquette-liste', hidden: true });
  const panneauFils = h('section', { class: 'maquette-panneau-fils' });
  const ecran = h(
    'div',
    { class: 'maquette', role: 'dialog', 'aria-modal': 'true', 'aria-label': options.nom || t('note.maquette'), 'data-etat': 'chargement' },
    h(
      'div',
      { class: 'maquette-bar' },
      btnFermer,
      h('span', { class: 'maquette-nom' }, options.nom || t('note.maquette')),
      selecteur,
      btnFils,
      btnListe,
      btnCadrer,
      btnPhoto,
      btnPartage,
    ),
    stage,
    liste,
    panneauFils,
  );
  document.body.append(ecran);
  bloquerDefilement();

  let ferme = false;
  let api: IfcAPI | null = null;
  let modele = -1;
  let moteur: Moteur | null = null;
  let elements: Elements | null = null;
  let outil: OutilFils | null = null;
  const arrets: (() => void)[] = [];

  const dire = (texte: string, erreur = false) => {
    message.textContent = texte;
    message.hidden = texte === '';
    message.classList.toggle('erreur', erreur);
  };
  const flash = (texte: string) => {
    const el = h('div', { class: 'maquette-flash', role: 'status' }, texte);
    stage.append(el);
    setTimeout(() => el.remove(), DUREE_FLASH);
  };

  // Whatever exists is released; callable again as loading goes on.
  const liberer = () => {
    for (const arret of arrets.splice(0)) arret();
    outil?.liberer();
    outil = null;
    elements?.liberer();
    elements = null;
    moteur?.liberer();
    moteur = null;
    if (api && modele >= 0) {
      try {
        api.CloseModel(modele);
      } catch {
        // the model goes with its reader anyway
      }
    }
    modele = -1;
    api = null;
  };

  const fermer = async () => {
    if (ferme) return;
    ferme = true;
    const fin = outil ? outil.terminer().catch((e) => console.error(e)) : Promise.resolve();
    await fin;
    liberer();
    ecran.remove();
    libererDefilement();
    options.surFermeture();
  };
  btnFermer.addEventListener('click', () => void fermer());
  const surTouche = (e: KeyboardEvent) => {
    if (outil?.touche(e)) return;
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      void fermer();
    }
  };
  document.addEventListener('keydown', surTouche, true);
  arrets.push(() => document.removeEventListener('keydown', surTouche, true));

  const pret = (api: IfcAPI, modele: number, moteur: Moteur, etages: Etage[], etageDe: Map<number, number>) => {
    const choix = (elements = new Elements(moteur));
    const etagesVisibles = etages.filter((e) => moteur.mailles.some((m) => m.etage === e.id));
    const nomEtage = (element: number) => etages.find((e) => e.id === etageDe.get(element))?.nom ?? '';
    const proprietes = lecteurProprietes(api, modele);

    const fermerInfo = () => {
      info.hidden = true;
      delete info.dataset.element;
      choix.surligner(null);
    };
    const montrerInfo = (id: number) => {
      choix.surligner(id);
      void remplirInfo(info, api, modele, id, nomEtage(id), proprietes, fermerInfo);
    };

    let marquer: ((element: number | null) => void) | null = null;
    const montrerListe = (oui: boolean) => {
      if (oui) {
        info.hidden = true;
        if (outil?.ouvert()) outil.ouvrir(false);
        if (!marquer)
          marquer = construireListe(liste, api, modele, moteur.mailles, {
            afficher: (ids, visible) => choix.afficher(ids, visible),
            choisir: (id) => {
              choix.surligner(id);
              marquer?.(id);
            },
            fermer: () => montrerListe(false),
          });
      }
      liste.hidden = !oui;
      btnListe.classList.toggle('actif', oui);
      btnListe.setAttribute('aria-pressed', String(oui));
    };
    btnListe.addEventListener('click', () => montrerListe(Boolean(liste.hidden)));

    if (etagesVisibles.length > 1) {
      selecteur.append(h('option', { value: '' }, t('maquette.tousEtages')), ...etagesVisibles.map((e) => h('option', { value: String(e.id) }, e.nom)));
      selecteur.addEventListener('change', () => {
        const id = selecteur.value === '' ? null : Number(selecteur.value);
        for (const m of moteur.mailles) m.mesh.visible = id === null || m.etage === id;
        fermerInfo();
        moteur.cadrer();
      });
      selecteur.hidden = false;
    }

    btnCadrer.addEventListener('click', () => moteur.cadrer());
    btnPhoto.addEventListener('click', async () => {
      btnPhoto.disabled = true;
      try {
        moteur.renderer.render(moteur.scene, moteur.camera);
        const image = await new Promise<Blob | null>((r) => moteur.surface.toBlob(r, 'image/jpeg', 0.92));
        if (!image || image.size === 0) throw new Error('vue vide');
        const etage = selecteur.value === '' ? '' : etages.find((e) => String(e.id) === selecteur.value)?.nom ?? '';
        await options.surPhoto(image, etage);
        flash('✓ ' + t('maquette.vueAjoutee'));
      } catch (e) {
        console.error(e);
        flash(t('maquette.photoImpossible'));
      } finally {
        btnPhoto.disabled = false;
      }
    });
    btnPartage.addEventListener('click', async () => {
      btnPartage.disabled = true;
      try {
        await options.surPartage();
      } catch (e) {
        console.error(e);
        // A path no dialog pointed to is said; other failures stay in the log as before.
        if (codeErreur(e) === 'refuse') flash(messageErreur(e));
      } finally {
        btnPartage.disabled = false;
      }
    });

    // A click is a press released near where and soon after it began.
    let appui: { x: number; y: number; quand: number } | null = null;
    const surface = moteur.surface;
    const bas = (e: PointerEvent) => {
      appui = { x: e.clientX, y: e.clientY, quand: performance.now() };
    };
    const haut = (e: PointerEvent) => {
      const a = appui;
      appui = null;
      if (!a || !estClic(e.clientX - a.x, e.clientY - a.y, performance.now() - a.quand)) return;
      if (outil?.clic(e)) return;
      const id = choix.viser(e.clientX, e.clientY);
      if (liste.hidden) {
        if (id === null) fermerInfo();
        else montrerInfo(id);
      } else {
        choix.surligner(id);
        marquer?.(id);
      }
    };
    surface.addEventListener('pointerdown', bas);
    surface.addEventListener('pointerup', haut);
    arrets.push(() => {
      surface.removeEventListener('pointerdown', bas);
      surface.removeEventListener('pointerup', haut);
    });

    if (options.fils) {
      outil = creerOutilFils({
        moteur,
        scene: stage,
        panneau: panneauFils,
        nom: options.nom,
        stockage: options.fils,
        avantOuverture: () => {
          montrerListe(false);
          fermerInfo();
        },
        flash,
        surEtat: (ouvert) => {
          btnFils.classList.toggle('actif', ouvert);
          btnFils.setAttribute('aria-pressed', String(ouvert));
        },
      });
      btnFils.addEventListener('click', () => outil?.ouvrir(!outil.ouvert()));
      btnFils.hidden = false;
    }
    for (const b of [btnListe, btnCadrer, btnPhoto, btnPartage]) b.hidden = false;
    moteur.cadrer();
    dire('');
    ecran.dataset.etat = 'prete';
  };

  const charger = async () => {
    jalon('debut');
    dire(t('maquette.ouverture'));
    if (options.taille > GROSSE && matchMedia('(pointer: coarse)').matches) dire(t('maquette.grosse'));
    try {
      await image();
      // The reader's wasm compiles off this thread while the model inflates.
      const lecteurPromis = demarrerLecteur();
      lecteurPromis.catch(() => {}); // awaited below
      const octets = await decompresserModele(gzip, options.taille);
      jalon('decompression');
      if (ferme) return;
      const lecteur = await lecteurPromis;
      jalon('lecteur');
      if (ferme) return;
      api = lecteur;
      dire(t('maquette.lecture'));
      await image();
      if (ferme) return;
      modele = lecteur.OpenModel(octets, { COORDINATE_TO_ORIGIN: true });
      if (modele < 0) throw new Error(t('maquette.illisible'));
      jalon('ouverture');
      const id = modele;
      const { etages, etageDe } = await lireEtages(lecteur, id, (n) => t('maquette.etageN', { n }));
      jalon('etages');
      if (ferme) return;
      const seaux = lireGeometrie(lecteur, id, etageDe);
      if (seaux.length === 0) throw new Error(t('maquette.aucuneForme'));
      jalon('geometrie');
      const m = (moteur = creerMoteur(stage, creerMailles(seaux)));
      pret(lecteur, id, m, etages, etageDe);
      jalon('scene');
    } catch (e) {
      if (ferme) return;
      console.error(e);
      liberer();
      // the keys still close the failed viewer
      document.addEventListener('keydown', surTouche, true);
      arrets.push(() => document.removeEventListener('keydown', surTouche, true));
      const raison = e instanceof Error ? e.message || e.name : String(e);
      dire(estManqueMemoire(e) ? t('maquette.tropGrosse') : `${t('maquette.impossible')}\n(${raison})`, true);
      ecran.dataset.etat = 'echec';
    } finally {
      // Closed while loading: what was built after the close is released here.
      if (ferme) liberer();
    }
  };

  return { fermer, chargee: charger() };
}
