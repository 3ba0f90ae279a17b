#!/usr/bin/env bash
# Installs what is missing, builds everything (core, desktop program, interface)
# and runs every test: core and host tests, interface unit tests and type checks
# (whole interface; src/common without the DOM), the clang-format check, and the
# end-to-end tests on the real program under a virtual display. Then builds the
# core and the LAN hub again with their tests under the address and UB
# sanitizers (preset dev-core) and runs those tests, then runs each fuzz
# harness (preset fuzz) for a few seconds. Each tree builds only what its
# tests run: the benchmarks are out of the default build (`cmake --build
# --preset bench`). Exits non-zero if any step failed; a failing test run
# does not stop the next one.
set -euo pipefail
cd "$(dirname "$0")/.."
debut=$SECONDS
etape() { echo "== $1 ($((SECONDS - debut)) s since start)"; }

bash scripts/install-deps.sh
etape "release build"
cmake --preset release
cmake --build --preset release -j"$(nproc)"

etape "release tests"
statut=0
(
  export QTWEBENGINE_DISABLE_SANDBOX=1
  export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu"
  cd build/release
  xvfb-run -a -s "-screen 0 1400x1000x24" ctest --output-on-failure -j"$(nproc)" --timeout 600
) || statut=1

# After the release tests, so that the two builds never compete for memory.
etape "sanitizer build (core, LAN hub)"
cmake --preset dev-core
cmake --build --preset dev-core -j"$(nproc)"
etape "sanitizer tests"
ctest --preset dev-core -j"$(nproc)" --timeout 600 || statut=1

# Each libFuzzer harness for a few seconds, one at a time (build included).
etape "fuzz smoke (core, LAN hub)"
FUZZ_JOBS="$(nproc)" bash bench/fuzz.sh 4 || statut=1

etape "end, status $statut"
exit $statut
