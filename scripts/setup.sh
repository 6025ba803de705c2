#!/usr/bin/env bash
# Installs every Debian package that the build, the game and the tests need. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  freeglut3-dev libglew-dev libgl-dev
  libstb-dev
  libopenal-dev libsndfile1-dev
  libsdl2-dev
  psf-unifont zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-apps x11-utils xfonts-base python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
