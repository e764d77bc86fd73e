#!/usr/bin/env bash
# A telnet caller whose link goes dead (every packet dropped, both ways) while the door writes
# the screen's clock each second: the door and the caller each in a network namespace of their
# own, joined by a veth pair, the caller's side dropping everything with nftables. The door's
# unacknowledged bytes give the line up within about a minute, well before the idle limit, and
# the call log says the line was lost. The service line is the telnet unit's, under the real
# systemd-socket-activate.
source "$(dirname "$0")/lib.sh"

if [ "$(id -u)" -ne 0 ] || ! command -v nft >/dev/null || ! command -v ip >/dev/null; then
  fail "needs root, ip (iproute2) and nft (nftables) for the network namespaces"
  finish
fi

DOOR_NS=kestrova-dead-door-$$
CALLER_NS=kestrova-dead-caller-$$
ACTIVATOR=
CALLER=
WEB_SERVER=
WEB_CALLER=
dead_line_cleanup() {
  for pid in $CALLER $WEB_CALLER $WEB_SERVER $ACTIVATOR; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  ip netns del "$DOOR_NS" 2>/dev/null || true
  ip netns del "$CALLER_NS" 2>/dev/null || true
  cleanup
}
trap dead_line_cleanup EXIT

ip netns add "$DOOR_NS"
ip netns add "$CALLER_NS"
ip -n "$DOOR_NS" link add door0 type veth peer name caller0 netns "$CALLER_NS"
ip -n "$DOOR_NS" addr add 10.231.0.1/30 dev door0
ip -n "$CALLER_NS" addr add 10.231.0.2/30 dev caller0
ip -n "$DOOR_NS" link set door0 up
ip -n "$CALLER_NS" link set caller0 up

"$SAMPLES" samples "$WORK/databases" >/dev/null
# The idle limit would end the call two minutes after the last key; the dead line ends first.
ip netns exec "$DOOR_NS" systemd-socket-activate --inetd --accept --listen 10.231.0.1:2323 -- \
  "$KESTROVA" --telnet --dir "$WORK/databases" --log "$WORK/call.log" --idle-minutes 2 \
  2>"$WORK/activator.err" &
ACTIVATOR=$!
listening() { ip netns exec "$DOOR_NS" ss -Hltn 'sport = :2323' | grep -q LISTEN; }
wait_until listening || fail "the door's port is not listening"

ip netns exec "$CALLER_NS" python3 "$E2E_DIR/dead_line_caller.py" 10.231.0.1 2323 \
  2>"$WORK/caller.err" >"$WORK/caller.out" &
CALLER=$!
at_menu() { grep -q "at the menu" "$WORK/caller.$1"; }
wait_until at_menu out || { fail "the caller did not reach the database menu: $(cat "$WORK/caller.out" "$WORK/caller.err")"; finish; }
pass "the telnet caller is at the database menu"

# A web caller the same way, where the build has kestrova-web: its WebSocket on the server's
# own TCP connection. Calling back is off, so that the lost line ends the call at once (with it
# on, the door would wait for the caller to call back; call_back_test tests that).
WEB=$(dirname "$KESTROVA")/tools/web/kestrova-web
if [ -x "$WEB" ]; then
  ip netns exec "$DOOR_NS" "$WEB" --listen 10.231.0.1:8080 --dir "$WORK/databases" \
    --kestrova "$KESTROVA" --page-dir "$(dirname "$WEB")/page" --idle-minutes 2 \
    --resume-minutes 0 --log - \
    2>"$WORK/web.log" &
  WEB_SERVER=$!
  web_listening() { grep -q "listening on" "$WORK/web.log"; }
  wait_until web_listening || fail "kestrova-web did not listen: $(cat "$WORK/web.log")"
  ip netns exec "$CALLER_NS" python3 "$E2E_DIR/dead_line_caller.py" web 10.231.0.1 8080 \
    2>"$WORK/caller.web.err" >"$WORK/caller.web" &
  WEB_CALLER=$!
  if wait_until at_menu web; then
    pass "the web caller is at the database menu"
  else
    fail "the web caller did not reach the database menu: $(cat "$WORK/caller.web" "$WORK/caller.web.err")"
  fi
fi

# The link dies: nothing in or out on the caller's side.
ip netns exec "$CALLER_NS" nft -f - <<'NFT'
table inet dead_line {
  chain input { type filter hook input priority 0; policy drop; }
  chain output { type filter hook output priority 0; policy drop; }
}
NFT
web_ended() { [ -z "$WEB_SERVER" ] || grep -q " call 1 ended: " "$WORK/web.log"; }
ended() { grep -q ": end (" "$WORK/call.log" && web_ended; }
# Up to two and a half minutes, past the idle limit: the end lines say which came first.
set_deadline 150
while before_deadline && ! ended; do sleep 0.5; done
expect_equal() { if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: wanted [$2] got [$3]"; fi; }
expect_equal "the call log's end line" \
  'end (line lost), caller "", level 0, databases none, searches 0' \
  "$(sed -n 's/^.* node 1: \(end (.*)\) after [0-9:]*\(, .*\)$/\1\2/p' "$WORK/call.log")"
# The server's word for it (the system's reason in brackets: a time-out of the WebSocket's pings
# or of the unacknowledged data, whichever came first).
if [ -n "$WEB_SERVER" ]; then
  expect_equal "kestrova-web's end line" "call 1 ended: line lost" \
    "$(grep -o ' call 1 ended: [a-z ]*' "$WORK/web.log" | sed 's/^ //; s/ $//')"
fi
finish
