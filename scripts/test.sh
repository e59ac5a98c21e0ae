#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
# Line tables are enough for a failing test's backtrace, and cost less
# to compile and link than full debug information; a unity build parses the
# Qt and GoogleTest headers once a batch of files instead of once a file.
bash "$here/scripts/build.sh" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DPVPRO_UNITY=ON
build="${PVPRO_BUILD_DIR:-$here/build}"
export QT_QPA_PLATFORM=offscreen
cd "$build"
# With a private print scheduler whose default printer keeps each job, so the
# suite runs as on a desktop with a printer, and the printing tests print to it.
bash "$here/scripts/with-private-cups.sh" ctest --output-on-failure --parallel "${PVPRO_JOBS:-$(nproc)}"
