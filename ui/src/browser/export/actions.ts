// The three export actions of a note, in the order both menus offer them:
// print, Word, then the note file.

import { t } from '../../common/i18n';
import type { ActionFeuille } from '../feuilles';

export interface ActionsExport {
  imprimer: () => void;
  word: () => void;
  envoyer: () => void;
}

export function actionsExport(actions: ActionsExport): ActionFeuille[] {
  return [
    { texte: '🖨️ ' + t('menuNote.exportPdf'), faire: actions.imprimer },
    { texte: '📝 ' + t('menuNote.exportWord'), faire: actions.word },
    { texte: '📤 ' + t('menuNote.envoyerBrivane'), faire: actions.envoyer },
  ];
}
