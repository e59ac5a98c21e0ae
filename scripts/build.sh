#!/usr/bin/env bash
# Configures and builds into build/ (or $PVPRO_BUILD_DIR) in parallel:
# every target, or only those named in $PVPRO_TARGETS. Options given are
# handed to cmake even when the build folder was configured before, so they
# hold whatever configured it first.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${PVPRO_BUILD_DIR:-$here/build}"
jobs="${PVPRO_JOBS:-$(nproc)}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
elif [ $# -gt 0 ]; then
  cmake -S "$here" -B "$build" "$@"
fi
targets=()
for t in ${PVPRO_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" --parallel "$jobs" "${targets[@]}"
