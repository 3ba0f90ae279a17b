// The addresses the host serves the page from its store (see doc/bridge.md):
// stored files by their hash, and the first-page previews of stored PDFs.

/** Stored contents, `fieldleaf://app/f/<hash>`: the MIME type of the content, cacheable. */
export const ADRESSE_FICHIERS = 'fieldleaf://app/f/';

/** First-page previews of stored PDFs, `fieldleaf://app/apercu/<hash>` (the host renders them). */
export const ADRESSE_APERCUS = 'fieldleaf://app/apercu/';
