// Swipe rows: a row (.swipe) holds its card (.card) over the status strip
// (.swipe-statut) and the action buttons (.swipe-actions > .swipe-btn).
// Right past the threshold changes the status; left past half the actions
// leaves the row open on its actions.

import { DUREE_GLISSE_MS, IGNORER_CLICS_MS, LARGEUR_BOUTON, decalage, direction, issue, seuilArmement } from '../common/glisser';
import { ecouter } from './dom';

export interface RappelsGlisser {
  statut: (id: string) => void;
  vu: () => void;
}

interface Suivi {
  ligne: HTMLElement;
  carte: HTMLElement;
  x0: number;
  y0: number;
  depart: number;
  offset: number;
  sens: 'aucune' | 'horizontale';
  largeurActions: number;
}

const ANIMATION = `transform ${DUREE_GLISSE_MS / 1000}s ease, opacity ${DUREE_GLISSE_MS / 1000}s ease`;

function carteDe(ligne: HTMLElement): HTMLElement | null {
  return ligne.querySelector<HTMLElement>(':scope > .card');
}

function largeurActions(ligne: HTMLElement): number {
  return LARGEUR_BOUTON * ligne.querySelectorAll('.swipe-actions .swipe-btn').length;
}

function placer(carte: HTMLElement, x: number, anime: boolean): void {
  carte.style.transition = anime ? ANIMATION : 'none';
  carte.style.transform = x === 0 ? '' : `translateX(${x}px)`;
}

export function glisserLignes(liste: HTMLElement, rappels: RappelsGlisser): { fermer: () => void; liberer: () => void } {
  let suivi: Suivi | null = null;
  let ignorerJusqua = 0;

  const fermerLigne = (ligne: HTMLElement) => {
    ligne.classList.remove('open', 'dir-left', 'dir-right', 'armed');
    const carte = carteDe(ligne);
    if (carte) placer(carte, 0, true);
  };
  const fermer = (sauf?: HTMLElement) => {
    liste.querySelectorAll<HTMLElement>('.swipe.open').forEach((l) => {
      if (l !== sauf) fermerLigne(l);
    });
  };

  const debut = (e: TouchEvent) => {
    const cible = e.target as Element | null;
    const ligne = cible?.closest<HTMLElement>('.swipe');
    if (!ligne || !liste.contains(ligne) || e.touches.length > 1) {
      suivi = null;
      fermer();
      return;
    }
    if (cible?.closest('.swipe-actions')) {
      suivi = null;
      return;
    }
    const carte = carteDe(ligne);
    if (!carte) return;
    fermer(ligne);
    const largeur = largeurActions(ligne);
    const toucher = e.touches[0];
    suivi = {
      ligne,
      carte,
      x0: toucher.clientX,
      y0: toucher.clientY,
      depart: ligne.classList.contains('open') ? -largeur : 0,
      offset: 0,
      sens: 'aucune',
      largeurActions: largeur,
    };
    suivi.offset = suivi.depart;
  };

  const mouvement = (e: TouchEvent) => {
    if (!suivi) return;
    const toucher = e.touches[0];
    const dx = toucher.clientX - suivi.x0;
    const dy = toucher.clientY - suivi.y0;
    if (suivi.sens === 'aucune') {
      const d = direction(dx, dy);
      if (d === 'aucune') return;
      if (d === 'verticale') {
        suivi = null; // let the list scroll
        return;
      }
      suivi.sens = 'horizontale';
    }
    e.preventDefault();
    const { ligne, carte } = suivi;
    suivi.offset = decalage(suivi.depart, dx, suivi.largeurActions);
    placer(carte, suivi.offset, false);
    ligne.classList.toggle('dir-right', suivi.offset > 0);
    ligne.classList.toggle('dir-left', suivi.offset < 0);
    ligne.classList.toggle('armed', suivi.offset > seuilArmement(ligne.getBoundingClientRect().width));
  };

  const fin = () => {
    const s = suivi;
    suivi = null;
    if (!s || s.sens !== 'horizontale') return;
    ignorerJusqua = Date.now() + IGNORER_CLICS_MS;
    const { ligne, carte } = s;
    ligne.classList.remove('armed');
    const largeurLigne = ligne.getBoundingClientRect().width;
    const resultat = issue(s.offset, largeurLigne, s.largeurActions);
    if (resultat === 'statut') {
      placer(carte, largeurLigne, true);
      carte.style.opacity = '0';
      rappels.vu();
      const id = ligne.dataset.id ?? '';
      setTimeout(() => rappels.statut(id), DUREE_GLISSE_MS);
    } else if (resultat === 'ouvrir') {
      ligne.classList.add('open', 'dir-left');
      ligne.classList.remove('dir-right');
      placer(carte, -s.largeurActions, true);
      rappels.vu();
    } else {
      fermerLigne(ligne);
      fermer();
    }
  };

  // A tap on a card right after a gesture, or on an open row, only closes the rows.
  const clic = (e: MouseEvent) => {
    const carte = (e.target as Element | null)?.closest('.card');
    const ligne = carte?.closest<HTMLElement>('.swipe');
    if (!carte || !ligne) return;
    if (Date.now() < ignorerJusqua || ligne.classList.contains('open')) {
      e.stopPropagation();
      e.preventDefault();
      fermer();
    }
  };

  const liberations = [
    ecouter(liste, 'touchstart', debut as EventListener, { passive: true }),
    ecouter(liste, 'touchmove', mouvement as EventListener, { passive: false }),
    ecouter(liste, 'touchend', fin),
    ecouter(liste, 'touchcancel', fin),
    ecouter(liste, 'click', clic as EventListener, true),
  ];
  return {
    fermer: () => fermer(),
    liberer: () => liberations.forEach((f) => f()),
  };
}
