// The drawing tool's bottom bar: colour swatches, width chips, the
// highlighter and the ruler toggles. It holds the choices the next stroke uses.

import { h } from '../dom';
import { t } from '../../common/i18n';
import { COULEURS, JAUNE, type ChoixLargeur } from '../../common/dessin-traits';

export class BarreOutils {
  readonly element: HTMLElement;
  couleur: string = COULEURS[0];
  largeur: ChoixLargeur = 'fin';
  surligneur = false;
  regle = false;
  private readonly pastilles: HTMLButtonElement[];
  private readonly puces: Record<ChoixLargeur | 'surligneur' | 'regle', HTMLButtonElement>;

  constructor(surRegle: (visible: boolean) => void) {
    this.pastilles = COULEURS.map((couleur) => {
      const pastille = h('button', {
        class: 'draw-swatch',
        type: 'button',
        'data-couleur': couleur,
        'aria-label': t('dessin.couleur'),
        title: t('dessin.couleur'),
        onclick: () => {
          this.couleur = couleur;
          this.montrer();
        },
      });
      pastille.style.setProperty('--swatch', couleur);
      return pastille;
    });
    const puce = (texte: string, faire: () => void) => h('button', { class: 'chip', type: 'button', onclick: faire }, texte);
    this.puces = {
      fin: puce(t('dessin.fin'), () => this.choisirLargeur('fin')),
      epais: puce(t('dessin.epais'), () => this.choisirLargeur('epais')),
      surligneur: puce(`🖍️ ${t('dessin.surligneur')}`, () => {
        this.surligneur = !this.surligneur;
        if (this.surligneur) this.couleur = JAUNE;
        this.montrer();
      }),
      regle: puce(`📏 ${t('dessin.regle')}`, () => {
        this.regle = !this.regle;
        this.montrer();
        surRegle(this.regle);
      }),
    };
    this.element = h(
      'div',
      { class: 'draw-tools' },
      h('div', { class: 'draw-swatches' }, this.pastilles),
      h('div', { class: 'draw-chips' }, this.puces.fin, this.puces.epais, this.puces.surligneur, this.puces.regle),
    );
    this.montrer();
  }

  private choisirLargeur(largeur: ChoixLargeur): void {
    this.largeur = largeur;
    this.montrer();
  }

  private montrer(): void {
    for (const pastille of this.pastilles) {
      const choisie = pastille.dataset.couleur === this.couleur;
      pastille.classList.toggle('selected', choisie);
      pastille.setAttribute('aria-pressed', String(choisie));
    }
    const actifs = { fin: this.largeur === 'fin', epais: this.largeur === 'epais', surligneur: this.surligneur, regle: this.regle };
    for (const [nom, actif] of Object.entries(actifs)) {
      const puce = this.puces[nom as keyof typeof actifs];
      puce.classList.toggle('active', actif);
      puce.setAttribute('aria-pressed', String(actif));
    }
  }
}
