// The back-handler stack: the most recently registered handler answers back.

const gestionnaires: Array<() => void> = [];

/** Pushes `f`; the returned function removes its last occurrence, wherever it stands. */
export function enregistrerRetour(f: () => void): () => void {
  gestionnaires.push(f);
  return () => {
    const i = gestionnaires.lastIndexOf(f);
    if (i >= 0) gestionnaires.splice(i, 1);
  };
}

/** Calls the last handler without removing it; false when the stack is empty. */
export function appelerRetour(): boolean {
  const f = gestionnaires[gestionnaires.length - 1];
  if (!f) return false;
  f();
  return true;
}
