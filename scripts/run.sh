#!/usr/bin/env bash
# Installs what is missing, builds, and starts Pellandrovick Pro in its data folder.
# The data folder ($PVPRO_DATA, default ~/pvpro-data) is made from the delivered
# tables on the first run and kept afterwards, so saved layouts survive.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
# Only the program and its delivered data; scripts/test.sh builds the rest,
# in the same build with the same options.
source "$here/scripts/build-options.sh"
PVPRO_TARGETS="pvpro delivered" bash "$here/scripts/build.sh" "${PVPRO_BUILD_OPTIONS[@]}"
build="${PVPRO_BUILD_DIR:-$here/build}"
data="${PVPRO_DATA:-$HOME/pvpro-data}"
if [ ! -d "$data" ]; then
  mkdir -p "$data"
  cp -r "$build/delivered/." "$data/"
  rm -f "$data/.stamp"
fi
cd "$data"
exec "$build/app/pvpro"
