#!/usr/bin/env bash
# Installs the Debian packages the build and tests need (only those missing),
# then the UI's npm packages from the committed lock file.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  nlohmann-json3-dev libsimdjson-dev libsqlite3-dev sqlite3 zlib1g-dev libminizip-dev libsodium-dev libssl-dev
  libicu-dev libgumbo-dev libvips-dev libvips-tools libboost-dev libboost-system-dev
  libavahi-client-dev avahi-daemon avahi-utils dbus iproute2
  qt6-base-dev qt6-webengine-dev qt6-webchannel-dev qt6-tools-dev qt6-pdf-dev
  libqt6webenginecore6-bin libgl-dev libgl1-mesa-dri libglx-mesa0
  libbrotli-dev brotli libgtest-dev libgmock-dev googletest
  xvfb xauth xdotool fonts-dejavu-core python3 curl
  fonttools python3-brotli
  dpkg-dev file zip unzip xdg-utils desktop-file-utils shared-mime-info
  clang-14 libclang-rt-14-dev llvm-14
  minisign
  libpugixml-dev libreoffice-writer-nogui poppler-utils python3-pil
  libreoffice-calc-nogui
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

for dir in ui tests/e2e; do
  if [ -f "$here/$dir/package-lock.json" ]; then
    (cd "$here/$dir" && npm ci --no-audit --no-fund --loglevel=error)
  fi
done
