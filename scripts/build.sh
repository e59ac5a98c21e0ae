#!/usr/bin/env bash
# Configures and builds into build/ (or $PVPRO_BUILD_DIR) in parallel:
# every target, or only those named in $PVPRO_TARGETS.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${PVPRO_BUILD_DIR:-$here/build}"
jobs="${PVPRO_JOBS:-$(nproc)}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
targets=()
for t in ${PVPRO_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" --parallel "$jobs" "${targets[@]}"
