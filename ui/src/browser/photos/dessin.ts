// Drawing on a photo: entry from the viewer's "✏️". Being written; until it
// lands the viewer's button stores nothing.

import type { Bloc } from '../../common/types';
import type { ContexteMedia } from '../note/crochets-note';

/**
 * Opens the drawing tool on a photo part and stores the result with
 * `enregistrerDessin`. Resolves true when a drawing was stored or removed,
 * false when the tool was cancelled, nothing changed, or it could not open
 * (its message is shown here).
 */
export async function dessinerPhoto(_ctx: ContexteMedia, _partie: Bloc): Promise<boolean> {
  return false;
}
