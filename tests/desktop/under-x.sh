#!/usr/bin/env bash
# Runs a test program on a private X server with a window manager, so that its
# windows, pointer input and drags go through a real window system:
#   under-x.sh PROGRAM [ARGS...]
# Exits 77 (CTest's "skipped") only when the X tools are not installed;
# scripts/install-deps.sh installs them.
set -uo pipefail

for tool in Xvfb openbox xdotool xprop; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: '$tool' is not installed; scripts/install-deps.sh installs the X tools this test needs."
    exit 77
  fi
done

work="$(mktemp -d)"
server=""
wm=""
cleanup() {
  [ -n "$wm" ] && kill -CONT "$wm" 2>/dev/null && kill "$wm" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Generous bounds: on a loaded machine a server can take many seconds to start.
wait_for() { # seconds, description, command...
  local limit=$1 what=$2
  shift 2
  local deadline=$((SECONDS + limit))
  until "$@" >/dev/null 2>&1; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "The X server did not come up: no $what after ${limit}s."
      return 1
    fi
    sleep 0.2
  done
}

# The server picks a free display itself and writes its number once it
# accepts connections, so parallel runs and other servers do not collide.
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
wait_for 120 "display number" test -s "$work/display" || { cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"

openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
# A test may stop the window manager a while, as a loaded machine does.
export PVPRO_DESKTOP_WM_PID="$wm"
wait_for 120 "window manager" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' \
  || { cat "$work/openbox.log"; exit 1; }

export QT_QPA_PLATFORM=xcb
# The keyboard library of X hands strndup names that end at their length, not
# at a NUL: a sanitizer's strict string check reports a read strndup never makes.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi
"$@"
status=$?
exit "$status"
