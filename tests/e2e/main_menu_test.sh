#!/usr/bin/env bash
# Open a database, set bedrooms with "3" and "R" three times, see "3 Bedroom" stored and "*" on
# the status panel, quit with ESC and reopen to find every item cleared.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/demo"
"$SAMPLES" samples "$WORK/demo" >/dev/null
start_shell "$WORK/demo"
run_kestrova
wait_for "Press Any Key To Continue"
keys x
wait_for "Description Of Database"
keys Enter
wait_for "Search Database For Matches"
expect_text 6 2 " (3) # Of Bedrooms  - - or more."
keys 3
wait_for "1 Bedroom"
expect_text 16 1 "  - Dont Use  1 Bedroom  2 Bedroom  3 Bedroom  4 Bedroom  5 Bedroom  6 Bedroom"
keys R R R
expect_text 6 1 "│*(3) # Of Bedrooms  - 3 or more."
if screen_colours | sed -n 16p | grep -q '3 Bedroom'; then pass "selector on 3 Bedroom"; else fail "selector row"; fi
keys Enter
expect_text 16 1 "                                                                                "
expect_text 6 1 "│*(3) # Of Bedrooms  - 3 or more."
keys Escape
wait_for "Description Of Database"
keys Enter
wait_for "Search Database For Matches"
expect_text 6 1 "│ (3) # Of Bedrooms  - - or more."
keys Escape
wait_for "Description Of Database"
keys Escape
expect_exit_zero
expect_terminal_restored
finish
