// Reading stored bytes by their display address. The program's web view (Qt
// 6.4, Chromium 102) refuses fetch() on its own scheme while XMLHttpRequest
// loads it; fetch is tried first so that a newer view and the tests use it.

function parXhr(adresse: string): Promise<Uint8Array | null> {
  return new Promise((resoudre) => {
    const xhr = new XMLHttpRequest();
    xhr.open('GET', adresse);
    xhr.responseType = 'arraybuffer';
    // A custom scheme may answer with status 0 on success.
    const reussi = () => (xhr.status === 0 || (xhr.status >= 200 && xhr.status < 300)) && xhr.response instanceof ArrayBuffer;
    xhr.onload = () => resoudre(reussi() ? new Uint8Array(xhr.response as ArrayBuffer) : null);
    xhr.onerror = () => resoudre(null);
    xhr.onabort = () => resoudre(null);
    xhr.send();
  });
}

/** The bytes behind an address, or null when they cannot be read. */
export async function lireOctets(adresse: string): Promise<Uint8Array | null> {
  let reponse: Response;
  try {
    reponse = await fetch(adresse);
  } catch {
    return parXhr(adresse);
  }
  if (!reponse.ok) return null;
  return new Uint8Array(await reponse.arrayBuffer());
}
