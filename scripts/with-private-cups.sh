#!/usr/bin/env bash
# Runs a command with a private CUPS scheduler of its own, when cupsd is
# installed: its own configuration, spool and socket in a temporary folder,
# no root needed. One raw queue, "pvpro-keep", is the default printer; its
# backend keeps each job's data as sent, as job-<id>.prn in the folder named
# by PVPRO_CUPS_JOBS. CUPS_SERVER points the command at the scheduler.
# Without cupsd the command runs as it is.
set -euo pipefail
cupsd_bin="$(command -v cupsd || true)"
[ -x "$cupsd_bin" ] || cupsd_bin=/usr/sbin/cupsd
if [ ! -x "$cupsd_bin" ]; then
  exec "$@"
fi
root="$(mktemp -d "${TMPDIR:-/tmp}/pvpro-cups.XXXXXX")"
chmod 755 "$root"
mkdir -p "$root"/{conf,spool,spool/tmp,cache,state,log,bin/backend,jobs}
# Backends run as an unprivileged user when the scheduler runs as root.
chmod 1777 "$root/jobs" "$root/spool/tmp"
for d in daemon filter notifier monitor cgi-bin driver; do
  [ -e "/usr/lib/cups/$d" ] && ln -s "/usr/lib/cups/$d" "$root/bin/$d"
done
cat >"$root/bin/backend/pvkeep" <<'BACKEND'
#!/bin/sh
# Keeps the job's data as sent: job-<id>.prn in the folder of the device URI.
if [ $# -eq 0 ]; then
  echo 'direct pvkeep "Unknown" "Keeps each job"'
  exit 0
fi
umask 022
dir="${DEVICE_URI#pvkeep:}"
if [ -n "$6" ]; then cat "$6"; else cat; fi >"$dir/job-$1.prn.part" && mv "$dir/job-$1.prn.part" "$dir/job-$1.prn"
BACKEND
chmod 755 "$root/bin/backend/pvkeep"
sock="$root/cups.sock"
user="$(id -un)"
group="$(id -gn)"
sysgroup=root
# As root the scheduler runs filters and backends as an unprivileged user.
if [ "$(id -u)" -eq 0 ]; then user=lp; group=lp; fi
cat >"$root/conf/cups-files.conf" <<CONF
ServerRoot $root/conf
ServerBin $root/bin
DataDir /usr/share/cups
RequestRoot $root/spool
TempDir $root/spool/tmp
CacheDir $root/cache
StateDir $root/state
AccessLog $root/log/access_log
ErrorLog $root/log/error_log
PageLog $root/log/page_log
User $user
Group $group
SystemGroup $sysgroup
FileDevice No
CONF
cat >"$root/conf/cupsd.conf" <<CONF
Listen $sock
LogLevel warn
Browsing No
DefaultAuthType None
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF
cat >"$root/conf/printers.conf" <<CONF
<DefaultPrinter pvpro-keep>
Info Keeps each job
DeviceURI pvkeep:$root/jobs
State Idle
Accepting Yes
Shared No
</DefaultPrinter>
CONF
"$cupsd_bin" -f -c "$root/conf/cupsd.conf" -s "$root/conf/cups-files.conf" &
cupsd_pid=$!
cleanup() {
  kill "$cupsd_pid" 2>/dev/null || true
  wait "$cupsd_pid" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
for _ in $(seq 1 100); do
  [ -S "$sock" ] && break
  sleep 0.1
done
if [ ! -S "$sock" ]; then
  echo "warning: the private CUPS scheduler did not start; running without it:" >&2
  cat "$root/log/error_log" >&2 2>/dev/null || true
  "$@"
  exit $?
fi
export CUPS_SERVER="$sock"
export PVPRO_CUPS_JOBS="$root/jobs"
"$@"
