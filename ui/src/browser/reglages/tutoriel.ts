// The settings' tutorial button: the core makes the note again in the current
// language when it was deleted, or keeps the one there; the screen opens it.

import { langue } from '../../common/i18n';
import type { Depot } from '../../common/depot';
import { crochets } from '../shell/crochets';

export function brancherTutoriel(): void {
  crochets.tutoriel = (depot: Depot) => depot.ajouterExemple(langue());
}
