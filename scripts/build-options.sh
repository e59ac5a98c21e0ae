# The cmake options of the build that scripts/run.sh and scripts/test.sh share,
# read by both: one set, so neither rebuilds everything after the other.
# Line tables are enough for a failing test's backtrace, and cost less
# to compile and link than full debug information; a unity build parses the
# Qt and GoogleTest headers once a batch of files instead of once a file.
# shellcheck disable=SC2034
PVPRO_BUILD_OPTIONS=(
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
  -DPVPRO_UNITY=ON
)
