# The cmake options of the build that scripts/run.sh and scripts/test.sh share,
# read by both: one set, so neither rebuilds everything after the other.
# Line tables are enough for a failing test's backtrace, and cost less
# to compile and link than full debug information. Each file compiles on its
# own, without unity batches or precompiled headers, as a plain CMake build
# compiles it: a file that does not include what it uses fails here.
# shellcheck disable=SC2034
PVPRO_BUILD_OPTIONS=(
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
  -DPVPRO_UNITY=OFF
  -DPVPRO_PCH=OFF
)
