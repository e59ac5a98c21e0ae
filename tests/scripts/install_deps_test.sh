#!/usr/bin/env bash
# scripts/install-deps.sh against a package manager that another program
# keeps busy for a while. Fakes of apt-get, dpkg-query, sudo and sleep come
# first on the PATH: nothing is installed and no time is waited.
# Usage: install_deps_test.sh path/to/install-deps.sh
set -euo pipefail
script="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"

cat >"$work/bin/dpkg-query" <<'FAKE'
#!/usr/bin/env bash
exit 0 # nothing installed: every package is missing
FAKE
cat >"$work/bin/apt-get" <<'FAKE'
#!/usr/bin/env bash
# Busy for the first $FAKE_BUSY_UPDATE updates and $FAKE_BUSY_INSTALL installs.
cmd=unknown
for a in "$@"; do case "$a" in update | install) cmd="$a" ;; esac; done
echo "$cmd LC_ALL=${LC_ALL:-}" >>"$FAKE_DIR/log"
n=$(($(cat "$FAKE_DIR/$cmd.count" 2>/dev/null || echo 0) + 1))
echo "$n" >"$FAKE_DIR/$cmd.count"
busy="FAKE_BUSY_${cmd^^}"
if [ "$n" -le "${!busy:-0}" ]; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4321 (unattended-upgr)" >&2
  echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?" >&2
  exit 100
fi
if [ -n "${FAKE_FAILURE:-}" ]; then
  echo "E: $FAKE_FAILURE" >&2
  exit 100
fi
FAKE
cat >"$work/bin/sudo" <<'FAKE'
#!/usr/bin/env bash
exec "$@"
FAKE
cat >"$work/bin/sleep" <<'FAKE'
#!/usr/bin/env bash
echo "sleep $*" >>"$FAKE_DIR/log"
FAKE
chmod +x "$work/bin/"*

failures=0
# name | busy updates | busy installs | lock wait (s) | other failure | status | waiting lines | updates | installs
while IFS='|' read -r name busyUpdate busyInstall wait failure status waiting updates installs; do
  dir="$work/$name"
  mkdir -p "$dir"
  got=0
  PATH="$work/bin:$PATH" FAKE_DIR="$dir" FAKE_BUSY_UPDATE="$busyUpdate" FAKE_BUSY_INSTALL="$busyInstall" \
    FAKE_FAILURE="$failure" PVPRO_APT_LOCK_WAIT="$wait" \
    bash "$script" >"$dir/out" 2>"$dir/err" || got=$?
  touch "$dir/log"
  seen_waiting=$(grep -c '^Waiting for the package manager, which process 4321 (unattended-upgr) is using\.\.\.$' "$dir/out" || true)
  seen_updates=$(grep -c '^update ' "$dir/log" || true)
  seen_installs=$(grep -c '^install ' "$dir/log" || true)
  problems=()
  { [ "$status" = ok ] && [ "$got" -eq 0 ]; } || { [ "$status" = fails ] && [ "$got" -ne 0 ]; } ||
    problems+=("exit status $got, expected $status")
  [ "$seen_waiting" -eq "$waiting" ] || problems+=("$seen_waiting waiting lines, expected $waiting")
  [ "$seen_updates" -eq "$updates" ] || problems+=("$seen_updates updates, expected $updates")
  [ "$seen_installs" -eq "$installs" ] || problems+=("$seen_installs installs, expected $installs")
  grep -q ' LC_ALL=C$' "$dir/log" || problems+=("apt-get not run with English messages")
  if [ "$wait" -eq 0 ] && [ "$busyUpdate" -gt 0 ]; then
    grep -q 'still busy' "$dir/err" || problems+=("no word of giving up")
  fi
  if [ -n "$failure" ]; then
    grep -qF "$failure" "$dir/err" || problems+=("apt-get's own error not shown")
  fi
  if [ ${#problems[@]} -gt 0 ]; then
    failures=$((failures + 1))
    echo "FAILED $name: ${problems[*]}"
    sed 's/^/  out: /' "$dir/out"
    sed 's/^/  err: /' "$dir/err"
    sed 's/^/  log: /' "$dir/log"
  else
    echo "ok $name"
  fi
done <<'CASES'
free at once|0|0|1800||ok|0|1|1
lists busy, then free|3|0|1800||ok|1|4|1
dpkg busy, then free|0|2|1800||ok|1|1|3
busy past the wait|1|0|0||fails|0|1|0
another failure|0|0|1800|Unable to locate package qt6-base-dev|fails|0|1|0
CASES
exit $((failures > 0))
