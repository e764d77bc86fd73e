#!/usr/bin/env bash
# Job control from an interactive bash: Ctrl-Z stops the program with the terminal as at its end
# (cursor shown, line wrap on, cooked mode: typed text echoes and runs); `fg` brings it back in
# raw mode (keys act at once), the whole screen drawn again, the clock going on. The same for a
# stop on the main menu, and for SIGTSTP sent by kill.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/demo"
"$SAMPLES" samples "$WORK/demo" >/dev/null
start_shell "$WORK/demo"

# The pane's cursor and line-wrap flags (1 shown / on, 0 hidden / off).
expect_modes() {
  local cursor=$1 wrap=$2 what=$3 got
  got=$(tm display -p -t e2e '#{cursor_flag} #{wrap_flag}')
  if [ "$got" = "$cursor $wrap" ]; then
    pass "$what: cursor $cursor, wrap $wrap"
  else
    fail "$what: cursor and wrap [$got], wanted [$cursor $wrap]"
  fi
}

# Waits (up to 10 s) until row R, column C holds TEXT.
wait_cells() {
  local r=$1 c=$2 text=$3
  for _ in $(seq 1 100); do
    [ "$(cells "$r" "$c" "${#text}")" = "$text" ] && return 0
    sleep 0.1
  done
  return 1
}

# Stopped (by Ctrl-Z, or by SIGTSTP from another shell): the shell's prompt, the terminal as the
# shell needs it. Then the screen is cleared, so that only the program can draw it again.
expect_stopped_at_shell() {
  local what=$1
  if wait_for "Stopped" >/dev/null; then pass "$what: the shell reports the job stopped"; else fail "$what: not stopped"; fi
  expect_modes 1 1 "$what, at the shell"
  expect_terminal_restored
  type_line "clear"
  wait_for '$' >/dev/null
}

# Started alone on its command line: a stopped job ends a list of commands at once, so the exit
# status is asked for after the job has really ended.
type_line "clear; $KESTROVA"
wait_for "Press Any Key To Continue" >/dev/null || fail "no opening screen"
keys x
wait_for "Description Of Database" >/dev/null || fail "no database menu"
expect_modes 0 0 "database menu"

# ---- Ctrl-Z on the database menu, then fg ------------------------------------------------------

keys C-z
expect_stopped_at_shell "Ctrl-Z on the database menu"
type_line "fg"
if wait_for "Description Of Database" >/dev/null; then pass "fg: the database menu drawn again"; else fail "fg: no redraw"; fi
snap
expect_row 1 "┌─────────────────────────────────────────────────────────────────────────────┐"
expect_row 2 "│Database     Homes  Date      Description Of Database              ##:##:##xm│"
expect_row 20 "   Press ↑ ↓ to select a database, ENTER to use, or ESC to return to the DOS"
expect_modes 0 0 "after fg"
# The clock goes on.
clock=$(cells 2 69 10)
ticked=no
for _ in $(seq 1 30); do
  [ "$(cells 2 69 10)" != "$clock" ] && { ticked=yes; break; }
  sleep 0.1
done
if [ "$ticked" = yes ]; then pass "the clock goes on after fg"; else fail "the clock stands at $clock"; fi
# Raw mode: one key acts at once, without Enter.
keys Down
if wait_cells 5 30 "->"; then pass "after fg: Down moves the highlight at once"; else fail "after fg: keys do not act"; fi
keys T
if wait_for "<U>p <D>own" >/dev/null; then pass "after fg: T switches the wording"; else fail "after fg: T did nothing"; fi

# ---- Ctrl-Z on the main menu, then fg ----------------------------------------------------------

keys Enter
wait_for "Search Database For Matches" >/dev/null || fail "no main menu"
keys C-z
expect_stopped_at_shell "Ctrl-Z on the main menu"
type_line "fg"
if wait_for "Search Database For Matches" >/dev/null; then pass "fg: the main menu drawn again"; else fail "fg: main menu not drawn"; fi
expect_text 6 3 "(3) # Of Bedrooms"
keys 3
if wait_for "3 Bedroom" >/dev/null; then pass "after fg: the bedrooms editor opens"; else fail "after fg: no bedrooms editor"; fi
keys Escape
wait_for "Search Database For Matches" >/dev/null

# ---- SIGTSTP from outside, then fg ---------------------------------------------------------------

pid=$(pane_pgrep "^$KESTROVA\$")
kill -s TSTP "$pid"
expect_stopped_at_shell "SIGTSTP"
type_line "fg"
if wait_for "Search Database For Matches" >/dev/null; then pass "fg after SIGTSTP: drawn again"; else fail "fg after SIGTSTP: no redraw"; fi
expect_modes 0 0 "after fg"
keys Escape
wait_for "Description Of Database" >/dev/null || fail "ESC: no database menu"
keys Escape
for _ in $(seq 1 100); do pane_pgrep "^$KESTROVA\$" >/dev/null || break; sleep 0.1; done
type_line 'echo "status-$?"'
if wait_for "status-0" >/dev/null; then pass "exit status 0"; else fail "exit status not 0"; fi
expect_modes 1 1 "at the end"
expect_terminal_restored
finish
