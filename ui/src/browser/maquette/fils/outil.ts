// The wire tool inside the 3D viewer: a working copy of the model's wires,
// traced by clicks on the model, edited in the panel and by dragging their
// points, drawn in the scene and saved 400 ms after the last change.

import { h } from '../../dom';
import { confirmer } from '../../feuilles';
import { langue, t } from '../../../common/i18n';
import { longueurTracee, nouveauFil, texteLongueur, texteRecap, type Fil, type Point3 } from '../../../common/fils-longueurs';
import type { PointPlace } from '../../../common/fils-geometrie';
import type { FabriqueOutilFils, OutilFils } from '../moteur';
import { DessinFils, type Poignee } from './dessin';
import { construirePanneau } from './panneau';
import { Placement } from './placement';
import { Sauvegardes } from './sauvegardes';
import { texteCsv } from '../../../common/fils-csv';
import { toast } from '../../toast';
import { messageEcriture } from '../../../common/erreurs';

const DELAI_SAUVEGARDE = 400;

function nouvelId(): string {
  if (typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  const o = crypto.getRandomValues(new Uint8Array(16));
  o[6] = (o[6] & 0x0f) | 0x40;
  o[8] = (o[8] & 0x3f) | 0x80;
  const x = [...o].map((b) => b.toString(16).padStart(2, '0')).join('');
  return `${x.slice(0, 8)}-${x.slice(8, 12)}-${x.slice(12, 16)}-${x.slice(16, 20)}-${x.slice(20)}`;
}

// Once the user has closed the tracing hint, it stays closed until the
// program starts again.
let aideMasquee = false;

const copier = (fils: readonly Fil[]): Fil[] => fils.map((f) => ({ ...f, points: f.points.map((p) => [...p] as Point3) }));

/** Keys typed in a field belong to the field. */
function dansUnChamp(e: Event): boolean {
  const cible = e.target as HTMLElement | null;
  return !!cible && (cible.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(cible.tagName));
}

/** "maison.ifc" → "maison", and no character a file name cannot hold. */
function nomSansExtension(nom: string): string {
  return nom.replace(/\.ifc$/i, '').replace(/[\\/:*?"<>|\u0000-\u001f]/g, '_').trim() || 'maquette';
}

export const creerOutilFils: FabriqueOutilFils = (ctx) => {
  const { moteur, stockage } = ctx;
  const fils: Fil[] = copier(stockage.liste);
  const caches = new Set<string>();
  let ouvert = false;
  let trace: string | null = null;
  let glisse: (Poignee & { bouge: boolean }) | null = null;
  let image = 0;
  let survol: { x: number; y: number; alt: boolean } | null = null;

  const dessin = new DessinFils(moteur);
  const placement = new Placement(moteur);
  const sauvegardes = new Sauvegardes(
    () => stockage.enregistrer(copier(fils), texteRecap(fils, ctx.nom, langue())),
    DELAI_SAUVEGARDE,
  );
  const racine = h('div', { class: 'maquette-liste maquette-fils', hidden: true });
  ctx.panneau.append(racine);
  const bandeau = h('div', { class: 'maquette-fils-bandeau', hidden: true });
  ctx.scene.append(bandeau);

  const filTrace = () => fils.find((f) => f.id === trace) ?? null;

  // Built once: rebuilt on every frame of the preview, its buttons would miss clicks.
  const mesure = h('strong');
  const reserveBandeau = document.createTextNode('');
  const aideBandeau = h('small');
  const annuler = h('button', { type: 'button', class: 'maquette-fils-annuler', onclick: () => enleverDernier() }, '↶ ', t('fils.annulerPoint'));
  const finir = h('button', { type: 'button', class: 'maquette-fils-terminer primaire', onclick: () => arreterTrace() }, '✓ ', t('fils.terminer'));
  const ligneAide = h(
    'div',
    { class: 'maquette-fils-aide-ligne', hidden: aideMasquee },
    aideBandeau,
    h(
      'button',
      {
        type: 'button',
        class: 'maquette-fils-aide-fermer',
        'aria-label': t('fils.masquerAide'),
        title: t('fils.masquerAide'),
        onclick: () => {
          aideMasquee = true;
          ligneAide.hidden = true;
        },
      },
      '✕',
    ),
  );
  bandeau.append(h('div', { class: 'maquette-fils-mesure' }, mesure, reserveBandeau), ligneAide, h('div', { class: 'maquette-fils-boutons' }, annuler, finir));

  const majBandeau = (enPlus = 0) => {
    const fil = filTrace();
    bandeau.hidden = !fil;
    if (!fil) return;
    const tracee = longueurTracee(fil.points);
    mesure.textContent = `${fil.nom || t('fils.sansNom')} : ${texteLongueur(tracee + enPlus, langue())}`;
    reserveBandeau.data = fil.reserve > 0 && tracee > 0 ? ` (+ ${texteLongueur(fil.reserve, langue())})` : '';
    aideBandeau.textContent = fil.points.length ? t('fils.aideSuite') : t('fils.aideDebut');
    annuler.disabled = fil.points.length === 0;
  };

  const redessiner = () => {
    dessin.dessiner(fils, caches, ouvert, trace);
    if (!filTrace()) dessin.montrerApercu(null, 'libre', null);
  };

  const reconstruire = () => {
    const actif = document.activeElement as HTMLElement | null;
    const cle = actif && racine.contains(actif) ? actif.dataset.cle : undefined;
    racine.hidden = !ouvert;
    if (ouvert) construirePanneau(racine, { fils, caches, trace }, actionsPanneau);
    if (cle) (racine.querySelector(`[data-cle="${CSS.escape(cle)}"]`) as HTMLElement | null)?.focus();
    majBandeau();
  };

  // Every change of a wire: drawn, shown, and saved after the delay.
  const changement = () => {
    redessiner();
    reconstruire();
    sauvegardes.planifier();
  };

  // A wire whose tracing ends without a point is nothing yet: dropped rather
  // than kept as a 0,00 m wire.
  const sansPoint = (id: string | null): boolean => {
    const i = fils.findIndex((f) => f.id === id);
    if (i < 0 || fils[i].points.length) return false;
    fils.splice(i, 1);
    return true;
  };

  const arreterTrace = () => {
    if (trace === null) return;
    const abandonne = sansPoint(trace);
    trace = null;
    survol = null;
    if (abandonne) return changement();
    redessiner();
    reconstruire();
  };

  const tracer = (fil: Fil) => {
    if (trace === fil.id) return arreterTrace();
    trace = fil.id;
    caches.delete(fil.id);
    redessiner();
    reconstruire();
  };

  const enleverDernier = () => {
    const fil = filTrace();
    if (!fil || !fil.points.length) return;
    fil.points.pop();
    changement();
  };

  const ajouterFil = () => {
    const fil = nouveauFil(fils, nouvelId());
    fils.push(fil);
    trace = fil.id;
    changement();
  };

  const recap = async (bouton: HTMLButtonElement) => {
    bouton.disabled = true;
    try {
      await sauvegardes.terminer();
      await stockage.recap(texteRecap(fils, ctx.nom, langue()));
      ctx.flash('✓ ' + t('fils.recapAjoute'));
    } catch (e) {
      console.error(e);
    } finally {
      bouton.disabled = false;
    }
  };

  // The list as a spreadsheet file, saved where the user chooses.
  const exporter = async (bouton: HTMLButtonElement) => {
    bouton.disabled = true;
    try {
      const nom = t('fils.csvFichier', { nom: nomSansExtension(ctx.nom) });
      if (await stockage.exporter(nom, texteCsv(fils, langue()))) ctx.flash('✓ ' + t('fils.csvEnregistre'));
    } catch (e) {
      console.error('wire list export:', e);
      toast(messageEcriture(e, t('fils.csvImpossible')));
    } finally {
      bouton.disabled = false;
    }
  };

  const actionsPanneau = {
    fermer: () => outil.ouvrir(false),
    afficher: (fil: Fil, oui: boolean) => {
      if (oui) caches.delete(fil.id);
      else {
        caches.add(fil.id);
        if (trace === fil.id) trace = null;
      }
      redessiner();
      reconstruire();
    },
    modifier: (fil: Fil, champs: Partial<Fil>) => {
      Object.assign(fil, champs);
      changement();
    },
    tracer,
    supprimer: async (fil: Fil) => {
      // The application's own confirmation: a blocking system dialog would
      // freeze the page and the viewer's frames behind it.
      if (!(await confirmer(t('fils.supprimerQuestion', { nom: fil.nom || t('fils.sansNom') }), t('note.supprimer')))) return;
      const i = fils.indexOf(fil);
      if (i < 0) return;
      fils.splice(i, 1);
      caches.delete(fil.id);
      if (trace === fil.id) trace = null;
      changement();
    },
    nouveau: ajouterFil,
    recap: (b: HTMLButtonElement) => void recap(b),
    exporter: (b: HTMLButtonElement) => void exporter(b),
  };

  // The cursor preview follows the mouse once per frame while a wire is traced.
  const apercu = () => {
    image = 0;
    const fil = filTrace();
    if (!fil || !survol || glisse) return;
    const p: PointPlace | null = placement.placer(survol.x, survol.y, survol.alt);
    const dernier = fil.points.length ? fil.points[fil.points.length - 1] : null;
    if (!p) {
      dessin.montrerApercu(null, 'libre', null);
      majBandeau();
      return;
    }
    dessin.montrerApercu(p.point, p.prise, dernier);
    majBandeau(dernier ? longueurTracee([dernier, p.point]) : 0);
  };
  const surSurvol = (e: PointerEvent) => {
    if (glisse) return;
    if (e.buttons !== 0 || trace === null) return;
    // Over the banner or a flash the pointer is not on the model.
    if (e.target !== moteur.surface) return surSortie();
    survol = { x: e.clientX, y: e.clientY, alt: e.altKey };
    if (!image) image = requestAnimationFrame(apercu);
  };
  const surSortie = () => {
    survol = null;
    if (trace !== null) {
      dessin.montrerApercu(null, 'libre', null);
      majBandeau();
    }
  };

  // Dragging a handle: the view holds still, the point follows the placement rule.
  const deplacer = (e: PointerEvent) => {
    if (!glisse) return;
    const p = placement.placer(e.clientX, e.clientY, e.altKey);
    const fil = fils[glisse.fil];
    if (!p || !fil) return;
    fil.points[glisse.point] = p.point;
    glisse.bouge = true;
    redessiner();
    majBandeau();
  };
  const lacher = () => {
    if (!glisse) return;
    const bouge = glisse.bouge;
    glisse = null;
    moteur.controles.enabled = true;
    window.removeEventListener('pointermove', deplacer, true);
    window.removeEventListener('pointerup', lacher, true);
    window.removeEventListener('pointercancel', lacher, true);
    if (bouge) changement();
  };
  const surAppui = (e: PointerEvent) => {
    if (!ouvert || e.button !== 0 || e.target !== moteur.surface) return;
    const poignee = dessin.poigneeSous(e.clientX, e.clientY);
    if (!poignee) return;
    // Seen before the orbit control and the viewer's click: neither gets it.
    e.stopPropagation();
    e.preventDefault();
    glisse = { ...poignee, bouge: false };
    moteur.controles.enabled = false;
    window.addEventListener('pointermove', deplacer, true);
    window.addEventListener('pointerup', lacher, true);
    window.addEventListener('pointercancel', lacher, true);
  };
  const surDoubleClic = (e: MouseEvent) => {
    if (!ouvert || e.target !== moteur.surface) return;
    const poignee = dessin.poigneeSous(e.clientX, e.clientY);
    if (!poignee) return;
    e.stopPropagation();
    fils[poignee.fil]?.points.splice(poignee.point, 1);
    changement();
  };

  ctx.scene.addEventListener('pointerdown', surAppui, true);
  ctx.scene.addEventListener('pointermove', surSurvol);
  ctx.scene.addEventListener('pointerleave', surSortie);
  ctx.scene.addEventListener('dblclick', surDoubleClic, true);

  const outil: OutilFils = {
    ouvert: () => ouvert,
    ouvrir(o) {
      if (o === ouvert) return;
      if (o) {
        ctx.avantOuverture();
        ouvert = true;
        if (!fils.length) {
          ajouterFil();
        } else {
          redessiner();
          reconstruire();
        }
      } else {
        ouvert = false;
        const abandonne = sansPoint(trace);
        trace = null;
        survol = null;
        lacher();
        redessiner();
        reconstruire();
        if (abandonne) sauvegardes.planifier();
      }
      ctx.surEtat(ouvert);
    },
    clic(e) {
      if (trace === null) return false;
      const fil = filTrace();
      const p = placement.placer(e.clientX, e.clientY, e.altKey);
      if (fil && p) {
        fil.points.push(p.point);
        changement();
      }
      return true;
    },
    touche(e) {
      const cible = e.target as HTMLElement | null;
      // A confirmation sheet over the viewer answers its own keys.
      if (cible?.closest('.sheet-backdrop')) return true;
      const chezNous = !!cible && (racine.contains(cible) || bandeau.contains(cible));
      // Typing in a field, or pressing a focused button of the tool.
      if (chezNous && (dansUnChamp(e) || (cible.tagName === 'BUTTON' && (e.key === 'Enter' || e.key === ' ')))) return true;
      if (trace === null || dansUnChamp(e)) return false;
      const annuler = e.key === 'Backspace' || ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 'z');
      if (e.key === 'Escape' || e.key === 'Enter') arreterTrace();
      else if (annuler) enleverDernier();
      else return false;
      e.preventDefault();
      e.stopPropagation();
      return true;
    },
    terminer: () => sauvegardes.terminer(),
    liberer() {
      lacher();
      if (image) cancelAnimationFrame(image);
      image = 0;
      sauvegardes.abandonnerMinuteur();
      ctx.scene.removeEventListener('pointerdown', surAppui, true);
      ctx.scene.removeEventListener('pointermove', surSurvol);
      ctx.scene.removeEventListener('pointerleave', surSortie);
      ctx.scene.removeEventListener('dblclick', surDoubleClic, true);
      dessin.liberer();
      delete (ctx.scene as unknown as Record<string, unknown>).moteurMaquette;
      racine.remove();
      bandeau.remove();
    },
  };

  // End-to-end tests aim the camera and project known corners through it.
  Object.defineProperty(ctx.scene, 'moteurMaquette', { value: moteur, configurable: true });

  redessiner();
  return outil;
};
