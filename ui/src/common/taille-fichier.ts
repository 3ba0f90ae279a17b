// Size of a stored file as the note screen writes it: whole kilobytes below
// one megabyte (never 0), else megabytes with one decimal and a comma.

const MO = 1_048_576;

export function texteTaille(octets: number): string {
  if (octets < MO) return `${Math.max(1, Math.round(octets / 1024))} ko`;
  return `${(octets / MO).toFixed(1).replace('.', ',')} Mo`;
}
