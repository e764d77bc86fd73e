#!/usr/bin/env bash
# A call the system has no room for: the door runs as a user of the test's own whose task limit
# (prlimit --nproc) leaves no room for the door's second thread, as TasksMax= of a full service
# does. The telnet caller is told the lines are busy and the door ends with status 3, its log
# saying why; kestrova-web, under a limit that starts the door but leaves it no thread, closes
# the call with the same words as a full board. The calls kestrova-web's start-up warning says a
# task or descriptor limit holds are the calls it serves.
source "$(dirname "$0")/lib.sh"

if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null || ! command -v prlimit >/dev/null; then
  fail "needs root, setpriv and prlimit (util-linux) to run the door as a user with a task limit"
  finish
fi
# A user id nobody else has, so the limit counts this test's tasks only.
TEST_UID=$((60000 + $$ % 5000))
AS_TEST_USER=(setpriv "--reuid=$TEST_UID" "--regid=$TEST_UID" --clear-groups)
chmod 755 "$WORK"
"$SAMPLES" samples "$WORK/databases" >/dev/null
touch "$WORK/call.log"
chown "$TEST_UID" "$WORK/call.log"

# LeakSanitizer starts a task of its own at the program's end, which the limit leaves no room
# for: in a build under the sanitizers the doors run without it. kestrova-web gives its doors an
# environment of their own, so there its doors cannot be told: that half needs a plain build.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
SANITIZED=no
grep -q __asan_init "$KESTROVA" && SANITIZED=yes

expect_equal() { if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: wanted [$2] got [$3]"; fi; }

# One task in all: the door itself.
python3 "$E2E_DIR/no_room_caller.py" door "$KESTROVA" "$WORK/databases" "$WORK/call.log" \
  "${AS_TEST_USER[@]}" prlimit --nproc=1 -- >"$WORK/door.out" 2>"$WORK/door.err"
expect_equal "the door's exit status" "exit status 3" "$(sed -n 1p "$WORK/door.out")"
expect_equal "the door's standard error" "kestrova: cannot start the clock's thread: Resource temporarily unavailable." \
  "$(cat "$WORK/door.err")"
expect_equal "what the telnet caller was shown" "All lines are busy. Please call again in a few minutes." \
  "$(sed -n 2p "$WORK/door.out" | grep -o 'All lines are busy\. Please call again in a few minutes\.')"
expect_equal "the call log" "error: cannot start the clock's thread: Resource temporarily unavailable
end (error), caller \"\", level 0, databases none, searches 0" \
  "$(sed -n -e 's/^.* node 1: \(error: .*\)$/\1/p' -e 's/^.* node 1: \(end (.*)\) after [0-9:]*\(, .*\)$/\1\2/p' "$WORK/call.log")"

# kestrova-web as the test's user under LIMITS (prlimit's options); PORT is where it listens.
WEB=$(dirname "$KESTROVA")/tools/web/kestrova-web
web=
start_web() {
  : >"$WORK/web.log"
  "${AS_TEST_USER[@]}" prlimit "$@" -- "$WEB" --listen 127.0.0.1:0 --dir "$WORK/databases" \
    --kestrova "$KESTROVA" --page-dir "$(dirname "$WEB")/page" --max-callers 100 \
    --max-per-address 100 --log - 2>"$WORK/web.log" &
  web=$!
  listening() { grep -q "listening on" "$WORK/web.log"; }
  wait_until listening || fail "kestrova-web did not listen: $(cat "$WORK/web.log")"
  PORT=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$WORK/web.log")
}
stop_web() {
  kill -TERM "$web"
  wait "$web" || true
}
warnings() { sed -n 's/^.* UTC - \(warning: .*\)$/\1/p' "$WORK/web.log"; }
if [ -x "$WEB" ] && [ "$SANITIZED" = no ]; then
  # The server and its door's first task: two in all.
  start_web --nproc=2
  expect_equal "the web caller's close frame" "close 1013 All lines are busy. Please call again in a few minutes." \
    "$(python3 "$E2E_DIR/no_room_caller.py" web "$PORT" 2>&1)"
  logged() { grep -q "ended: " "$WORK/web.log"; }
  wait_until logged || true
  expect_equal "kestrova-web's log of the call" "door exit status 3 (no room for the call)" \
    "$(grep -o 'door exit status 3 (no room for the call)' "$WORK/web.log")"
  stop_web

  # What the start-up warning says fits is what is served, calls held one after another; the
  # next is told the lines are busy.
  start_web --nproc=21
  expect_equal "the task limit's warning" "warning: the task limit of 21 holds 10 calls, fewer than --max-callers 100; raise TasksMax= (or ulimit -u) with it" \
    "$(warnings)"
  expect_equal "calls under the task limit" "served 10, then: close 1013 All lines are busy. Please call again in a few minutes." \
    "$(python3 "$E2E_DIR/no_room_caller.py" hold "$PORT" 11 2>&1)"
  stop_web
  # The descriptors held are counted at start (whatever the server was handed with its
  # standard ones), so the number is the warning's own.
  start_web --nofile=40
  held=$(warnings | sed -n 's/^warning: the descriptor limit of 40 holds at most \([0-9]*\) calls, .*/\1/p')
  expect_equal "the descriptor limit's warning" "warning: the descriptor limit of 40 holds at most $held calls, fewer than --max-callers 100; raise LimitNOFILE= (or ulimit -n) with it" \
    "$(warnings)"
  [ "${held:-0}" -gt 10 ] && pass "the descriptor limit holds $held calls" || fail "the descriptor limit holds [$held] calls"
  expect_equal "calls under the descriptor limit" "served $held" \
    "$(python3 "$E2E_DIR/no_room_caller.py" hold "$PORT" "${held:-1}" 2>&1)"
  stop_web
elif [ "$SANITIZED" = yes ]; then
  pass "a build under the sanitizers: the door alone"
else
  pass "no kestrova-web in this build: the door alone"
fi
finish
