#!/usr/bin/env bash
# load_web_unit.sh BUILD [CALLERS]: CALLERS (default 1000) web calls at once through kestrova-web
# running under its own unit, the Debian package's kestrova-web.service with the manual's drop-in
# for more callers, in a container booted by a real systemd (systemd-nspawn of BUILD/nspawn-root,
# which tests/package/nspawn_root.sh makes). The calls are bench/load_web.mjs's, made on the
# container's own loopback; the unit's tasks and memory are sampled while they run. Needs root.
#
#   bench/load_web_unit.sh build 1000     (KESTROVA_DEB=FILE: that package, else BUILD/deb's)
set -euo pipefail

TOP=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:?usage: load_web_unit.sh BUILD [CALLERS]}" && pwd)
CALLERS=${2:-1000}
ROOT=$BUILD/nspawn-root
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-web-unit.XXXXXX")
SAMPLER=
cleanup() {
  if [ -n "$SAMPLER" ]; then kill "$SAMPLER" 2>/dev/null || true; wait "$SAMPLER" 2>/dev/null || true; fi
  container_stop
  rm -rf "$WORK"
}
trap cleanup EXIT
. "$TOP/tests/package/container_lib.sh"
cannot() { echo "load_web_unit: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || cannot "systemd-nspawn needs root"
command -v systemd-nspawn >/dev/null || cannot "systemd-nspawn is missing (package systemd-container)"
command -v node >/dev/null || cannot "node is missing"
[ -f "$ROOT/.kestrova-root" ] || cannot "no container root at $ROOT (tests/package/nspawn_root.sh $BUILD)"
DEB=${KESTROVA_DEB:-$(ls "$BUILD"/deb/kestrova_*.deb 2>/dev/null | head -n 1)}
[ -f "$DEB" ] || cannot "no package: make deb, or KESTROVA_DEB=FILE"

# The manual's limits for N callers: 3 N + 100 tasks, 4 N + 500 descriptors, N x 10 MB.
mkdir -p "$WORK/share"
cp "$DEB" "$WORK/share/kestrova.deb"
cat >"$WORK/share/callers.conf" <<CONF
[Service]
ExecStart=
ExecStart=/usr/bin/kestrova-web --listen 127.0.0.1:8080 --dir /var/lib/kestrova --max-callers $CALLERS --max-per-address $CALLERS --log - --door-log -
TasksMax=$((3 * CALLERS + 100))
LimitNOFILE=$((4 * CALLERS + 500))
MemoryMax=$((CALLERS * 10))M
CONF

container_boot "kestrova-load-$$" "$WORK/share"
case "$CONTAINER_STATE" in
running | degraded) ;;
*) cannot "the container's systemd is [$CONTAINER_STATE]" ;;
esac

inside dpkg -i /mnt/share/kestrova.deb >"$WORK/dpkg.log" 2>&1 || { cat "$WORK/dpkg.log" >&2; cannot "dpkg -i failed"; }
inside kestrova-mkdb sample --name METRO --homes 2000 --out /var/lib/kestrova >/dev/null
inside mkdir -p /etc/systemd/system/kestrova-web.service.d
inside cp /mnt/share/callers.conf /etc/systemd/system/kestrova-web.service.d/callers.conf
inside systemctl daemon-reload
inside systemctl enable --now kestrova-web.service 2>/dev/null
for _ in $(seq 100); do
  code=$(inside curl -s -o /dev/null -w '%{http_code}' http://127.0.0.1:8080/ || true)
  [ "$code" = 200 ] && break
  sleep 0.1
done
[ "$code" = 200 ] || { inside journalctl -u kestrova-web.service --no-pager | tail -n 20 >&2; cannot "kestrova-web does not answer"; }

# The server's process as the host sees it: the kestrova-web in the container's PID namespace
# whose PID there is the unit's main PID.
MAIN=$(inside systemctl show -p MainPID --value kestrova-web.service)
SERVER=
for pid in $(pgrep -x kestrova-web); do
  [ "$(readlink "/proc/$pid/ns/pid")" = "$(readlink "/proc/$PID1/ns/pid")" ] || continue
  [ "$(awk '/^NSpid:/ { print $NF }' "/proc/$pid/status")" = "$MAIN" ] && SERVER=$pid
done
[ -n "$SERVER" ] || cannot "the server's process was not found"

# The unit's processes are the server and its doors (its children): the most tasks and the most
# memory (proportional set size) they held, sampled every 0.2 s while the calls run, and their
# CPU time from the host's /proc (the container's systemd keeps no accounting of its own where
# the host's cgroups are not delegated to it).
tree() { echo "$SERVER"; cat /proc/"$SERVER"/task/*/children 2>/dev/null | tr ' ' '\n' | grep . || true; }
sampler() {
  local pids doors tasks memory most_doors=0 most_tasks=0 most_memory=0
  while :; do
    pids=$(tree)
    doors=$(($(wc -w <<<"$pids") - 1))
    tasks=$(for pid in $pids; do echo /proc/"$pid"/task/*; done | wc -w)
    memory=$(for pid in $pids; do echo "/proc/$pid/smaps_rollup"; done | xargs cat 2>/dev/null |
      awk '/^Pss:/ { total += $2 } END { print total + 0 }')
    ((doors > most_doors)) && most_doors=$doors
    ((tasks > most_tasks)) && most_tasks=$tasks
    ((memory > most_memory)) && most_memory=$memory
    echo "$most_doors $most_tasks $most_memory" >"$WORK/most"
    sleep 0.2
  done
}
# CPU seconds of the server and of its reaped doors: utime + stime, cutime + cstime.
cpu_of_unit() {
  awk -v hz="$(getconf CLK_TCK)" '{ sub(/.*\) /, ""); printf "%.2f %.2f\n", ($12 + $13) / hz, ($14 + $15) / hz }' "/proc/$SERVER/stat"
}
echo "0 0 0" >"$WORK/most"
read -r server_cpu_before doors_cpu_before < <(cpu_of_unit)
sampler &
SAMPLER=$!
status=0
nsenter -t "$PID1" -n -- node "$TOP/bench/load_web.mjs" "$BUILD" "$CALLERS" \
  --url http://127.0.0.1:8080 --server-pid "$SERVER" || status=$?
kill "$SAMPLER" 2>/dev/null || true
wait "$SAMPLER" 2>/dev/null || true
SAMPLER=
read -r most_doors most_tasks most_memory <"$WORK/most"
# Every call ended and its door reaped before the CPU is read.
for _ in $(seq 300); do
  ended=$(inside journalctl -u kestrova-web.service --no-pager -o cat | grep -c ' ended: ' || true)
  [ "$ended" -ge "$CALLERS" ] && [ "$(tree | wc -l)" -eq 1 ] && break
  sleep 0.1
done
read -r server_cpu_after doors_cpu_after < <(cpu_of_unit)

echo "unit's limits:              TasksMax=$((3 * CALLERS + 100)) LimitNOFILE=$((4 * CALLERS + 500)) MemoryMax=$((CALLERS * 10))M"
echo "unit at most:               $most_doors doors, $most_tasks tasks, $((most_memory / 1024)) MiB (PSS of the server and its doors)"
echo "CPU time:                   server $(awk "BEGIN { printf \"%.2f\", $server_cpu_after - $server_cpu_before }") s, doors $(awk "BEGIN { printf \"%.2f\", $doors_cpu_after - $doors_cpu_before }") s"
echo "calls logged as ended:      $ended"
warnings=$(inside journalctl -u kestrova-web.service --no-pager -o cat | grep -c -e warning -e refused || true)
echo "warnings and refusals:      $warnings"
exit "$status"
