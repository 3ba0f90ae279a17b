// Desktop shortcuts: which key does what, and how a tooltip names the key.

import { t } from '../../common/i18n';

export type ActionClavier = 'nouvelle' | 'chercher' | 'retour' | 'reglages' | 'supprimer' | 'renommer';

/** The screen-level action of a key, or null. Escape is left to `surEchap`. */
export function actionDeTouche(e: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey'>): ActionClavier | null {
  const ctrl = e.ctrlKey || e.metaKey;
  if (e.altKey) return null;
  if (ctrl && !e.shiftKey) {
    switch (e.key.toLowerCase()) {
      case 'n':
        return 'nouvelle';
      case 'f':
        return 'chercher';
      case 'w':
        return 'retour';
      case ',':
        return 'reglages';
    }
    return null;
  }
  if (ctrl || e.shiftKey) return null;
  if (e.key === 'Delete') return 'supprimer';
  if (e.key === 'F2') return 'renommer';
  return null;
}

export type CommandeEditeur = 'bold' | 'italic' | 'underline' | 'strikeThrough' | 'case';

/** The editor's formatting shortcuts: Ctrl+B/I/U, Ctrl+Shift+X strike-through, Ctrl+Shift+L checklist line. */
export function commandeDeTouche(e: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey'>): CommandeEditeur | null {
  if (!(e.ctrlKey || e.metaKey) || e.altKey) return null;
  const k = e.key.toLowerCase();
  if (!e.shiftKey) return k === 'b' ? 'bold' : k === 'i' ? 'italic' : k === 'u' ? 'underline' : null;
  return k === 'x' ? 'strikeThrough' : k === 'l' ? 'case' : null;
}

/** A field where keys type text: Escape leaves it before it goes back. */
export function estChamp(el: Element | null): el is HTMLElement {
  if (!(el instanceof HTMLElement)) return false;
  if (el.isContentEditable) return true;
  if (el instanceof HTMLTextAreaElement || el instanceof HTMLSelectElement) return true;
  if (el instanceof HTMLInputElement) return !['button', 'checkbox', 'radio', 'submit', 'reset', 'range', 'color', 'file'].includes(el.type);
  return false;
}

/** "Ctrl+N" in the user's language ("Strg+N" in German). */
export function touches(lettre: string, shift = false): string {
  return [t('clavier.ctrl'), shift ? t('clavier.maj') : null, lettre].filter(Boolean).join('+');
}

/** A tooltip naming its shortcut: "New note (Ctrl+N)". */
export function avecRaccourci(nom: string, raccourci: string): string {
  return t('clavier.infobulle', { nom, touches: raccourci });
}

/** A screen that answers screen shortcuts (Ctrl+N, Ctrl+F, Delete, F2); true when it acted. */
export interface AvecTouches {
  touche?: (action: ActionClavier) => boolean;
}
