#!/usr/bin/env bash
# scripts/run.sh and scripts/test.sh one after the other, as the README lists
# them, against a fake cmake that keeps the options of each configure in a
# cache as the real one does (an option given again replaces its value, one
# not given keeps it). The tests must be built as scripts/test.sh alone builds
# them, whatever configured the build folder before.
# Usage: build_scripts_test.sh path/to/scripts
set -euo pipefail
scripts="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/repo"
cp -r "$scripts" "$work/repo/scripts"
# Nothing to install, no print scheduler to start.
printf '#!/usr/bin/env bash\nexit 0\n' >"$work/repo/scripts/install-deps.sh"
printf '#!/usr/bin/env bash\nexec "$@"\n' >"$work/repo/scripts/with-private-cups.sh"

cat >"$work/bin/cmake" <<'FAKE'
#!/usr/bin/env bash
set -euo pipefail
if [ "$1" = --build ]; then
  build="$2"
  [ -f "$build/CMakeCache.txt" ] || { echo "fake cmake: $build is not configured" >&2; exit 1; }
  echo "build $*" >>"$build/log"
  mkdir -p "$build/app" "$build/delivered"
  printf '#!/usr/bin/env bash\nexit 0\n' >"$build/app/pvpro"
  chmod +x "$build/app/pvpro"
  exit 0
fi
build=""
options=()
while [ $# -gt 0 ]; do
  case "$1" in
    -B) build="$2"; shift ;;
    -S | -G) shift ;;
    -D*) options+=("${1#-D}") ;;
  esac
  shift
done
mkdir -p "$build"
touch "$build/CMakeCache.txt"
echo configure >>"$build/log"
for o in "${options[@]}"; do
  key="${o%%=*}"
  key="${key%%:*}"
  grep -v "^$key=" "$build/CMakeCache.txt" >"$build/cache.new" || true
  echo "$key=${o#*=}" >>"$build/cache.new"
  sort "$build/cache.new" >"$build/CMakeCache.txt"
  rm "$build/cache.new"
done
FAKE
printf '#!/usr/bin/env bash\nexit 0\n' >"$work/bin/ctest"
chmod +x "$work/bin/"*

# Runs the named steps into a build folder of their own; prints its cache.
run_steps() {
  local dir="$work/$1" step
  shift
  mkdir -p "$dir"
  for step in "$@"; do
    case "$step" in
      run) script=(bash "$work/repo/scripts/run.sh") ;;
      test) script=(bash "$work/repo/scripts/test.sh") ;;
      # A build folder configured without options, as an earlier run.sh did.
      plain) script=(bash "$work/repo/scripts/build.sh") ;;
      # One configured with unity batches and precompiled headers.
      batched) script=(bash "$work/repo/scripts/build.sh" -DPVPRO_UNITY=ON -DPVPRO_PCH=ON) ;;
    esac
    PATH="$work/bin:$PATH" HOME="$dir" PVPRO_DATA="$dir/data" PVPRO_BUILD_DIR="$dir/build" PVPRO_JOBS=1 \
      "${script[@]}" >>"$dir/out" 2>&1 || { echo "$step failed:" >&2; cat "$dir/out" >&2; return 1; }
  done
  cat "$dir/build/CMakeCache.txt"
}

failures=0
reference="$(run_steps alone test)"
for want in 'CMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG' 'CMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG' \
  'PVPRO_UNITY=OFF' 'PVPRO_PCH=OFF' 'CMAKE_BUILD_TYPE=RelWithDebInfo'; do
  grep -qxF "$want" <<<"$reference" || { failures=$((failures + 1)); echo "FAILED test.sh alone: no $want"; }
done

# name | steps in order
while IFS='|' read -r name steps; do
  # shellcheck disable=SC2086
  got="$(run_steps "$name" $steps)" || { failures=$((failures + 1)); echo "FAILED $name: a step failed"; continue; }
  if [ "$got" = "$reference" ]; then
    echo "ok $name"
  else
    failures=$((failures + 1))
    echo "FAILED $name: built with"
    sed 's/^/  /' <<<"$got"
    echo "  instead of"
    sed 's/^/  /' <<<"$reference"
  fi
done <<'CASES'
run then test|run test
run alone, so test builds nothing anew|run
test then run|test run
a folder configured without options, then test|plain test
a folder built in unity batches with precompiled headers, then test|batched test
CASES
exit $((failures > 0))
