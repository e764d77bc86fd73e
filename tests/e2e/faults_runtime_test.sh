#!/usr/bin/env bash
# The fault table, the running program: the printer command missing, failing and hanging;
# SIGTERM and SIGHUP on several screens; the terminal resized below 80x24 and back. In every
# case: no crash or hang, exit status 0, the listing files unchanged, the terminal restored.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/faults_lib.sh"
start_shell "$CASES/good"

# ---- The printer command missing, failing and hanging -----------------------------------------

# The long view's P with the printer command; the message on row 22 and how long it took.
print_with() {
  local printer=$1 wanted=$2 most=$3 what=$4 started elapsed
  type_line "cd '$CASES/good'"
  open_long_view "--printer '$printer'"
  started=$(date +%s)
  keys P
  for _ in $(seq 1 $((most * 10))); do screen_text | grep -qF "$wanted" && break; sleep 0.1; done
  elapsed=$(($(date +%s) - started))
  if screen_text | grep -qF "$wanted"; then
    pass "$what: \"$wanted\" after ${elapsed}s"
  else
    fail "$what: no message within ${most}s"
    screen_text
  fi
  keys x
  leave_long_view
}

print_with "/nonexistent/printer-command" "The printer cannot be reached." 10 "printer missing"
print_with "false" "The printer reported a failure." 10 "printer failing"
print_with "sleep 1000" "The printer did not answer in time." 45 "printer hanging"
if pane_pgrep "^sleep 1000$" >/dev/null; then fail "the hung printer is still running"; else pass "hung printer ended"; fi

# ---- SIGTERM and SIGHUP on several screens ----------------------------------------------------

# Brings the program to a screen (keys after the main menu) and waits for its text, then sends
# the signal.
signal_on() {
  local signal=$1 what=$2 landmark=$3 pid
  shift 3
  type_line "cd '$CASES/good'"
  open_database
  wait_for "Search Database For Matches" >/dev/null
  local step
  for step in "$@"; do
    case $step in
      wait:*) wait_for "${step#wait:}" >/dev/null || fail "never reached ${step#wait:}" ;;
      *) keys "$step" ;;
    esac
  done
  wait_for "$landmark" >/dev/null || fail "never reached $what"
  pid=$(pane_pgrep "^$KESTROVA\$")
  kill -s "$signal" "$pid"
  expect_exit_zero
  if screen_text | grep -qF "$landmark"; then pass "SIG$signal on $what: last screen kept"; else fail "SIG$signal on $what: screen lost"; fi
  expect_terminal_restored
}

SEARCHED=(3 R R R Enter Enter "wait:Search Complete" x Down Enter)
for signal in TERM HUP; do
  signal_on "$signal" "the main menu" "View Homes Found By Search"
  signal_on "$signal" "the bedrooms editor" "3 Bedroom" 3
  signal_on "$signal" "the search result" "Search Complete" 3 R R R Enter Enter
  signal_on "$signal" "the view menu" "View Menu" "${SEARCHED[@]}"
  signal_on "$signal" "the short list" "<N>ext Screen" "${SEARCHED[@]}" S
  signal_on "$signal" "the long view" "Page 2 of 2" "${SEARCHED[@]}" L O
  signal_on "$signal" "the hints" "Read the brief instruction manual" Down Down Enter
done

# ---- Resized below 80x24 and back ---------------------------------------------------------------

type_line "cd '$CASES/good'"
open_long_view
# The page without the clock, which moves on meanwhile; once drawn whole (two reads agree).
page_text() { screen_text | head -23 | sed -E '1s/[0-9]{2}:[0-9]{2}:[0-9]{2}[ap]m/##:##:##xm/'; }
# Settled: the same in two reads in a row of wait_until's polling.
page_settled() {
  local now
  now=$(page_text)
  [ "$now" = "${LAST_PAGE:-}" ] && return 0
  LAST_PAGE=$now
  return 1
}
wait_until page_settled || true
before=$(page_text)
tm resize-window -t e2e -x 60 -y 20
if wait_for "Enlarge the terminal to 80 columns by 24 rows" >/dev/null; then
  pass "too small: the notice"
else
  fail "too small: no notice"
fi
tm resize-window -t e2e -x 80 -y 30
page_redrawn() { [ "$(page_text)" = "$before" ]; }
wait_until page_redrawn || true
after=$(page_text)
if [ "$before" = "$after" ]; then
  pass "large again: page 1 and its command lines drawn whole"
else
  fail "page 1 not redrawn"
  diff <(echo "$before") <(echo "$after")
fi
keys O
wait_for "Page 2 of 2" >/dev/null && pass "keys work after the resize" || fail "no page 2 after resize"
leave_long_view

# ---- The listing files ------------------------------------------------------------------------

expect_listing_files_untouched
finish
