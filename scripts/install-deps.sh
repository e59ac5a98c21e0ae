#!/usr/bin/env bash
# Installs every Debian package that building, running and testing need.
# Idempotent: asks apt only for what is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  clang
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev
  libgraphicsmagick++1-dev graphicsmagick
  libsane-dev sane-utils libsane1
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-liberation fonts-urw-base35 fontconfig
  poppler-utils
  cups-daemon cups-client libcups2-dev
  unrtf
  locales
  python3 python3-dbf python3-dbfread libdbd-xbase-perl
  xvfb xauth openbox xdotool x11-utils
)

# One query for the whole list: asking package by package costs seconds.
installed="$(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null \
  | awk '$NF == "installed" && $(NF-1) == "ok" { print $1 }' || true)"
missing=()
for p in "${PACKAGES[@]}"; do
  if ! grep -qxF "$p" <<<"$installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
