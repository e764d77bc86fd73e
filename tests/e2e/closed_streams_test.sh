#!/usr/bin/env bash
# Started with a standard descriptor closed: without input the line counts as hung up (a clean
# end, exit status 0); without output the program says so on standard error and ends with
# status 1; without standard error it runs as usual. Never a hang; the terminal stays usable.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/demo"
"$SAMPLES" samples "$WORK/demo" >/dev/null
start_shell "$WORK/demo"

# Waits (up to 10 s) for the run started by run_kestrova to end; its status in STATUS.
wait_status() {
  STATUS=none
  for _ in $(seq 1 100); do
    if [ -s "$WORK/status" ]; then STATUS=$(cat "$WORK/status"); return; fi
    sleep 0.1
  done
}

# Redirections, the status wanted, and what standard error must hold (empty: nothing).
while IFS='|' read -r redirections wanted message; do
  rm -f "$WORK/stderr"
  run_kestrova "$redirections 2>$WORK/stderr"
  wait_status
  if [ "$STATUS" = "$wanted" ]; then pass "[$redirections] exit status $wanted"; else fail "[$redirections] exit status $STATUS, wanted $wanted"; fi
  got=$(cat "$WORK/stderr" 2>/dev/null || true)
  if [ "$got" = "$message" ]; then pass "[$redirections] standard error: [$message]"; else fail "[$redirections] standard error [$got], wanted [$message]"; fi
  expect_terminal_restored
done <<'CASES'
0<&-|0|
1>&-|1|kestrova: standard output is closed, so there is no terminal to show the screen on.
0<&- 1>&-|1|kestrova: standard output is closed, so there is no terminal to show the screen on.
1>&- --help|1|kestrova: standard output is closed, so there is no terminal to show the screen on.
CASES

# Standard error closed: the program runs on the terminal as usual and ends cleanly.
run_kestrova "2>&-"
wait_for "Press Any Key To Continue" >/dev/null || fail "stderr closed: no opening screen"
keys x
wait_for "Description Of Database" >/dev/null || fail "stderr closed: no database menu"
keys Escape
expect_exit_zero
expect_terminal_restored
finish
