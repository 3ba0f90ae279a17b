import { describe, expect, test } from 'vitest';
import { CATALOGUES } from '../../ui/src/common/catalogues';
import de from '../../i18n/de.json';
import en from '../../i18n/en.json';
import { codeErreur, ErreurPont, messageErreur } from '../../ui/src/common/erreurs';
import { changerLangue, initialiser } from '../../ui/src/common/i18n';
import { messagePhotoIllisible } from '../../ui/src/browser/note/ajouts';

describe('errors shown to the user', () => {
  test('a code reads as its catalogue text in the user language; an unknown code as the generic one', async () => {
    await initialiser('en', [], CATALOGUES);
    expect(messageErreur(new ErreurPont('fichier', 'No such file or directory'))).toBe(
      en.erreurs.fichier,
    );
    expect(messageErreur(new ErreurPont('inventé', 'x'))).toBe(en.erreurs.inconnu);
    expect(messageErreur(new Error('plain'))).toBe(en.erreurs.inconnu);
    await changerLangue('de', []);
    expect(messageErreur(new ErreurPont('stockage', 'disk I/O error'))).toBe(de.erreurs.stockage);
    expect(codeErreur(null)).toBe('inconnu');
  });

  test.each([
    ['image', false],
    ['jpeg', false],
    ['fichier', true],
    ['pasUnFichier', true],
  ])('a photo that fails with "%s" says so in English, with the cause when it is not the picture', async (code, avecCause) => {
    await initialiser('en', [], CATALOGUES);
    const texte = messagePhotoIllisible(new ErreurPont(code, 'detail'));
    expect(texte.startsWith(en.note.photoIllisible)).toBe(true);
    expect(texte.includes((en.erreurs as Record<string, string>)[code] ?? '\u0000')).toBe(avecCause);
    expect(texte).not.toContain('detail');
  });
});
