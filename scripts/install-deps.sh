#!/usr/bin/env bash
# Installs every system package the project needs to build, test and run.
# Safe to run again: packages already present are left as they are.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache python3
  juce-modules-source fst-dev
  liblua5.3-dev libboost-dev
  libasound2-dev libjack-jackd2-dev jackd2
  libfreetype-dev libx11-dev libxinerama-dev libxext-dev libxrandr-dev libxcursor-dev libgl-dev
 
  libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev midicsv
  xvfb xauth fonts-lato fonts-dejavu-core
  # what the as-a-user checks drive and look at the program with: synthetic
  # mouse and keys, screenshots of the display, and the MIDI files it writes
  xdotool x11-apps imagemagick
  clang-14 libclang-rt-14-dev
  dpf-plugins-vst zynaddsubfx-vst lsp-plugins-vst
)

missing=()
for p in "${packages[@]}"; do
  case "$p" in *-) continue ;; esac
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "All system packages are installed."
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
