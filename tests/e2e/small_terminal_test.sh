#!/usr/bin/env bash
# A terminal smaller than 80 columns by 24 rows: a clear message on standard error, nothing
# drawn, and the terminal left as it was. On-line the caller is told as well, and the notice
# stays 3 s (or until a key) before the door ends, so that a board's own screen does not hide
# it at once.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/demo"
"$SAMPLES" samples "$WORK/demo" >/dev/null
start_shell "$WORK/demo"
tm resize-window -t e2e -x 70 -y 20
wait_for "size-70x20" 'echo size-$(tput cols)x$(tput lines)' >/dev/null || fail "pane not resized"
rm -f "$WORK/status"
type_line "clear; $KESTROVA 2> $WORK/stderr; echo \$? > $WORK/status"
wait_until test -s "$WORK/status" || true
status=$(cat "$WORK/status")
if [ "$status" != "0" ] && [ "$status" != "" ]; then pass "exit status $status"; else fail "exit status [$status]"; fi
if grep -q "needs at least 80 columns by 24 rows" "$WORK/stderr"; then pass "message on standard error"; else fail "no message: $(cat "$WORK/stderr")"; fi
if screen_text | grep -q "Kestrova Version"; then fail "something was drawn"; else pass "nothing drawn"; fi
expect_terminal_restored

printf '%s\r\n' "RBBS-PC" "SYSOP" "NAME" "COM0" "0 BAUD,N,8,1" "0" "ANN" "BUYER" \
  "PORTLAND, OR" "1" " 30 " "42" "-1" >"$WORK/DORINFO1.DEF"
# Waits up to $1 seconds for the door's exit status.
door_ended_within() { E2E_WAIT=$1 wait_until test -s "$WORK/status"; }
for ending in "no key" "a key"; do
  rm -f "$WORK/status"
  type_line "clear; $KESTROVA --online --door-file $WORK/DORINFO1.DEF 2> $WORK/stderr; echo \$? > $WORK/status"
  if wait_for "Kestrova needs at least 80 columns by 24 rows." >/dev/null; then pass "on-line, $ending: the caller is told"; else fail "on-line, $ending: the caller is not told"; fi
  expect_row 1 "The terminal is 70 columns by 20 rows;"
  expect_row 2 "Kestrova needs at least 80 columns by 24 rows."
  if [ "$ending" = "a key" ]; then
    keys x
    if door_ended_within 2; then pass "on-line: a key ends the door at once"; else fail "on-line: a key did not end the door"; fi
  else
    if door_ended_within 2; then fail "on-line: the door ended before 2 s"; else pass "on-line: the notice is still shown after 2 s"; fi
    if door_ended_within 10; then pass "on-line: the door ended after the notice"; else fail "on-line: the door did not end"; fi
  fi
  if [ "$(cat "$WORK/status")" = 1 ]; then pass "on-line, $ending: exit status 1"; else fail "on-line, $ending: exit status [$(cat "$WORK/status")]"; fi
  if grep -qxF "kestrova: the terminal is 70 columns by 20 rows; it needs at least 80 columns by 24 rows." "$WORK/stderr"; then pass "on-line, $ending: message on standard error"; else fail "on-line, $ending: standard error [$(cat "$WORK/stderr")]"; fi
done
expect_terminal_restored
finish
