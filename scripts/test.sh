#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
source "$here/scripts/build-options.sh"
bash "$here/scripts/build.sh" "${PVPRO_BUILD_OPTIONS[@]}"
build="${PVPRO_BUILD_DIR:-$here/build}"
export QT_QPA_PLATFORM=offscreen
cd "$build"
# With a private print scheduler whose default printer keeps each job, so the
# suite runs as on a desktop with a printer, and the printing tests print to it.
bash "$here/scripts/with-private-cups.sh" ctest --output-on-failure --parallel "${PVPRO_JOBS:-$(nproc)}"
