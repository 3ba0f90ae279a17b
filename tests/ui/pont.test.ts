import { describe, expect, test, vi } from 'vitest';
import { Pont, type Transport } from '../../ui/src/common/pont';
import { fauxHote } from './aides/faux-hote';

describe('Pont', () => {
  test('a call resolves with the parsed result and sends its arguments as JSON', async () => {
    const hote = fauxHote({ lire: ({ id }) => ({ id, titre: 'Visite' }) });
    await expect(hote.pont.appeler('lire', { id: 'n1' })).resolves.toEqual({ id: 'n1', titre: 'Visite' });
    expect(hote.appels).toEqual([{ operation: 'lire', args: { id: 'n1' } }]);
  });

  test('a failure rejects with the host error text as message', async () => {
    const hote = fauxHote({
      sauvegarde_auto_ecrire: () => {
        throw new Error('dossier introuvable');
      },
    });
    await expect(hote.pont.appeler('sauvegarde_auto_ecrire', {})).rejects.toThrow('dossier introuvable');
  });

  test('answers in any order reach their own caller', async () => {
    let repondre!: (n: number, ok: boolean, json: string) => void;
    const envoyes: number[] = [];
    const transport: Transport = {
      envoyer: (n) => envoyes.push(n),
      surReponse: (r) => (repondre = r),
      surEvenement: () => {},
    };
    const pont = new Pont(transport);
    const a = pont.appeler('a');
    const b = pont.appeler('b');
    repondre(envoyes[1], true, '"B"');
    repondre(envoyes[0], true, '"A"');
    repondre(999, true, '"personne"');
    await expect(Promise.all([a, b])).resolves.toEqual(['A', 'B']);
  });

  test('a transport that throws rejects the call', async () => {
    const pont = new Pont({
      envoyer: () => {
        throw new Error('canal fermé');
      },
      surReponse: () => {},
      surEvenement: () => {},
    });
    await expect(pont.appeler('x')).rejects.toThrow('canal fermé');
  });

  test('events reach every listener until it stops listening', () => {
    const hote = fauxHote();
    const a = vi.fn();
    const b = vi.fn();
    const arreterA = hote.pont.ecouter('changement', a);
    hote.pont.ecouter('changement', b);
    hote.emettre('changement');
    arreterA();
    hote.emettre('changement');
    hote.emettre('autre');
    expect(a).toHaveBeenCalledTimes(1);
    expect(b).toHaveBeenCalledTimes(2);
    expect(b).toHaveBeenCalledWith(null);
  });

  test('a listener that throws does not stop the others', () => {
    const hote = fauxHote();
    const erreur = vi.spyOn(console, 'error').mockImplementation(() => {});
    const suivant = vi.fn();
    hote.pont.ecouter('fichiers-recus', () => {
      throw new Error('boom');
    });
    hote.pont.ecouter('fichiers-recus', suivant);
    hote.emettre('fichiers-recus');
    expect(suivant).toHaveBeenCalled();
    expect(erreur).toHaveBeenCalled();
  });
});
