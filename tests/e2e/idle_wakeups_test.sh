#!/usr/bin/env bash
# An idle program wakes only for what it shows: on the opening screen (no clock) none of its
# threads wakes at all, and on the database menu the tick thread wakes about once a clock second,
# not on every tick. Counted from each thread's voluntary context switches in /proc, as a bound
# on the count over the time that passed, never as a timing.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/demo"
"$SAMPLES" samples "$WORK/demo" >/dev/null
start_shell "$WORK/demo"
run_kestrova
wait_for "Press Any Key To Continue"
PID=$(pane_pgrep "^$KESTROVA" | head -n 1)
[ -n "$PID" ] || { fail "no running program found"; finish; }

# The voluntary context switches of one task of the program.
switches() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$PID/task/$1/status"; }
# The task that is not the main thread: the tick thread.
TICK=
for task in /proc/"$PID"/task/*; do [ "${task##*/}" = "$PID" ] || TICK=${task##*/}; done
[ -n "$TICK" ] || fail "the program has no tick thread"

# Sleeps S seconds with the program left alone, then sets MAIN_WAKES and TICK_WAKES to the
# wake-ups of each thread meanwhile and SECONDS_PASSED to the whole seconds that passed (rounded
# up).
count_wakes_over() {
  local main0 tick0 from
  main0=$(switches "$PID")
  tick0=$(switches "$TICK")
  from=$(now_us)
  sleep "$1" # the idle time under test
  MAIN_WAKES=$(($(switches "$PID") - main0))
  TICK_WAKES=$(($(switches "$TICK") - tick0))
  SECONDS_PASSED=$((($(now_us) - from + 999999) / 1000000))
}

expect_none() { if [ "$2" = 0 ]; then pass "$1: none"; else fail "$1: $2, wanted none"; fi; }

# No clock on the opening screen: nothing wakes, however long it sits there.
snap # the screen drawn to its end and still
count_wakes_over 2
expect_none "no clock shown: the main thread's wake-ups" "$MAIN_WAKES"
expect_none "no clock shown: the tick thread's wake-ups" "$TICK_WAKES"

# The clock on the database menu: one wake-up of the tick thread for each second it shows, and
# one more at each end of the count; the main thread still sleeps.
keys x
wait_for "Description Of Database"
snap
count_wakes_over 3
expect_none "clock shown: the main thread's wake-ups" "$MAIN_WAKES"
if ((TICK_WAKES >= 1 && TICK_WAKES <= SECONDS_PASSED + 1)); then
  pass "clock shown: the tick thread woke $TICK_WAKES times in $SECONDS_PASSED s"
else
  fail "clock shown: the tick thread woke $TICK_WAKES times in $SECONDS_PASSED s (at most $((SECONDS_PASSED + 1)))"
fi

keys Escape
expect_exit_zero
finish
