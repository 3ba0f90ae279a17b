import { describe, expect, test } from 'vitest';
import { stockageFils } from '../../../ui/src/browser/maquette/stockage-fils';
import type { ContexteMedia } from '../../../ui/src/browser/contexte-media';
import { Depot } from '../../../ui/src/common/depot';
import { fauxHote } from '../aides/faux-hote';

// What the note screen hands the viewer for a model part's wires.

const fil = { id: 'f1', nom: 'Prises', type: '3G2,5', couleur: '#e53935', reserve: 0.5, points: [[0, 0, 0], [4, 0, 0]] };

function contexte() {
  const hote = fauxHote({ enregistrerFils: () => true, recapFils: () => 'c9' });
  const ctx = { depot: new Depot(hote.pont), noteId: 'n1' } as unknown as ContexteMedia;
  return { hote, ctx };
}

describe('wire hooks of the note screen', () => {
  test.each([
    ['a part with wires', { id: 'm1', type: 'maquette', fils: [fil] }, [fil]],
    ['a part without', { id: 'm1', type: 'maquette' }, []],
    ['a malformed list', { id: 'm1', type: 'maquette', fils: 'x' }, []],
  ])('%s starts the tool with its list', (_, partie, attendu) => {
    expect(stockageFils(contexte().ctx, partie).liste).toEqual(attendu);
  });

  test('the working copy is the tool’s: editing it leaves the part as it was', () => {
    const partie = { id: 'm1', type: 'maquette', fils: [structuredClone(fil)] };
    const stockage = stockageFils(contexte().ctx, partie);
    stockage.liste[0].points[0][0] = 9;
    stockage.liste[0].nom = 'x';
    expect(partie.fils[0]).toEqual(fil);
  });

  test('saving and the summary call the repository on this note and part', async () => {
    const { hote, ctx } = contexte();
    const stockage = stockageFils(ctx, { id: 'm1', type: 'maquette' });
    await stockage.enregistrer([fil as never], '〰️ Longueurs – 1');
    await stockage.recap('〰️ Longueurs');
    expect(hote.appels).toEqual([
      { operation: 'enregistrerFils', args: { noteId: 'n1', partId: 'm1', fils: [fil], recap: '〰️ Longueurs – 1' } },
      { operation: 'recapFils', args: { noteId: 'n1', partId: 'm1', texte: '〰️ Longueurs' } },
    ]);
  });
});
