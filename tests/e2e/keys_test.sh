#!/usr/bin/env bash
# Keys at a real terminal: F11, F12 and other sequences no screen knows give one typo message
# that waits for a key; Ctrl-J after an ENTER is an ENTER of its own; on-line, an arrow key whose
# ESC arrives apart from the rest is still the arrow key (the ESC wait), while with a short
# --esc-wait the same ESC is ESC; on-line the character set is asked of the terminal (tmux
# answers as the UTF-8 terminal it is); and a character of several UTF-8 bytes is one key, off-line
# and on-line.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/demo"
"$SAMPLES" samples "$WORK/demo" >/dev/null
printf '%s\r\n' "RBBS-PC" "SYSOP" "NAME" "COM0" "0 BAUD,N,8,1" "0" "ANN" "BUYER" \
  "PORTLAND, OR" "1" " 30 " "42" "-1" >"$WORK/DORINFO1.DEF"
start_shell "$WORK/demo"

TYPO="           Hmmmm, was that a typo? I didn't recognize that command."
TYPO_PROMPT="                          Press any key to continue"

echo "== off-line: keys no screen takes"
run_kestrova "--color"
wait_for "Press Any Key To Continue" >/dev/null
keys x
wait_for "Description Of Database" >/dev/null
for key in F11 F12 BTab S-F12; do
  keys "$key"
  if wait_for_row 21 "$TYPO" >/dev/null; then pass "$key: the typo message"; else fail "$key: no typo message"; fi
  expect_text 22 1 "$TYPO_PROMPT"
  # It waits for a key: nothing left of the sequence dismisses it.
  if expect_unchanged_for 1 21 1 80; then pass "$key: the message waits for a key"; else fail "$key: the message went by itself"; fi
  keys x
  if wait_for_row 21 ""; then pass "$key: a key dismisses it"; else fail "$key: the message stayed"; fi
  expect_text 4 30 "->"
done

echo "== off-line: Ctrl-J after ENTER"
keys Enter
wait_for "Search Database For Matches" >/dev/null
# Ctrl-J a good while after the ENTER (once the clock on row 2 has ticked twice: its first tick
# comes at the next whole second, which may follow the ENTER at once): it is ENTER, which with no
# item set asks for one.
wait_for_change 2 14 10 && wait_for_change 2 14 10 || fail "the clock did not tick"
keys C-j
if wait_for "You must set at least one search item" >/dev/null; then pass "Ctrl-J after ENTER is ENTER"; else fail "Ctrl-J after ENTER was dropped"; fi
keys x
keys Escape
wait_for "Description Of Database" >/dev/null
keys Escape
expect_exit_zero

# The arrow key Down split in two: ESC, then "[B" a little later, as a slow line delivers it.
# (The gap is the input under test, not a wait for the program.)
split_down() {
  keys Escape
  sleep 0.12  # the gap under test
  tm send-keys -t e2e -l "[B"
}

online_to_menu() {
  run_kestrova "--online --door-file $WORK/DORINFO1.DEF $*"
  wait_for "Do you have a color monitor Y or N" >/dev/null
  keys Y
  wait_for "Press Any Key To Continue" >/dev/null
  keys x
  wait_for "ANN BUYER" >/dev/null
  keys x
  wait_for "Description Of Database" >/dev/null
}

# A key press of a character of several UTF-8 bytes is one key (tmux types UTF-8).
echo "== off-line, UTF-8 keys: one key press, one key"
run_kestrova "--color"
wait_for "Press Any Key To Continue" >/dev/null
tm send-keys -t e2e -l "é"
wait_for "Description Of Database" >/dev/null
snap
expect_row 21 ""  # the opening screen took the é whole: nothing left of it for the menu
expect_text 4 30 "->"
for key in "é" "😀"; do
  tm send-keys -t e2e -l "$key"
  if wait_for_row 21 "$TYPO" >/dev/null; then pass "$key: the typo message"; else fail "$key: no typo message"; fi
  snap
  expect_row 21 "$TYPO"  # still there once every byte is read: it waits for a key
  keys x
  if wait_for_row 21 ""; then pass "$key: a key dismisses it"; else fail "$key: the message stayed"; fi
  expect_text 4 30 "->"
done
keys Escape
expect_exit_zero

echo "== on-line, UTF-8 keys: the é on the opening screen leaves the access screen up"
run_kestrova "--online --door-file $WORK/DORINFO1.DEF"
wait_for "Do you have a color monitor Y or N" >/dev/null
keys Y
wait_for "Press Any Key To Continue" >/dev/null
tm send-keys -t e2e -l "é"
wait_for "ANN BUYER" >/dev/null
snap
if printf '%s\n' "${SNAP_ROWS[@]}" | grep -q "Description Of Database"; then
  fail "the access screen was passed by the é's second byte"
else
  pass "the access screen waits for its key"
fi
keys x
wait_for "Description Of Database" >/dev/null || fail "no database menu"
keys B
expect_exit_zero

echo "== on-line, the charset asked of tmux, the default ESC wait"
online_to_menu
expect_text 1 1 "┌─────────────"
expect_text 2 1 "│Database     Homes"
expect_text 19 1 "└─────────────"
expect_text 4 30 "->"
split_down
expect_text 5 30 "->"
expect_text 4 30 "  "
keys B
expect_exit_zero

echo "== on-line, --esc-wait 50: the same ESC leaves"
online_to_menu "--esc-wait 50"
split_down
expect_exit_zero
keys C-u  # the "[B" that came after the program had gone reached the shell's line
expect_terminal_restored
finish
