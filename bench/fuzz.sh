#!/usr/bin/env bash
# bench/fuzz.sh SECONDS [HARNESS...]
# Builds the fuzz preset (clang, libFuzzer, address and UB sanitizers) when
# needed, then runs each harness for SECONDS, one after the other, from its
# seeds in tests/fuzz/corpus/NAME, the inputs kept from long runs in
# tests/fuzz/regression/NAME (replayed before any mutation, so even a short
# run checks every path they reach) and what earlier runs here found
# (build/fuzz/corpus/NAME). Prints per harness: executions, exec/s, crashes.
# Exits non-zero when a harness crashed, leaked, hung or did not run; the
# input that did it is kept in build/fuzz/artefacts/NAME/.
# FUZZ_WORKERS=N runs N processes of each harness at once over the same
# corpus (each picks up what the others find); their executions add up.
# FUZZ_RUNS=N stops each process after N executions (or SECONDS, first).
# FUZZ_JOBS sets the build's parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."

secondes=${1:?usage: bench/fuzz.sh SECONDS [HARNESS...]}
shift
# shellcheck source=bench/fuzz_commun.sh
source bench/fuzz_commun.sh
harnais_demandes "$@"
workers=${FUZZ_WORKERS:-1}
runs=${FUZZ_RUNS:--1}
# Readable stacks: the sanitizers look for an unversioned llvm-symbolizer.
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ] && [ -x /usr/bin/llvm-symbolizer-14 ]; then
  export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14
fi
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

construire_fuzz

# One of libFuzzer's final figures from a log; 0 when the run printed none.
statistique() { sed -n "s/^stat::$1: *//p" "$2" | tail -1 | grep . || echo 0; }

statut=0
printf '%-14s %14s %10s %8s\n' harness executions "exec/s" crashes
for nom in "${harnais[@]}"; do
  exe=build/fuzz/tests/fuzz/fuzz_$nom
  corpus=build/fuzz/corpus/$nom
  artefacts=build/fuzz/artefacts/$nom
  journal=build/fuzz/journaux/$nom.log
  mkdir -p "$corpus" "$artefacts" "$(dirname "$journal")"
  options=(-max_total_time="$secondes" -runs="$runs" -print_final_stats=1 -print_funcs=0 -timeout=25
    -rss_limit_mb=2048 -artifact_prefix="$artefacts/")
  [ -f "tests/fuzz/$nom.dict" ] && options+=(-dict="tests/fuzz/$nom.dict")
  # New inputs go to the first folder only; the committed ones are read.
  entrees_commises_de "$nom"
  dossiers=("$corpus" "${entrees_commises[@]}")
  # One log per process: NAME.log alone, NAME.1.log, NAME.2.log... with workers.
  journaux=("$journal")
  if ((workers > 1)); then
    journaux=()
    for ((w = 1; w <= workers; w++)); do journaux+=("${journal%.log}.$w.log"); done
  fi
  avant=$(find "$artefacts" -type f | wc -l)
  code=0
  pids=()
  for j in "${journaux[@]}"; do
    "$exe" "${options[@]}" "${dossiers[@]}" >"$j" 2>&1 &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || code=$?; done
  executions=0
  debit=0
  for j in "${journaux[@]}"; do
    executions=$((executions + $(statistique number_of_executed_units "$j")))
    debit=$((debit + $(statistique average_exec_per_sec "$j")))
  done
  crashes=$(($(find "$artefacts" -type f | wc -l) - avant))
  # A crash with no input kept (a failure at start-up) still counts.
  if ((code != 0 && crashes == 0)); then crashes=1; fi
  printf '%-14s %14s %10s %8s\n' "$nom" "$executions" "$debit" "$crashes"
  if ((crashes > 0)); then
    statut=1
    echo "  $nom failed (exit $code); log: ${journaux[*]}, inputs: $artefacts/" >&2
    grep -h -m 5 -E "ERROR|runtime error|property broken|SUMMARY" "${journaux[@]}" | sed 's/^/  /' >&2 || true
  fi
done
exit $statut
