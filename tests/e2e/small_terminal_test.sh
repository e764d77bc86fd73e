#!/usr/bin/env bash
# A terminal smaller than 80 columns by 24 rows: a clear message on standard error, nothing
# drawn, and the terminal left as it was.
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
finish
