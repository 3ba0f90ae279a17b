// A stored model's gzip inflated in the page. The whole input goes into the
// stream in one write and the output lands in one array sized from the
// model's recorded size: about half the time of reading the stream through a
// Response, which gathers small pieces and joins them.

// Above this many times the compressed size, a recorded size is not believed
// (a damaged record must not ask for gigabytes): the array grows instead.
const TAUX_MAX = 100;

/** The bytes of `gzip` inflated; `taille` is the expected size (0 when unknown). Rejects on damaged data. */
export async function decompresserModele(gzip: Uint8Array, taille: number): Promise<Uint8Array> {
  const flux = new DecompressionStream('gzip');
  const ecrivain = flux.writable.getWriter();
  const ecrit = ecrivain.write(gzip as BufferSource).then(() => ecrivain.close());
  ecrit.catch(() => {}); // damaged data fails the reading below as well
  const lecteur = flux.readable.getReader();
  let sortie = new Uint8Array(taille > 0 && taille <= gzip.length * TAUX_MAX ? taille : Math.max(gzip.length * 4, 1024));
  let n = 0;
  for (;;) {
    const { done, value } = await lecteur.read();
    if (done) break;
    const morceau = value as Uint8Array;
    if (n + morceau.length > sortie.length) {
      const plus = new Uint8Array(Math.max(sortie.length * 2, n + morceau.length));
      plus.set(sortie.subarray(0, n));
      sortie = plus;
    }
    sortie.set(morceau, n);
    n += morceau.length;
  }
  await ecrit;
  return n === sortie.length ? sortie : sortie.slice(0, n);
}
