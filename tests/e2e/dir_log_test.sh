#!/usr/bin/env bash
# --dir and --log on the real program in a terminal: started from a directory without
# databases, it works on those of --dir (its site texts, its SAVEHOME.TXT), and the call log
# gets a start and an end line for an off-line run, an on-line call that quits and one whose
# line drops.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/demo" "$WORK/board"
"$SAMPLES" samples "$WORK/demo" >/dev/null
printf 'notice1=Listings of the data directory\n' > "$WORK/demo/SITETEXT.TXT"
printf '%s\r\n' "RBBS-PC" "SYSOP" "NAME" "COM0" "0 BAUD,N,8,1" "0" "PAT" "CALLER" \
  "PORTLAND, OR" "1" "30" "42" "-1" > "$WORK/board/DORINFO1.DEF"
LOG="$WORK/calls.log"
start_shell "$WORK/board"

# Off-line: the databases, the site text and the saved home are those of --dir.
run_kestrova "--dir $WORK/demo --log $LOG"
wait_for "Press Any Key To Continue"
if wait_for "Listings of the data directory"; then pass "the site text of the --dir directory"; else fail "no site text of --dir"; fi
keys x
wait_for "Description Of Database"
mapfile -t NAMES < <(cd "$WORK/demo" && ls | grep -i '\.hms$' | sort)
expect_text 4 2 "${NAMES[0]}"
keys Enter
wait_for "Search Database For Matches"
keys 3
wait_for "3 Bedroom"
keys R R R
wait_for "│*(3) # Of Bedrooms  - 3 or more."
keys Enter
wait_for "Search Database For Matches"
keys Enter
wait_for "Search Complete"
keys x
wait_for "Search Database For Matches"
keys Down Enter
wait_for "View Menu"
keys L
wait_for "Page 1 of 2"
keys S
wait_for "Home Number -     1"
keys Q
wait_for "View Menu"
keys Q
wait_for "Search Database For Matches"
keys b
wait_for "Description Of Database"
keys b
expect_exit_zero
if [ -s "$WORK/demo/SAVEHOME.TXT" ] && [ ! -e "$WORK/board/SAVEHOME.TXT" ]; then
  pass "the home is saved in the --dir directory"
else
  fail "SAVEHOME.TXT not in $WORK/demo"
fi

# On-line, a call that ends with the caller leaving, then one whose line drops.
run_kestrova "--online --door-file DORINFO1.DEF --dir $WORK/demo --log $LOG"
wait_for "Do you have a color monitor Y or N"
keys y
wait_for "Press Any Key To Continue"
keys x
wait_for "Security Level, Time Limits"
keys x
wait_for "Description Of Database"
keys b
expect_exit_zero

run_kestrova "--online --door-file DORINFO1.DEF --dir $WORK/demo --log $LOG"
wait_for "Do you have a color monitor Y or N"
tm kill-server
for _ in $(seq 1 100); do
  [ "$(grep -c 'end (' "$LOG")" -ge 3 ] && break
  sleep 0.1
done

# The lines without their date and time, and the durations as D.
mapfile -t LINES < <(sed -E 's/^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} //;
                              s/ after [0-9]+:[0-9]{2}:[0-9]{2},/ after D,/' "$LOG")
WANTED=(
  "node 1: start, off-line"
  "node 1: end (quit) after D, off-line, databases \"${NAMES[0]}\", searches 1"
  "node 1: start, caller \"PAT CALLER\", level 30, minutes left 42"
  "node 1: end (quit) after D, caller \"PAT CALLER\", level 30, databases none, searches 0"
  "node 1: start, caller \"PAT CALLER\", level 30, minutes left 42"
  "node 1: end (hang-up) after D, caller \"PAT CALLER\", level 30, databases none, searches 0"
)
if [ "${#LINES[@]}" -eq "${#WANTED[@]}" ]; then pass "six log lines"; else fail "log has ${#LINES[@]} lines"; cat "$LOG"; fi
for i in "${!WANTED[@]}"; do
  if [ "${LINES[$i]:-}" = "${WANTED[$i]}" ]; then pass "log: ${WANTED[$i]}"; else fail "log line $((i + 1)): wanted [${WANTED[$i]}] got [${LINES[$i]:-}]"; fi
done
if grep -qvE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} node 1: ' "$LOG"; then
  fail "a log line without date, time and node"
else
  pass "every line starts with date, time and node"
fi

[ "$FAILURES" -eq 0 ] || { echo "$FAILURES check(s) failed"; exit 1; }
echo "all checks passed"
