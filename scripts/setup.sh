#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12 (when run as root).
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config clang libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
  fonts-dejavu-core fonts-liberation
  cksfv rhash par2 hashdeep
  libssl-dev libxxhash-dev xxhash libb2-dev librust-blake3-dev b3sum
  libgpgme-dev gnupg
  nlohmann-json3-dev
  xvfb xauth xdotool x11-utils imagemagick
  util-linux time strace python3-fusepy fuse3
  openbox trayer xclip desktop-file-utils xdg-utils libglib2.0-bin shared-mime-info dpkg-dev file
  dbus-daemon dbus-bin
  weston qt6-wayland at-spi2-core python3-pyatspi python3-gi
  lintian appstream blhc parallel groff-base
  bash-completion zsh fish
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if ((${#missing[@]} == 0)); then
  exit 0
fi
if [[ $(id -u) -ne 0 ]]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run as root, or: sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q "${missing[@]}"
