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
  xdg-utils
  cups-daemon cups-client libcups2-dev
  unrtf
  locales
  python3 python3-dbf python3-dbfread libdbd-xbase-perl
  xvfb xauth openbox xdotool x11-utils
)
# Packages a caller adds for itself (CI adds a FUSE file system for its tests).
# shellcheck disable=SC2206
PACKAGES+=(${PVPRO_EXTRA_PACKAGES:-})

# One query for the whole list: asking package by package costs seconds.
installed="$(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null \
  | awk '$NF == "installed" && $(NF-1) == "ok" { print $1 }' || true)"
missing=()
for p in "${PACKAGES[@]}"; do
  if ! grep -qxF "$p" <<<"$installed"; then
    missing+=("$p")
  fi
done

# On a machine just started the system's own updates often hold the package
# manager's locks for minutes; apt-get then fails at once (its lock timeout
# covers the dpkg lock but not that of the package lists). Wait for the lock,
# saying so, up to $PVPRO_APT_LOCK_WAIT seconds.
lock_wait="${PVPRO_APT_LOCK_WAIT:-1800}"
apt_get() {
  local deadline=$((SECONDS + lock_wait)) told="" err status holder
  err="$(mktemp)"
  while :; do
    status=0
    # English messages, so that a busy lock is recognised in any locale.
    $SUDO env LC_ALL=C DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>"$err" || status=$?
    if [ "$status" -eq 0 ] || ! grep -qE 'Could not get lock|Unable to acquire the dpkg frontend lock' "$err"; then
      cat "$err" >&2
      rm -f "$err"
      return "$status"
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      cat "$err" >&2
      rm -f "$err"
      echo "The package manager was still busy after $lock_wait seconds; run this again once it is done." >&2
      return "$status"
    fi
    if [ -z "$told" ]; then
      holder="$(grep -oE 'held by process [0-9]+( \([^)]*\))?' "$err" | head -n 1 | sed 's/^held by //' || true)"
      echo "Waiting for the package manager, which ${holder:-another program} is using..."
      told=1
    fi
    sleep 5
  done
}

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi
