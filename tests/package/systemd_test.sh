#!/usr/bin/env bash
# systemd_test.sh BUILD: the Debian package under a real systemd. systemd-nspawn boots the
# Debian 12 root of BUILD/nspawn-root (tests/package/nspawn_root.sh makes it) on a throwaway
# overlay, and the package goes through what a board's machine does to it: installed (nothing
# starts), the services enabled (telnet and web callers get through), upgraded under an open
# telnet call and a web call, the nightly refresh run under callers and from feeds, removed,
# purged. The callers are Debian's telnet (driven by what it reads, tests/package/telnet_caller.py)
# and curl, and a WebSocket spoken by bash. Every wait is for the thing awaited (a listener, a
# unit's state, a caller's text), with a bound; a failed check ends the test at once with the
# container's journal of the package's units. Not root, it is skipped; as root where nspawn
# cannot run, it fails and says why.
set -euo pipefail

TOP=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "$1" && pwd)
ROOT=$BUILD/nspawn-root
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-systemd.XXXXXX")
FEED_PID=
cleanup() {
  if [ -n "$FEED_PID" ]; then kill "$FEED_PID" 2>/dev/null || true; wait "$FEED_PID" 2>/dev/null || true; fi
  container_stop
  rm -rf "$WORK"
}
trap cleanup EXIT
. "$TOP/tests/package/container_lib.sh"
# why: what the container's journal says of the package's units, and dpkg's output.
why() {
  if [ -n "$PID1" ]; then
    echo "--- the container's journal of kestrova's units, its last 80 lines"
    inside journalctl --no-pager -o short-monotonic -n 80 -u 'kestrova*' 2>&1 || true
    echo "--- the container's journal, its last 40 lines"
    inside journalctl --no-pager -o short-monotonic -n 40 2>&1 || true
    echo "--- the package's units"
    inside systemctl list-units --all --no-pager --no-legend 'kestrova*' 2>&1 || true
  fi
  echo "--- dpkg's output"
  cat "$WORK/dpkg.log" 2>/dev/null || true
}
fail() {
  echo "FAIL: $*"
  why
  exit 1
}
pass() { echo "ok: $*"; }
expect() { if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: wanted [$2] got [$3]"; fi; }
cannot() { echo "FAIL: $*"; exit 1; }

# Skipped (status 77) for a user who is not root; as root, whatever keeps nspawn from running fails.
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: booting the package's container with systemd-nspawn needs root"
  exit 77
fi
command -v systemd-nspawn >/dev/null || cannot "systemd-nspawn is missing (package systemd-container)"
[ -f "$ROOT/.kestrova-root" ] || cannot "no container root at $ROOT (tests/package/nspawn_root.sh)"

# The package: the one KESTROVA_DEB names (a file, or the folder `make deb` wrote), or built.
if [ -d "${KESTROVA_DEB:-}" ]; then
  DEB=$(ls "$KESTROVA_DEB"/kestrova_*.deb)
elif [ -n "${KESTROVA_DEB:-}" ]; then
  DEB=$(readlink -f "$KESTROVA_DEB")
else
  DEB=$(bash "$TOP/tools/make_deb.sh" "$WORK/deb" | tail -n 1)
fi
VERSION=$(dpkg-deb -f "$DEB" Version)
# The upgrade: the same package under a later version.
mkdir -p "$WORK/share" "$WORK/repack"
cp "$DEB" "$WORK/share/kestrova.deb"
dpkg-deb -R "$DEB" "$WORK/repack/tree"
sed -i "s/^Version: .*/Version: $VERSION+1/" "$WORK/repack/tree/DEBIAN/control"
dpkg-deb -b "$WORK/repack/tree" "$WORK/share/kestrova-upgrade.deb" >/dev/null

# The container: its own network (loopback only), the package's folder read-only at /mnt/share.
# A machine name of this tree's and this run's own: other trees' tests may boot theirs meanwhile.
container_boot "kestrova-$(basename "$TOP" | tr -c 'A-Za-z0-9\n' - | cut -c 1-30)-$$" "$WORK/share"
# sh SCRIPT: a shell script in the container; its standard output.
sh_inside() { inside bash -c "$1"; }
case "$CONTAINER_STATE" in
running | degraded) pass "systemd booted in the container ($CONTAINER_STATE)" ;;
*) cannot "the container's systemd is [$CONTAINER_STATE]" ;;
esac

UNITS=(kestrova-telnet.socket kestrova-web.service kestrova-refresh.timer)
# settled UNIT...: the units' states on one line, once none of them is on its way (activating,
# deactivating, reloading); a minute at most.
settled() {
  local states=
  for _ in $(seq 600); do
    states=$(inside systemctl is-active "$@" | paste -s -d ' ' || true)
    [[ "$states" == *activating* || "$states" == *reloading* ]] || break
    sleep 0.1
  done
  echo "$states"
}
# active: the three units' states on one line, settled.
active() { settled "${UNITS[@]}"; }
# listening PORT: whether something in the container listens on TCP port PORT.
listening() {
  inside cat /proc/net/tcp /proc/net/tcp6 2>/dev/null |
    awk -v port="$(printf ':%04X' "$1")" '$2 ~ port "$" && $4 == "0A" { found = 1 } END { exit !found }'
}
# wait_listening PORT: until something listens on PORT, a minute at most.
wait_listening() {
  for _ in $(seq 600); do
    listening "$1" && return 0
    sleep 0.1
  done
  return 1
}
# caller STEP...: a telnet caller in the container that goes by what it reads (the steps of
# telnet_caller.py, each text waited for 90 s at most); what it read on standard output, why it
# stopped short (when it did) on standard error.
caller() {
  python3 "$TOP/tests/package/telnet_caller.py" 90 "$@" -- nsenter -t "$PID1" -a \
    env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 HOME=/root telnet 127.0.0.1 23
}
# telnet_answer: what a telnet caller reads until the door's first question (or a refusal),
# escape sequences taken out.
telnet_answer() {
  { caller 'Do you have a color monitor Y or N|Connection refused' 2>/dev/null || true; } |
    sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' | tr -d '\r' |
    grep -o -e 'Do you have a color monitor Y or N' -e 'Connection refused' -e 'Connected to 127.0.0.1' |
    paste -s -d ' ' || true
}
# page: the status of kestrova-web's page (000: nothing answered).
page() { sh_inside 'curl -s -o /dev/null -w "%{http_code}" http://127.0.0.1:8080/' || true; }
# served_page: the status of the page once kestrova-web listens.
served_page() {
  wait_listening 8080 || true
  page
}
TELNET_DOOR="Connected to 127.0.0.1 Do you have a color monitor Y or N"
TELNET_NONE="Connection refused"

# --- installed: nothing enabled, nothing started.
expect "dpkg -i" "0" "$(inside dpkg -i /mnt/share/kestrova.deb >"$WORK/dpkg.log" 2>&1; echo $?)"
expect "installed: nothing active" "inactive inactive inactive" "$(active)"
expect "installed: nothing enabled" "disabled disabled disabled" \
  "$(inside systemctl is-enabled "${UNITS[@]}" | paste -s -d ' ')"
expect "installed: telnet finds no listener" "$TELNET_NONE" "$(telnet_answer)"
expect "installed: no web page" "000" "$(page)"
expect "the databases' directory belongs to the refresh" "kestrova-refresh kestrova-refresh 755" \
  "$(inside stat -c '%U %G %a' /var/lib/kestrova)"

# --- enabled and started, with the sample databases in place.
inside kestrova-mkdb samples /var/lib/kestrova >/dev/null
inside systemctl enable --now kestrova-telnet.socket kestrova-web.service 2>/dev/null
expect "enabled: socket and web active" "active active inactive" "$(active)"
expect "enabled: a telnet caller gets the door" "$TELNET_DOOR" "$(telnet_answer)"
expect "enabled: the web page" "200" "$(served_page)"

# A burst of connections, as bots send to port 23: 300 opened within a second from the
# container's own loopback (run from here in its network namespace), then closed. The socket
# stays up through it, and once the burst's doors have ended a caller gets the door again.
nsenter -t "$PID1" -n python3 - <<'PYTHON'
import socket
burst = []
for _ in range(300):
    burst.append(socket.create_connection(("127.0.0.1", 23), timeout=5))
for sock in burst:
    sock.close()
PYTHON
# systemd logs every connection it turns away: on a loaded machine its journal may take a while.
for _ in $(seq 1200); do
  [ "$(inside systemctl show -p NConnections --value kestrova-telnet.socket 2>/dev/null)" = 0 ] &&
    [ -z "$(inside systemctl list-units --no-legend 'kestrova-telnet@*' 2>/dev/null)" ] && break
  sleep 0.1
done
inside journalctl --sync
expect "after a burst of 300 connections: the socket is active" "active" \
  "$(inside systemctl is-active kestrova-telnet.socket || true)"
expect "after a burst of 300 connections: a telnet caller gets the door" "$TELNET_DOOR" "$(telnet_answer)"

# An open telnet call and an open web call, both left waiting through the upgrade.
sh_inside 'sleep 120 | telnet 127.0.0.1 23 >/tmp/call.txt 2>&1 & disown'
# shellcheck disable=SC2016
sh_inside '
  exec 3<>/dev/tcp/127.0.0.1/8080
  printf "GET /call HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nOrigin: http://127.0.0.1:8080\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n" >&3
  timeout 120 cat <&3 >/tmp/web-call.bin & disown'
# The door may take a while to start on a loaded machine: up to a minute.
call_pid=
for _ in $(seq 600); do
  call_pid=$(inside systemctl show -p MainPID --value 'kestrova-telnet@*.service' 2>/dev/null | grep -v '^0$' | head -n 1 || true)
  [ -n "$call_pid" ] && break
  sleep 0.1
done
if [ -n "$call_pid" ]; then
  pass "a telnet call is open (door $call_pid)"
else
  fail "no telnet call's door is running"
fi
for _ in $(seq 600); do
  sh_inside 'grep -qa "Do you have a color monitor Y or N" /tmp/call.txt' && break
  sleep 0.1
done
for _ in $(seq 600); do sh_inside 'grep -qa "101 Switching Protocols" /tmp/web-call.bin' && break; sleep 0.1; done
expect "a web call is open" "HTTP/1.1 101 Switching Protocols" \
  "$(sh_inside 'head -n 1 /tmp/web-call.bin | tr -d "\r"')"
web_pid=$(inside systemctl show -p MainPID --value kestrova-web.service)
# The timer enabled but not started: an upgrade leaves it so.
inside systemctl enable kestrova-refresh.timer 2>/dev/null

# --- upgraded: what ran runs again, on the new programs; the telnet call goes on.
expect "dpkg -i of the later version" "0" \
  "$(inside dpkg -i /mnt/share/kestrova-upgrade.deb >>"$WORK/dpkg.log" 2>&1; echo $?)"
expect "upgraded: the package's version" "$VERSION+1" "$(inside dpkg-query -W -f '${Version}' kestrova)"
expect "upgraded: socket and web active, the timer enabled but stopped as before" \
  "active active inactive" "$(active)"
expect "upgraded: a telnet caller gets the door" "$TELNET_DOOR" "$(telnet_answer)"
expect "upgraded: the web page" "200" "$(served_page)"
new_web_pid=$(inside systemctl show -p MainPID --value kestrova-web.service)
# The timer enabled but not started: an upgrade leaves it so.
inside systemctl enable kestrova-refresh.timer 2>/dev/null
[ "$new_web_pid" != "$web_pid" ] && pass "kestrova-web was restarted" ||
  fail "kestrova-web still runs as $web_pid"
expect "the restarted kestrova-web runs the installed program" "/usr/bin/kestrova-web" \
  "$(inside readlink "/proc/$new_web_pid/exe")"
expect "the open telnet call's door still runs" "0" "$(inside kill -0 "$call_pid" 2>/dev/null; echo $?)"
expect "the open telnet call still has its door's question" "Do you have a color monitor Y or N" \
  "$(sh_inside 'tr -d "\r" </tmp/call.txt' | sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' | grep -o 'Do you have a color monitor Y or N' | head -n 1)"
for _ in $(seq 600); do
  sh_inside 'grep -qa "The board is closing. Please call again later." /tmp/web-call.bin' && break
  sleep 0.1
done
if sh_inside 'grep -qa "The board is closing. Please call again later." /tmp/web-call.bin'; then
  pass "the web caller got the closing notice"
else
  echo "--- the web call's last bytes"
  sh_inside 'tail -c 300 /tmp/web-call.bin | od -c | tail -n 12'
  fail "the web caller got no closing notice"
fi

# --- the nightly refresh: METRO and OREGON swap their homes three times over, callers on-line
# meanwhile.
sh_inside '
  mkdir -p /srv/listings /etc/kestrova
  kestrova-mkdb export OREGON --dir /var/lib/kestrova --out /srv/listings/oregon.csv
  kestrova-mkdb export METRO --dir /var/lib/kestrova --out /srv/listings/metro.csv
  {
    echo "# the two swap, and back, again and again (long enough for callers to come meanwhile)"
    for _ in 1 2 3 4 5 6 7 8; do
      echo "METRO /srv/listings/oregon.csv"
      echo "OREGON /srv/listings/metro.csv"
      echo "METRO /srv/listings/metro.csv"
      echo "OREGON /srv/listings/oregon.csv"
    done
    echo "METRO /srv/listings/oregon.csv"
    echo "OREGON /srv/listings/metro.csv --description \"Oregon, refreshed\""
    echo "NOWHERE /srv/listings/none.csv --description Nowhere"
  } >/etc/kestrova/refresh.conf' >/dev/null 2>&1
# A caller: the colour question, the opening and access screens, the database menu's two
# counts, then the first database opened (a door that chooses a database while a build runs
# is given the old pair or the new one, never half of each, and takes no lock), each key once
# the screen before it has come.
CALL_STEPS=('Do you have a color monitor Y or N' =Y 'Press Any Key To Continue' =x
  'Security Level' 'Press Any Key To Continue' =x 'Description Of Database'
  '~METRO\.HMS +[0-9]+' '~OREGON\.HMS +[0-9]+' '=\r' 'Search Database For Matches|could not be opened')
caller_saw() {
  sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$1" | tr -d '\r' |
    grep -ao -e 'METRO.HMS *[0-9]*' -e 'OREGON.HMS *[0-9]*' -e 'Search Database For Matches' \
      -e 'could not be opened' | sed 's/ \+/ /' | sort -u | paste -s -d ' ' || true
}
# call FILE: one such call; what it read in FILE, why it stopped short (if it did) in FILE.why.
call() { caller "${CALL_STEPS[@]}" >"$1" 2>"$1.why" || true; }
# refresh_state: the refresh's state; refresh_started: once it has left "inactive" (a minute at
# most); refresh_ended: once it is no longer "activating" (five minutes at most).
refresh_state() { inside systemctl is-active kestrova-refresh.service || true; }
refresh_started() {
  for _ in $(seq 600); do
    [ "$(refresh_state)" != inactive ] && return 0
    sleep 0.1
  done
  return 1
}
refresh_ended() {
  for _ in $(seq 3000); do
    [ "$(refresh_state)" != activating ] && return 0
    sleep 0.1
  done
  return 1
}
# refresh_log: the log lines of the refresh's last run, once its closing line is in the journal
# (journald may take its time on a loaded machine); a minute at most.
refresh_log() {
  local id lines=
  id=$(inside systemctl show -p InvocationID --value kestrova-refresh.service)
  for _ in $(seq 600); do
    lines=$(inside journalctl _SYSTEMD_INVOCATION_ID="$id" -o cat --no-pager |
      grep -e '^[A-Z]*: ' -e '^kestrova-refresh: ' || true)
    grep -q '^kestrova-refresh: ' <<<"$lines" && break
    sleep 0.1
  done
  printf '%s\n' "$lines"
}
inside systemctl start --no-block kestrova-refresh.service
refresh_started || fail "the refresh did not start"
# Callers while it runs, four at a time (within the socket's 8 connections from one address):
# each comes when the one four before it has ended.
callers=0 caller_pids=()
while [ "$(refresh_state)" = activating ] && [ "$callers" -lt 40 ]; do
  [ "$callers" -lt 4 ] || wait "${caller_pids[callers - 4]}" || true
  callers=$((callers + 1))
  call "$WORK/caller.$callers" &
  caller_pids+=($!)
done
for pid in "${caller_pids[@]}"; do wait "$pid" || true; done
refresh_ended || fail "the refresh still runs after five minutes"
[ "$callers" -ge 4 ] && pass "$callers callers called during the rebuild" ||
  fail "only $callers callers called during the rebuild"
for number in $(seq "$callers"); do
  saw=$(caller_saw "$WORK/caller.$number")
  case "$saw" in
  "METRO.HMS 2000 OREGON.HMS 20000 Search Database For Matches" | \
    "METRO.HMS 20000 OREGON.HMS 20000 Search Database For Matches" | \
    "METRO.HMS 20000 OREGON.HMS 2000 Search Database For Matches" | \
    "METRO.HMS 2000 OREGON.HMS 2000 Search Database For Matches") ;;
  *)
    cat "$WORK/caller.$number.why"
    sed 's/\x1b\[[0-9;?]*[A-Za-z]/ /g' "$WORK/caller.$number" | tr -s ' \r\n' ' ' | tail -c 800
    echo
    fail "caller $number during the rebuild saw [$saw]"
    ;;
  esac
done
expect "the refresh ended failed (one database kept)" "failed" "$(refresh_state)"
expect "the refresh's limit: a night's run ends after four hours" "4h" \
  "$(inside systemctl show -p TimeoutStartUSec --value kestrova-refresh.service)"
expect "the refresh's log" "METRO: rebuilt from /srv/listings/oregon.csv: 2000 homes before, 20000 after; values that matched no label: none
OREGON: rebuilt from /srv/listings/metro.csv: 20000 homes before, 2000 after; values that matched no label: none
METRO: rebuilt from /srv/listings/metro.csv: 20000 homes before, 2000 after; values that matched no label: none
OREGON: rebuilt from /srv/listings/oregon.csv: 2000 homes before, 20000 after; values that matched no label: none
METRO: rebuilt from /srv/listings/oregon.csv: 2000 homes before, 20000 after; values that matched no label: none
OREGON: rebuilt from /srv/listings/metro.csv: 20000 homes before, 2000 after; values that matched no label: none
METRO: rebuilt from /srv/listings/metro.csv: 20000 homes before, 2000 after; values that matched no label: none
OREGON: rebuilt from /srv/listings/oregon.csv: 2000 homes before, 20000 after; values that matched no label: none
METRO: rebuilt from /srv/listings/oregon.csv: 2000 homes before, 20000 after; values that matched no label: none
OREGON: rebuilt from /srv/listings/metro.csv: 20000 homes before, 2000 after; values that matched no label: none
METRO: rebuilt from /srv/listings/metro.csv: 20000 homes before, 2000 after; values that matched no label: none
OREGON: rebuilt from /srv/listings/oregon.csv: 2000 homes before, 20000 after; values that matched no label: none
METRO: rebuilt from /srv/listings/oregon.csv: 2000 homes before, 20000 after; values that matched no label: none
OREGON: rebuilt from /srv/listings/metro.csv: 20000 homes before, 2000 after; values that matched no label: none
METRO: rebuilt from /srv/listings/metro.csv: 20000 homes before, 2000 after; values that matched no label: none
OREGON: rebuilt from /srv/listings/oregon.csv: 2000 homes before, 20000 after; values that matched no label: none
METRO: rebuilt from /srv/listings/oregon.csv: 2000 homes before, 20000 after; values that matched no label: none
OREGON: rebuilt from /srv/listings/metro.csv: 20000 homes before, 2000 after; values that matched no label: none
METRO: rebuilt from /srv/listings/metro.csv: 20000 homes before, 2000 after; values that matched no label: none
OREGON: rebuilt from /srv/listings/oregon.csv: 2000 homes before, 20000 after; values that matched no label: none
METRO: rebuilt from /srv/listings/oregon.csv: 2000 homes before, 20000 after; values that matched no label: none
OREGON: rebuilt from /srv/listings/metro.csv: 20000 homes before, 2000 after; values that matched no label: none
METRO: rebuilt from /srv/listings/metro.csv: 20000 homes before, 2000 after; values that matched no label: none
OREGON: rebuilt from /srv/listings/oregon.csv: 2000 homes before, 20000 after; values that matched no label: none
METRO: rebuilt from /srv/listings/oregon.csv: 2000 homes before, 20000 after; values that matched no label: none
OREGON: rebuilt from /srv/listings/metro.csv: 20000 homes before, 2000 after; values that matched no label: none
METRO: rebuilt from /srv/listings/metro.csv: 20000 homes before, 2000 after; values that matched no label: none
OREGON: rebuilt from /srv/listings/oregon.csv: 2000 homes before, 20000 after; values that matched no label: none
METRO: rebuilt from /srv/listings/oregon.csv: 2000 homes before, 20000 after; values that matched no label: none
OREGON: rebuilt from /srv/listings/metro.csv: 20000 homes before, 2000 after; values that matched no label: none
METRO: rebuilt from /srv/listings/metro.csv: 20000 homes before, 2000 after; values that matched no label: none
OREGON: rebuilt from /srv/listings/oregon.csv: 2000 homes before, 20000 after; values that matched no label: none
METRO: rebuilt from /srv/listings/oregon.csv: 2000 homes before, 20000 after; values that matched no label: none
OREGON: rebuilt from /srv/listings/metro.csv: 20000 homes before, 2000 after; values that matched no label: none
NOWHERE: kept as it was (no homes), /srv/listings/none.csv not built: kestrova-mkdb: cannot read /srv/listings/none.csv: no such file; nothing written
kestrova-refresh: 34 database(s) rebuilt, 1 kept as they were" \
  "$(refresh_log)"
call "$WORK/caller.after"
expect "after the refresh a caller sees the new counts" \
  "METRO.HMS 20000 OREGON.HMS 2000 Search Database For Matches" "$(caller_saw "$WORK/caller.after")"
expect "the rebuilt databases: the refresh's, readable by all" "kestrova-refresh 644 kestrova-refresh 644" \
  "$(inside stat -c '%U %a' /var/lib/kestrova/METRO.HMS /var/lib/kestrova/METRO.DAT | paste -s -d ' ')"
expect "the description the line gave, the requester kept" "OREGON: description: Oregon, refreshed
OREGON: requested by: Oregon Listing Svc" \
  "$(sh_inside 'kestrova-mkdb export OREGON --dir /var/lib/kestrova 2>&1 >/dev/null | tail -n 2')"

# --- the nightly refresh from feeds, through the unit's sandbox: the fetch test's listing service
# listens on the container's own loopback (run from here in its network namespace), with a
# certificate from a CA made here; one feed is read, one refuses the token and keeps its database.
mkdir "$WORK/feed"
(
  cd "$WORK/feed"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
    -subj /CN=test-ca -keyout test-ca.key -out test-ca.pem 2>/dev/null
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=127.0.0.1 \
    -keyout server.key -out server.csr 2>/dev/null
  printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n' >server.ext
  openssl x509 -req -in server.csr -CA test-ca.pem -CAkey test-ca.key -CAcreateserial -days 2 \
    -extfile server.ext -out server.pem 2>/dev/null
)
nsenter -t "$PID1" -n python3 "$TOP/tests/mkdb/feed_server.py" "$WORK/feed/server.pem" \
  "$WORK/feed/server.key" "$WORK/feed/port" "$WORK/feed/requests.log" &
FEED_PID=$!
for _ in $(seq 600); do [ -s "$WORK/feed/port" ] && break; sleep 0.1; done
[ -s "$WORK/feed/port" ] || fail "the test's listing service did not start"
FEED="https://127.0.0.1:$(cat "$WORK/feed/port")"
inside bash -c 'cat >/etc/kestrova/feed-ca.pem' <"$WORK/feed/test-ca.pem"
printf 'file-token-123\n' | inside bash -c 'install -m 600 -o kestrova-refresh -g kestrova-refresh \
  /dev/null /etc/kestrova/ames.token && cat >/etc/kestrova/ames.token'
printf '%s\n' "AMES $FEED/ok/Property --token-file /etc/kestrova/ames.token --ca-file /etc/kestrova/feed-ca.pem --description \"Ames feed\"" \
  "METRO $FEED/unauthorized/Property --token-file /etc/kestrova/ames.token --ca-file /etc/kestrova/feed-ca.pem" |
  inside bash -c 'cat >/etc/kestrova/refresh.conf'
inside systemctl reset-failed kestrova-refresh.service
inside systemctl start --no-block kestrova-refresh.service
refresh_started || fail "the refresh did not start again"
refresh_ended || fail "the refresh of two feeds still runs after five minutes"
expect "the refresh's log of two feeds" "AMES: rebuilt from $FEED/ok/Property: no homes before, 250 after; values that matched no label: 63 homes had a heating text that matched no heat label: 'Radiant' 63
METRO: kept as it was (20000 homes), $FEED/unauthorized/Property not built: kestrova-mkdb: page 1: the service refused the token (HTTP 401 Unauthorized); nothing written
kestrova-refresh: 1 database(s) rebuilt, 1 kept as they were" \
  "$(refresh_log)"
call "$WORK/caller.feed"
expect "after the feeds a caller sees METRO as it was" \
  "METRO.HMS 20000 OREGON.HMS 2000 Search Database For Matches" "$(caller_saw "$WORK/caller.feed")"
kill "$FEED_PID" 2>/dev/null || true
wait "$FEED_PID" 2>/dev/null || true
FEED_PID=

# The refresh's sandbox lets nothing listen: the one program of the package that would
# (kestrova-web) run in the refresh's place under the unit's own settings, by a drop-in.
sh_inside 'mkdir -p /run/systemd/system/kestrova-refresh.service.d
  printf "[Service]\nExecStart=\nExecStart=/usr/bin/timeout 5 /usr/bin/kestrova-web --listen 127.0.0.1:0 --dir /var/lib/kestrova --log -\n" \
    >/run/systemd/system/kestrova-refresh.service.d/listen.conf
  systemctl daemon-reload'
inside systemctl start kestrova-refresh.service 2>/dev/null || true
expect "under the refresh's sandbox nothing listens" \
  "kestrova-web: cannot listen on 127.0.0.1:0: Operation not permitted" \
  "$(inside journalctl -u kestrova-refresh.service -o cat --no-pager |
    grep -e '^kestrova-web: ' -e ' listening on ' | tail -n 1 | sed 's/^[0-9: -]*UTC - //')"
sh_inside 'rm -r /run/systemd/system/kestrova-refresh.service.d; systemctl daemon-reload'

# The timer started once: systemd keeps its last run in a stamp file from then on.
inside systemctl start kestrova-refresh.timer
expect "the started timer has its stamp" "yes" \
  "$(inside test -e /var/lib/systemd/timers/stamp-kestrova-refresh.timer && echo yes || echo no)"

# --- removed: nothing answers, nothing of the package runs.
expect "dpkg -r" "0" "$(inside dpkg -r kestrova >>"$WORK/dpkg.log" 2>&1; echo $?)"
expect "removed: nothing active" "inactive inactive inactive" "$(active)"
expect "removed: telnet finds no listener" "$TELNET_NONE" "$(telnet_answer)"
expect "removed: no web page" "000" "$(page)"
expect "removed: no process of the package left" "" \
  "$(inside pgrep -a -f '^/usr/bin/kestrova' || true)"
expect "removed: no telnet call's unit left" "" \
  "$(inside systemctl list-units --no-legend 'kestrova-telnet@*' || true)"

# --- purged: the programs' traces go, the databases stay.
expect "dpkg --purge" "0" "$(inside dpkg --purge kestrova >>"$WORK/dpkg.log" 2>&1; echo $?)"
# A timer's stamp left behind would make a reinstalled, enabled timer catch up a night at once.
expect "purged: the timer's stamp is gone" "no" \
  "$(inside test -e /var/lib/systemd/timers/stamp-kestrova-refresh.timer && echo yes || echo no)"
expect "purged: the databases stay" "AMES.DAT AMES.HMS METRO.DAT METRO.HMS OREGON.DAT OREGON.HMS PORTLAND.DAT PORTLAND.HMS" \
  "$(inside ls /var/lib/kestrova | paste -s -d ' ')"

echo "all checks under systemd passed"
