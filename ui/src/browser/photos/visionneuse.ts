// The photo viewer controller of a note screen: the show-original choices,
// opening the viewer on a photo part and what its buttons do (draw, remove
// the drawing, share, the text found on the photo, previous and next photo).

import { messageErreur } from '../../common/erreurs';
import { t } from '../../common/i18n';
import { cleAffichee, offresVisionneuse, rangPhoto, suivantes, trouverPhoto } from '../../common/photos-note';
import type { Bloc } from '../../common/types';
import { confirmer } from '../feuilles';
import type { ContexteMedia } from '../contexte-media';
import { toast } from '../toast';
import { dessinerPhoto } from './dessin';
import { montrerTextePhoto } from './feuille-texte';
import { Lightbox, type ActionsLightbox } from './lightbox';
import { partagerPhoto } from './partage';

/** What the note screen asks of its photo viewer. */
export interface Visionneuse {
  /** The hash to show for a photo part (drawn picture, or the original on request). */
  cle(partie: Bloc): string;
  ouvrir(partId: string): void;
  /** Forgets the show-original choice of these parts (their card's parts were reordered). */
  oublier(partIds: string[]): void;
}

class ControleurVisionneuse implements Visionneuse {
  // Not stored: every opening of the note starts with the drawn pictures.
  private readonly origines = new Set<string>();
  private boite: Lightbox | null = null;
  private demandes = 0;

  constructor(private readonly ctx: ContexteMedia) {}

  cle(partie: Bloc): string {
    return cleAffichee(partie, this.origines);
  }

  ouvrir(partId: string): void {
    void this.ouvrirPartie(partId).catch((e) => console.error('photo viewer:', e));
  }

  oublier(partIds: string[]): void {
    for (const id of partIds) this.origines.delete(id);
  }

  private adresse(hash: string): Promise<string | null> {
    return hash ? this.ctx.depot.urlFichier(hash).catch(() => null) : Promise.resolve(null);
  }

  private async lireBlocs(): Promise<Bloc[] | null> {
    const note = await this.ctx.depot.lire(this.ctx.noteId).catch(() => null);
    return note ? note.blocs : null;
  }

  private async lirePhoto(partId: string): Promise<Bloc | null> {
    const blocs = await this.lireBlocs();
    return blocs ? trouverPhoto(blocs, partId) : null;
  }

  /** Opens the viewer on a photo part; false when it is not one or its picture is not on this device. */
  async ouvrirPartie(partId: string): Promise<boolean> {
    const demande = ++this.demandes;
    const blocs = await this.lireBlocs();
    const partie = blocs && trouverPhoto(blocs, partId);
    if (!blocs || !partie) return false;
    const adresse = await this.adresse(this.cle(partie));
    if (!adresse) return false;
    const origine = typeof partie.origine === 'string' ? partie.origine : '';
    const origineLa = origine !== '' && (await this.adresse(origine)) !== null;
    // A later opening (a quick second click, a key held down) wins.
    if (demande !== this.demandes) return false;

    const offres = offresVisionneuse(partie, origineLa, this.origines.has(partId));
    const actions: ActionsLightbox = {
      partager: () => void partagerPhoto(this.ctx, this.cle(partie)).catch((e) => console.warn('photo share:', e)),
      dessiner: () => this.tache(() => this.dessiner(partId)),
      texte: offres.texte ? () => this.texte(partId) : undefined,
      supprimerDessin: offres.supprimerDessin ? () => this.tache(() => this.supprimerDessin(partId)) : undefined,
      origine: offres.origine
        ? { coche: offres.origine.coche, changer: (oui) => this.tache(() => this.montrerOrigine(partie, oui)) }
        : undefined,
      voisine: (sens) => this.tache(() => this.voisine(partId, sens)),
      position: rangPhoto(blocs, partId),
    };
    const boite = new Lightbox(adresse, actions);
    boite.ouvrir(document.querySelector('.ecran-note'));
    this.boite = boite;
    return true;
  }

  private tache(f: () => Promise<unknown>): void {
    f().catch((e) => {
      console.error('photo viewer:', e);
      toast(messageErreur(e));
    });
  }

  private async montrerOrigine(partie: Bloc, oui: boolean): Promise<void> {
    const id = String(partie.id);
    if (oui) this.origines.add(id);
    else this.origines.delete(id);
    const boite = this.boite;
    await this.ctx.recharger();
    const adresse = await this.adresse(this.cle(partie));
    if (adresse && boite?.estOuverte) boite.montrer(adresse);
  }

  private async dessiner(partId: string): Promise<void> {
    const partie = await this.lirePhoto(partId);
    if (!partie || !(await dessinerPhoto(this.ctx, partie))) return;
    this.origines.delete(partId);
    await this.ctx.recharger();
    await this.ouvrirPartie(partId);
  }

  private async supprimerDessin(partId: string): Promise<void> {
    if (!(await confirmer(t('dessin.confirmerSuppression'), t('dessin.supprimerDessin')))) return;
    await this.ctx.vider();
    this.origines.delete(partId);
    await this.ctx.depot.enregistrerDessin(this.ctx.noteId, partId, null, []);
    await this.ctx.recharger();
    await this.ouvrirPartie(partId);
  }

  private texte(partId: string): void {
    this.boite?.fermer();
    this.tache(() => montrerTextePhoto(this.ctx, partId));
  }

  /** The nearest photo in that direction whose picture is on this device. */
  private async voisine(partId: string, sens: 1 | -1): Promise<void> {
    const note = await this.ctx.depot.lire(this.ctx.noteId);
    for (const id of suivantes(note?.blocs ?? [], partId, sens)) {
      if (await this.ouvrirPartie(id)) return;
    }
  }
}

export function creerVisionneuse(ctx: ContexteMedia): Visionneuse & { ouvrirPartie(partId: string): Promise<boolean> } {
  return new ControleurVisionneuse(ctx);
}
