#!/usr/bin/env bash
# bench/fuzz.sh SECONDS [HARNESS...]
# Builds the fuzz preset (clang, libFuzzer, address and UB sanitizers) when
# needed, then runs each harness for SECONDS, one after the other, from its
# seeds in tests/fuzz/corpus/NAME plus what earlier runs found
# (build/fuzz/corpus/NAME). Prints per harness: executions, exec/s, crashes.
# Exits non-zero when a harness crashed, leaked, hung or did not run; the
# input that did it is kept in build/fuzz/artefacts/NAME/.
set -euo pipefail
cd "$(dirname "$0")/.."

secondes=${1:?usage: bench/fuzz.sh SECONDS [HARNESS...]}
shift
harnais=("$@")
if ((${#harnais[@]} == 0)); then
  harnais=()
  for f in tests/fuzz/*.cpp; do harnais+=("$(basename "$f" .cpp)"); done
fi
jobs=${FUZZ_JOBS:-2}
# Readable stacks: the sanitizers look for an unversioned llvm-symbolizer.
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ] && [ -x /usr/bin/llvm-symbolizer-14 ]; then
  export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14
fi
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

if [ ! -f build/fuzz/build.ninja ]; then
  cmake --preset fuzz >/dev/null
fi
cmake --build --preset fuzz -j"$jobs" >/dev/null

statut=0
printf '%-14s %14s %10s %8s\n' harness executions "exec/s" crashes
for nom in "${harnais[@]}"; do
  exe=build/fuzz/tests/fuzz/fuzz_$nom
  corpus=build/fuzz/corpus/$nom
  artefacts=build/fuzz/artefacts/$nom
  journal=build/fuzz/journaux/$nom.log
  mkdir -p "$corpus" "$artefacts" "$(dirname "$journal")"
  options=(-max_total_time="$secondes" -print_final_stats=1 -print_funcs=0 -timeout=25
    -rss_limit_mb=2048 -artifact_prefix="$artefacts/")
  [ -f "tests/fuzz/$nom.dict" ] && options+=(-dict="tests/fuzz/$nom.dict")
  avant=$(find "$artefacts" -type f | wc -l)
  code=0
  "$exe" "${options[@]}" "$corpus" "tests/fuzz/corpus/$nom" >"$journal" 2>&1 || code=$?
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$journal" | tail -1)
  debit=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$journal" | tail -1)
  crashes=$(($(find "$artefacts" -type f | wc -l) - avant))
  # A crash with no input kept (a failure at start-up) still counts.
  if ((code != 0 && crashes == 0)); then crashes=1; fi
  printf '%-14s %14s %10s %8s\n' "$nom" "${executions:-0}" "${debit:-0}" "$crashes"
  if ((crashes > 0)); then
    statut=1
    echo "  $nom failed (exit $code); log: $journal, inputs: $artefacts/" >&2
    grep -m 5 -E "ERROR|runtime error|property broken|SUMMARY" "$journal" | sed 's/^/  /' >&2 || true
  fi
done
exit $statut
