#!/usr/bin/env bash
# Installs what is missing, builds the desktop program and starts it.
# Arguments are passed on (for example --data DIR, --headless, note files).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j"$(nproc)" --target fieldleaf
exe=build/release/host/app/fieldleaf
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [[ " $* " != *" --headless "* ]]; then
  echo "No display is available: start the LAN hub without a window with" >&2
  echo "  $exe --headless" >&2
  exit 1
fi
exec "$exe" "$@"
