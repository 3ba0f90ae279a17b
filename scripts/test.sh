#!/usr/bin/env bash
# Installs what is missing, builds everything (core, desktop program, interface)
# and runs every test: core and host tests, interface unit tests, and the
# end-to-end tests on the real program under a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j"$(nproc)"
export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu"
cd build/release
xvfb-run -a -s "-screen 0 1400x1000x24" ctest --output-on-failure -j"$(nproc)" --timeout 600
