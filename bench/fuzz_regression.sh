#!/usr/bin/env bash
# bench/fuzz_regression.sh [HARNESS...]
# Rebuilds tests/fuzz/regression/NAME from what the runs of bench/fuzz.sh
# found (build/fuzz/corpus/NAME), the seeds and the current regression inputs.
# libFuzzer's merge runs them smallest first and records, for each input, the
# coverage edges no earlier input reached; the inputs that reached at least
# one new edge are kept. That set reaches every edge of the whole corpus in a
# few hundred small files, so every fuzz run, even a few seconds long, replays
# the paths the long runs took. Prints per harness: inputs kept, bytes, edges.
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck source=bench/fuzz_commun.sh
source bench/fuzz_commun.sh
harnais_demandes "$@"
construire_fuzz

travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT

printf '%-14s %8s %8s %8s\n' harness inputs bytes edges
for nom in "${harnais[@]}"; do
  exe=build/fuzz/tests/fuzz/fuzz_$nom
  regression=tests/fuzz/regression/$nom
  entrees_commises_de "$nom"
  sources=("${entrees_commises[@]}")
  [ -d "build/fuzz/corpus/$nom" ] && sources+=("build/fuzz/corpus/$nom")
  controle=$travail/$nom.controle
  mkdir -p "$travail/$nom"
  # The control file is the only output wanted: the merged folder is discarded.
  "$exe" -merge=1 -merge_control_file="$controle" -timeout=25 -rss_limit_mb=2048 \
    "$travail/$nom" "${sources[@]}" >"$travail/$nom.log" 2>&1 ||
    {
      echo "  $nom: merge failed; log:" >&2
      tail -5 "$travail/$nom.log" >&2
      exit 1
    }
  # Control file: the count of inputs, the first one merged, the input paths,
  # then lines "COV i edge..." listing the edges input i reached first.
  # Paths are as given, relative to the repository.
  gardes=$travail/$nom.gardes
  awk 'NR == 1 { n = $1; next }
       NR == 2 { next }
       NR <= n + 2 { chemin[NR - 3] = $0; next }
       $1 == "COV" && NF > 2 {
         aretes += NF - 2
         # The seeds are replayed from their own folder: no copy of them here.
         if (index(chemin[$2], "tests/fuzz/corpus/") != 1) print chemin[$2]
       }
       END { print aretes + 0 > "/dev/stderr" }' "$controle" >"$gardes" 2>"$travail/$nom.aretes"
  nouveau=$travail/$nom.nouveau
  mkdir -p "$nouveau"
  while IFS= read -r chemin; do cp "$chemin" "$nouveau/"; done <"$gardes"
  rm -rf "$regression"
  mkdir -p "$(dirname "$regression")"
  mv "$nouveau" "$regression"
  printf '%-14s %8s %8s %8s\n' "$nom" "$(find "$regression" -type f | wc -l)" \
    "$(find "$regression" -type f -printf '%s\n' | awk '{ t += $1 } END { print t + 0 }')" \
    "$(cat "$travail/$nom.aretes")"
done
