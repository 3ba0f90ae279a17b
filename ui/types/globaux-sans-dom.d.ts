// The few globals every JavaScript host has (page, worker, Node), declared for
// the check of src/common without the DOM library (tsconfig.common.json):
// common code may log and use timers, but not reach the document or window.

interface Console {
  debug(...donnees: unknown[]): void;
  error(...donnees: unknown[]): void;
  info(...donnees: unknown[]): void;
  log(...donnees: unknown[]): void;
  warn(...donnees: unknown[]): void;
}
declare var console: Console;

declare function setTimeout(rappel: () => void, delaiMs?: number): number;
declare function clearTimeout(jeton: number | undefined): void;
