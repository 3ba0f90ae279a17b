// One field's editing history while it is open: the text it had when it was
// opened, then one step per burst of typing (per word), per burst of deleting,
// and per other change (a formatting command, a checklist tick, a paste). The
// web view's own history is shared by every field of the page, so the page
// keeps this one per field and drops it when the field closes: an undo never
// reaches text typed before the field was opened, nor another field.

/** What a change was, for grouping: letters typed, letters deleted, or anything else. */
export type GenreModif = 'frappe' | 'effacement' | 'autre';

export interface EtatChamp<C> {
  /** The field's content (a value, or an editor's markup). */
  contenu: string;
  /** Where the caret was once the content was so. */
  curseur: C;
}

export interface Modif {
  genre: GenreModif;
  /** The letters typed, for `frappe`. */
  texte?: string;
  /** ms, any monotonic clock. */
  instant: number;
  /** False when the caret was moved since the last step: the change starts a step of its own. */
  contigu?: boolean;
}

/** A pause longer than this ends a burst. */
export const PAUSE_RAFALE_MS = 1000;
/** Steps kept; the oldest go first. */
export const ETAPES_MAX = 100;
/** Characters kept over all steps (an editor's markup of a long card is large). */
export const CARACTERES_MAX = 4_000_000;

const ESPACE = /\s/u;

function finDeMot(avant: string | undefined, apres: string | undefined): boolean {
  // A word starts at the space before it: "Une ligne" is "Une" then " ligne",
  // so an undo never leaves a dangling space.
  if (!avant || !apres) return false;
  return !ESPACE.test(avant[avant.length - 1]!) && ESPACE.test(apres[0]!);
}

export class Historique<C> {
  private readonly etats: EtatChamp<C>[];
  private pos = 0;
  /** The last step, while later changes may join it. */
  private ouverte: { genre: GenreModif; texte: string; instant: number } | null = null;
  private caracteres: number;

  constructor(
    depart: EtatChamp<C>,
    private readonly limites = { etapes: ETAPES_MAX, caracteres: CARACTERES_MAX, pauseMs: PAUSE_RAFALE_MS },
  ) {
    this.etats = [depart];
    this.caracteres = depart.contenu.length;
  }

  get actuel(): EtatChamp<C> {
    return this.etats[this.pos]!;
  }

  get peutAnnuler(): boolean {
    return this.pos > 0;
  }

  get peutRetablir(): boolean {
    return this.pos < this.etats.length - 1;
  }

  /**
   * The field now holds `etat` after `m`. Returns false when its content did
   * not change (only the caret is kept then).
   */
  noter(etat: EtatChamp<C>, m: Modif): boolean {
    if (etat.contenu === this.actuel.contenu) {
      this.etats[this.pos] = { ...this.actuel, curseur: etat.curseur };
      return false;
    }
    // A change after undoing drops what could have been redone.
    if (this.peutRetablir) {
      for (const e of this.etats.splice(this.pos + 1)) this.caracteres -= e.contenu.length;
      this.ouverte = null;
    }
    const o = this.ouverte;
    const joint =
      o !== null &&
      this.pos > 0 &&
      m.genre !== 'autre' &&
      m.genre === o.genre &&
      m.contigu !== false &&
      m.instant - o.instant <= this.limites.pauseMs &&
      !(m.genre === 'frappe' && finDeMot(o.texte, m.texte));
    if (joint) {
      this.caracteres += etat.contenu.length - this.actuel.contenu.length;
      this.etats[this.pos] = etat;
      o.texte += m.texte ?? '';
      o.instant = m.instant;
    } else {
      this.etats.push(etat);
      this.pos++;
      this.caracteres += etat.contenu.length;
      this.ouverte = m.genre === 'autre' ? null : { genre: m.genre, texte: m.texte ?? '', instant: m.instant };
    }
    this.borner();
    return true;
  }

  /** The state to show after one undo, or null when the field is back as it was opened. */
  annuler(): EtatChamp<C> | null {
    if (!this.peutAnnuler) return null;
    this.ouverte = null;
    return this.etats[--this.pos]!;
  }

  retablir(): EtatChamp<C> | null {
    if (!this.peutRetablir) return null;
    this.ouverte = null;
    return this.etats[++this.pos]!;
  }

  /** The field tidied what undo put in it (lines, lists): the current step becomes that. */
  remplacerActuel(etat: EtatChamp<C>): void {
    this.caracteres += etat.contenu.length - this.actuel.contenu.length;
    this.etats[this.pos] = etat;
  }

  private borner(): void {
    while (this.etats.length > 2 && (this.etats.length > this.limites.etapes || this.caracteres > this.limites.caracteres)) {
      this.caracteres -= this.etats.shift()!.contenu.length;
      this.pos--;
    }
  }
}
