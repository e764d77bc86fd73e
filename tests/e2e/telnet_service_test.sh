#!/usr/bin/env bash
# The telnet service as systemd runs it: the ExecStart= line of kestrova-telnet@.service, word
# for word, under the real systemd-socket-activate in inetd mode on a loopback port, one
# Kestrova per connection. As root, in a private mount namespace, this build's program and the
# test's databases are placed at the very paths the line names (over overlays, so nothing
# reaches the machine); otherwise the line runs with those two paths pointed at them; a caller with Debian's telnet client in tmux goes from
# the colour question to a search, the short list and both long-view pages, and leaves; the
# call log reaches standard error, as the journal would get it.
source "$(dirname "$0")/lib.sh"

UNIT_DIR=$(dirname "$KESTROVA")/systemd
SERVICE=$UNIT_DIR/kestrova-telnet@.service
SOCKET_UNIT=$UNIT_DIR/kestrova-telnet.socket

# The service line as the unit file has it.
exec_start=$(sed -n 's/^ExecStart=//p' "$SERVICE")
read -r -a words <<<"$exec_start"
if [[ "${words[0]}" == */bin/kestrova ]] &&
  [ "${words[*]:1}" = "--telnet --dir /var/lib/kestrova --log - --idle-minutes 10 --call-minutes 119" ]; then
  pass "ExecStart= runs: $exec_start"
else
  fail "ExecStart= is [$exec_start]"
fi
expect_line() { if grep -qxF -- "$2" "$1"; then pass "$(basename "$1"): $2"; else fail "$(basename "$1") lacks [$2]"; fi; }
for line in Accept=yes MaxConnections=64 MaxConnectionsPerSource=8 ListenStream=23; do
  expect_line "$SOCKET_UNIT" "$line"
done
for line in StandardInput=socket StandardOutput=socket StandardError=journal User=kestrova \
  ReadOnlyPaths=/var/lib/kestrova ProtectSystem=strict ProtectHome=yes NoNewPrivileges=yes \
  PrivateTmp=yes RestrictAddressFamilies=none MemoryMax=64M TasksMax=8 RuntimeMaxSec=2h \
  CollectMode=inactive-or-failed; do
  expect_line "$SERVICE" "$line"
done

# The sandbox as systemd rates it: what is left is the host's root directory and the clock
# device ProtectClock= itself allows for reading.
security=$(systemd-analyze security --offline=yes --no-pager "$SERVICE" 2>&1 | grep -E '^✗|Overall' | sed 's/  */ /g')
expected_security="✗ RootDirectory=/RootImage= Service runs within the host's root directory 0.1
✗ DeviceAllow= Service has a device ACL with some special devices: char-rtc:r 0.1
→ Overall exposure level for kestrova-telnet@i.service: 0.2 SAFE 😀"
if [ "$security" = "$expected_security" ]; then pass "systemd-analyze security: 0.2 SAFE"; else fail "systemd-analyze security: [$security]"; fi

DATABASES=$WORK/var/lib/kestrova
make_acceptance_databases "$DATABASES"
PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
ACTIVATE=(systemd-socket-activate --inetd --accept --listen "127.0.0.1:$PORT" --)

# Runs the activator with the line as it stands, this build's program and the test's databases
# at the paths it names: each path's directory gets an overlay on a private tmpfs, the file or
# directory a bind mount.
exact_line() {
  # shellcheck disable=SC2016
  exec unshare --mount --propagation private bash -euc '
    layers=$1 program=$2 databases=$3 program_path=$4; shift 4
    mount -t tmpfs kestrova-test "$layers"
    place() {  # place SOURCE TARGET: SOURCE seen at TARGET
      local dir n=$RANDOM; dir=$(dirname "$2")
      mkdir -p "$layers/$n/upper" "$layers/$n/work"
      mount -t overlay overlay -o "lowerdir=$dir,upperdir=$layers/$n/upper,workdir=$layers/$n/work" "$dir"
      if [ -d "$1" ]; then mkdir -p "$2"; else touch "$2"; fi
      mount --bind "$1" "$2"
    }
    place "$databases" /var/lib/kestrova
    place "$program" "$program_path"
    exec "$@"
  ' _ "$WORK/layers" "$KESTROVA" "$DATABASES" "${words[0]}" "${ACTIVATE[@]}" "${words[@]}"
}

cd /
mkdir -p "$WORK/layers"
if [ "$(id -u)" -eq 0 ] && unshare --mount --propagation private true 2>/dev/null; then
  MODE=exact
  exact_line 2>"$WORK/service.err" &
else
  # The same words, with the program's path and the databases' directory pointed at this
  # build and the test's databases.
  MODE=mapped
  service=("$KESTROVA")
  for word in "${words[@]:1}"; do service+=("${word//\/var\/lib\/kestrova/$DATABASES}"); done
  "${ACTIVATE[@]}" "${service[@]}" 2>"$WORK/service.err" &
fi
ACTIVATOR=$!
trap 'kill "$ACTIVATOR" 2>/dev/null; cleanup' EXIT
for _ in $(seq 1 100); do grep -q "^Listening on 127.0.0.1:$PORT" "$WORK/service.err" && break; sleep 0.1; done
grep -q "^Listening on 127.0.0.1:$PORT" "$WORK/service.err" || { cat "$WORK/service.err"; fail "systemd-socket-activate is not listening"; finish; }
pass "systemd-socket-activate listens on 127.0.0.1:$PORT ($MODE line)"

# Waits (up to 10 s) until the screen no longer shows the text.
wait_gone() {
  for _ in $(seq 1 100); do screen_text | grep -qF -- "$1" || return 0; sleep 0.1; done
  fail "screen still shows [$1]"
}

start_shell "$WORK"
type_line "clear; telnet 127.0.0.1 $PORT; echo telnet-ended-\$?"
snap_when "Do you have a color monitor"
expect_row 12 "                   Do you have a color monitor Y or N"
snap_when "Kestrova Version 2.11" Y
expect_row 1 "                             Kestrova Version 2.11"
snap_when "Security Level, Time Limits" x
expect_row 5 " Security Level -  0"
expect_row 8 " The address of homes are NOT available to users under security level 30."
snap_when "Description Of Database" x
# Box lines as UTF-8: the character set was found by asking the caller's terminal.
expect_rows 1 <<ROWS
┌─────────────────────────────────────────────────────────────────────────────┐
│Database     Homes  Date      Description Of Database              ##:##:##xm│
│------------ -----  --------  -----------------------------------------------│
│ACCEPT.HMS      21  $(file_date "$DATABASES/ACCEPT.HMS")->Acceptance homes of Portland                   │
│SMALL.HMS        1  $(file_date "$DATABASES/SMALL.HMS")  One small home                                 │
│   Acceptance filler on-line                                                 │
ROWS
expect_row 20 "  Press <U>p <D>own to select database, ENTER to use, or Go <B>ack to the BBS"

# Three bedrooms or more, searched; the short list and both pages of the first home.
snap_when "Search Database For Matches" Enter
snap_when "<B>ack" 3
keys R R R Enter
wait_for "3 or more." >/dev/null || fail "bedrooms not set"
snap_when "Search Complete" Enter
expect_row 6 "│*(3) # Of Bedrooms  - 3 or more.             │  │# Of Bedroom Matches -  21   │"
expect_row 16 "This must equal 1 or more to <V>iew homes --->    Homes Matching All   -  21"
keys x
wait_gone "Search Complete"
keys d Enter
snap_when "View Menu"
snap_when "Total Homes" S
expect_rows 1 <<'ROWS'
   #   Price Street Street Name          City                 Style   Bed SQFT

   1  105000    101 ASK SYSOP FOR ACCESS Portland             Ranch    4  1510
   2  110000    102 ASK SYSOP FOR ACCESS Portland             Ranch    5  1520
ROWS
expect_row 23 "Total Homes =  21            <N>ext Screen, <R>elist From #1 <Q>uit"
snap_when "View Menu" Q
snap_when "Page 1 of 2" L
expect_row 6 "Price      Address                       City                  Page Column Row"
expect_row 7 "\$ 105000    101 NE ASK SYSOP FOR ACCESS  Portland              612  C      2"
expect_row 11 "# Of Bedrooms      -  4             Lot Description (A) - Corner"
snap_when "Page 2 of 2" O
expect_row 3 "Living Room Description  - Large        Master Bed Description   - Suite"
expect_row 22 "                              Home Number -     1"
snap_when "View Menu" q
snap_when "Search Database For Matches" q
snap_when "Description Of Database" B
keys B
snap_when "telnet-ended-"
if grep -q "Connection closed by foreign host." "$SNAP_TEXT"; then pass "the door ended the connection"; else fail "no end of connection"; fi

# One Kestrova was started for the connection, and its call log went to standard error.
doors=$(grep -c "^Spawned " "$WORK/service.err" || true)
if [ "$doors" = 1 ]; then pass "one door for one connection"; else fail "doors started: $doors"; fi
if [ "$MODE" = exact ]; then
  spawned=$(sed -n 's/^Spawned \(.*\) as PID [0-9]*\.$/\1/p' "$WORK/service.err")
  if [ "$spawned" = "${words[0]} ($exec_start)" ]; then pass "spawned exactly: $exec_start"; else fail "spawned [$spawned]"; fi
fi
calls=$(grep -E "^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} node 1: " "$WORK/service.err" | cut -d' ' -f3- | sed 's/after [0-9:]*,/after #,/')
expected_calls='node 1: start, caller "", level 0, minutes left 0
node 1: end (quit) after #, caller "", level 0, databases "ACCEPT.HMS", searches 1'
if [ "$calls" = "$expected_calls" ]; then pass "the call log on standard error"; else fail "call log: [$calls]"; cat "$WORK/service.err"; fi
if grep -q "^Child [0-9]* died with code 0$" "$WORK/service.err"; then pass "the door ended with status 0"; else fail "door status"; cat "$WORK/service.err"; fi
finish
