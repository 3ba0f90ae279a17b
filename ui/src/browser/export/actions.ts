// The export actions of a note, in the order both menus offer them: the PDF
// file, paper, Word, then the note file.

import { t } from '../../common/i18n';
import type { ActionFeuille } from '../feuilles';

export interface ActionsExport {
  pdf: () => void;
  imprimer: () => void;
  word: () => void;
  envoyer: () => void;
}

export function actionsExport(actions: ActionsExport): ActionFeuille[] {
  return [
    { texte: '📄 ' + t('menuNote.exportPdf'), faire: actions.pdf },
    { texte: '🖨️ ' + t('menuNote.imprimer'), faire: actions.imprimer },
    { texte: '📝 ' + t('menuNote.exportWord'), faire: actions.word },
    { texte: '📤 ' + t('menuNote.envoyerBrivane'), faire: actions.envoyer },
  ];
}
