#!/usr/bin/env bash
# SIGTERM and SIGHUP on the database menu end the program through Ending: exit status 0, the
# last screen still visible, the clock stopped and the terminal usable again.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/demo"
"$SAMPLES" samples "$WORK/demo" >/dev/null
start_shell "$WORK/demo"

for signal in TERM HUP; do
  run_kestrova
  wait_for "Press Any Key To Continue"
  keys x
  wait_for "Description Of Database"
  pid=$(pane_pgrep "^$KESTROVA\$")
  kill -s "$signal" "$pid"
  expect_exit_zero
  expect_text 2 2 "Database     Homes  Date      Description Of Database"
  if expect_unchanged_for 1.5 2 69 10; then pass "clock stopped after SIG$signal"; else fail "clock still ticking after SIG$signal"; fi
  expect_terminal_restored
done
finish
