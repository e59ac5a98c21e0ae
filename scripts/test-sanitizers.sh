#!/usr/bin/env bash
# Builds with clang under AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ (or $PVPRO_ASAN_BUILD_DIR) and runs the tests there; any
# sanitizer report fails the test that caused it. Arguments go to ctest
# (for example -R to run a subset).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${PVPRO_ASAN_BUILD_DIR:-$here/build-asan}"
jobs="${PVPRO_JOBS:-$(nproc)}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  # Line tables are enough for the reports' stack traces, and -O1 keeps this
  # second build of everything within CI's time on a two-core machine.
  opt="-O1 -gline-tables-only -DNDEBUG"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$opt" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$opt" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DPVPRO_BENCH=OFF -DPVPRO_UNITY=ON
fi
cmake --build "$build" --parallel "$jobs"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
bash "$here/scripts/with-private-cups.sh" ctest --output-on-failure --parallel "$jobs" "$@"
