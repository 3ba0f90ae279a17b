// @vitest-environment node
/// <reference types="node" />
// A stored model inflated in the page, whatever the size recorded with it.

import { gzipSync } from 'node:zlib';
import { describe, expect, it } from 'vitest';
import { decompresserModele } from '../../../ui/src/browser/maquette/decompression';

// Text that compresses well, as IFC does, and large enough for many pieces.
const modele = new Uint8Array(Buffer.from(Array.from({ length: 40_000 }, (_, i) => `#${i}=IFCWALL('${(i * 7919) % 104729}',$);\n`).join('')));
const gzip = new Uint8Array(gzipSync(modele));

describe('inflating a stored model', () => {
  it.each([
    ['the recorded size', modele.length],
    ['no recorded size', 0],
    ['a recorded size too small', 1000],
    ['a recorded size too large', modele.length + 5000],
    ['a recorded size past belief', gzip.length * 1000],
  ])('gives the model back with %s', async (_, taille) => {
    const sortie = await decompresserModele(gzip, taille);
    expect(sortie.length).toBe(modele.length);
    expect(Buffer.from(sortie).equals(Buffer.from(modele))).toBe(true);
  });

  it('gives back concatenated members whole', async () => {
    const deux = new Uint8Array(Buffer.concat([gzipSync(modele.subarray(0, 1000)), gzipSync(modele.subarray(1000))]));
    expect(Buffer.from(await decompresserModele(deux, modele.length)).equals(Buffer.from(modele))).toBe(true);
  });

  it.each([
    ['cut short', gzip.subarray(0, gzip.length >> 1)],
    ['not gzip', new Uint8Array(Buffer.from('ISO-10303-21;'))],
  ])('refuses data %s', async (_, abime) => {
    await expect(decompresserModele(abime, modele.length)).rejects.toThrow();
  });
});
