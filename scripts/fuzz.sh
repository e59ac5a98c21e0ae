#!/usr/bin/env bash
# Builds a fuzz target ($PVPRO_FUZZ_TARGET: fuzz_dbf, the table engine, the
# default; fuzz_rtf, the rich-text reader; fuzz_bmp, the bitmap reader) with
# clang in its own folder and runs it for a minute (or $PVPRO_FUZZ_SECONDS)
# in libFuzzer's fork mode with $PVPRO_FUZZ_FORKS workers (2). The corpus
# starts from seeds of the program's own tables. Not part of CI.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${PVPRO_FUZZ_BUILD_DIR:-$here/build-fuzz}"
jobs="${PVPRO_JOBS:-3}"
seconds="${PVPRO_FUZZ_SECONDS:-60}"
forks="${PVPRO_FUZZ_FORKS:-2}"
target="${PVPRO_FUZZ_TARGET:-fuzz_dbf}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  # The whole library is instrumented so the fuzzer sees its coverage.
  cmake -S "$here" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
    -DPVPRO_FUZZ=ON -DPVPRO_TESTS=OFF -DPVPRO_BENCH=OFF
fi
# Seeds come from the delivered tables of the normal build, or of this one.
tables="${PVPRO_FUZZ_TABLES_DIR:-$here/build/delivered}"
if [ ! -f "$tables/layout.dbf" ]; then
  cmake --build "$build" --target delivered --parallel "$jobs"
  tables="$build/delivered"
fi
cmake --build "$build" --target "$target" --parallel "$jobs"
corpus="$build/corpus_${target#fuzz_}"
mkdir -p "$corpus"
cd "$build"
PVPRO_FUZZ_SEED_DIR="$corpus" PVPRO_FUZZ_TABLES_DIR="$tables" \
  ./fuzz/"$target" -fork="$forks" -ignore_crashes=0 -max_total_time="$seconds" -max_len=16384 -timeout=10 \
  -rss_limit_mb=2048 "$corpus" "$@"
