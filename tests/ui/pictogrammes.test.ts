import { describe, expect, test } from 'vitest';
import { pictogrammes } from '../../ui/scripts/pictogrammes.mjs';

const points = (texte: string) => [...pictogrammes(texte)].map((cp) => String.fromCodePoint(cp)).sort();

describe('characters cut into the emoji font', () => {
  test.each([
    ['emoji by default', '📁 Dossiers, ✅ fait, ⬜ à faire', ['✅', '⬜', '📁']],
    ['asked for with U+FE0F', '✏️ Dessiner ⚙️ Réglages ↩️', ['↩', '⚙', '✏']],
    ['pictographs without U+FE0F', '🖍 🗑', ['🖍', '🗑']],
    ['the fullwidth plus, drawn as ➕', '＋ Nouveau dossier', ['＋']],
    ['plain text, digits and signs stay out', 'Réglages 1 # * « » → ✓ ✕ ▸ ⋮ – …', []],
    ['an ASCII character before U+FE0F stays out', '#️ 1️', []],
  ])('%s', (_, texte, attendus) => {
    expect(points(texte)).toEqual([...attendus].sort());
  });
});
