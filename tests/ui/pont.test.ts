import { describe, expect, test, vi } from 'vitest';
import { Pont, type Transport } from '../../ui/src/common/pont';
import { erreurCodee, fauxHote } from './aides/faux-hote';

describe('Pont', () => {
  test('a call resolves with the parsed result and sends its arguments as JSON', async () => {
    const hote = fauxHote({ lire: ({ id }) => ({ id, titre: 'Visite' }) });
    await expect(hote.pont.appeler('lire', { id: 'n1' })).resolves.toEqual({ id: 'n1', titre: 'Visite' });
    expect(hote.appels).toEqual([{ operation: 'lire', args: { id: 'n1' } }]);
  });

  test('a failure rejects with an Error carrying the code, the host text as message', async () => {
    const hote = fauxHote({
      ecrire_fichier: () => {
        throw erreurCodee('introuvable', 'fichier introuvable : h1');
      },
    });
    const echec = hote.pont.appeler('ecrire_fichier', {});
    await expect(echec).rejects.toThrow('fichier introuvable : h1');
    await expect(echec).rejects.toBeInstanceOf(Error);
    await expect(echec).rejects.toMatchObject({ code: 'introuvable' });
    await expect(hote.pont.appeler('inexistante')).rejects.toMatchObject({ code: 'operation' });
  });

  test.each([
    ['a text from an older host', '"boom"', 'inconnu', 'boom'],
    ['an answer without a code', '{"message":"x"}', 'inconnu', '{"message":"x"}'],
    ['a coded answer', '{"code":"image","message":"image: format"}', 'image', 'image: format'],
  ])('%s still rejects with a code', async (_cas, json, code, message) => {
    let repondre!: (n: number, ok: boolean, json: string) => void;
    const pont = new Pont({ envoyer: () => {}, surReponse: (r) => (repondre = r), surEvenement: () => {} });
    const appel = pont.appeler('x');
    repondre(1, false, json);
    await expect(appel).rejects.toMatchObject({ code, message });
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
