#!/usr/bin/env bash
# The sample databases: the menu lines, Up/Down wrap-around, "T" switching the wording, the
# clock ticking at row 2, column 69, and ESC ending with status 0 and the terminal usable.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/demo"
"$SAMPLES" samples "$WORK/demo" >/dev/null
start_shell "$WORK/demo"
run_kestrova
wait_for "Press Any Key To Continue"
keys x
wait_for "Description Of Database"

mapfile -t NAMES < <(cd "$WORK/demo" && ls | grep -i '\.hms$' | sort)
expect_text 4 2 "${NAMES[0]}"
expect_text 4 30 "->"
expect_text 2 2 "Database     Homes  Date      Description Of Database"
expect_text 20 1 "   Press ↑ ↓ to select a database, ENTER to use, or ESC to return to the DOS"
expect_text 22 20 "(Press T to toggle between command sets)"
if screen_colours | sed -n 4p | grep -q '42m'; then pass "highlight in green"; else fail "no green highlight on row 4"; fi

last=$((3 + ${#NAMES[@]}))
keys Up
expect_text "$last" 30 "->"
expect_text "$last" 2 "${NAMES[-1]}"
keys Down
expect_text 4 30 "->"

keys T
wait_for "<U>p <D>own"
expect_text 20 1 "  Press <U>p <D>own to select database, ENTER to use, or Go <B>ack to the DOS"
keys t
wait_for "to select a database"

clock1=$(cells 2 69 10)
if [[ "$clock1" =~ ^[01][0-9]:[0-5][0-9]:[0-5][0-9][ap]m$ ]]; then pass "clock shows $clock1"; else fail "clock text [$clock1]"; fi
wait_for_change 2 69 10 || true
clock2=$(cells 2 69 10)
if [ "$clock1" != "$clock2" ]; then pass "clock ticks ($clock2)"; else fail "clock did not tick"; fi

keys Escape
expect_exit_zero
expect_text 2 2 "Database     Homes  Date      Description Of Database"
expect_terminal_restored
finish
