#!/usr/bin/env bash
# One typical use, off-line: open the first database, ask for 3 bedrooms, search, view the first
# home found on both pages of the long view, save it (and print it through a printer command),
# and leave; SAVEHOME.TXT then holds the home's 43 lines as shown, the printer the same and a
# form feed.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/demo"
"$SAMPLES" samples "$WORK/demo" >/dev/null
start_shell "$WORK/demo"
PRINTED="$WORK/printed.txt"
run_kestrova "--printer 'tee $PRINTED'"
wait_for "Press Any Key To Continue"
keys x
wait_for "Description Of Database"

keys Enter
wait_for "Search Database For Matches"
keys 3
wait_for "3 Bedroom"
keys R R R
expect_text 6 1 "│*(3) # Of Bedrooms  - 3 or more."
keys Enter

keys Enter
wait_for "Search Complete"
matching=$(cells 16 75 6 | tr -d ' ')
if [[ "$matching" =~ ^[0-9]+$ ]] && [ "$matching" -ge 1 ]; then
  pass "$matching homes match"
else
  fail "homes matching all: [$matching]"
fi
keys x
keys Down Enter
wait_for "View Menu"
expect_text 10 26 "Press <S>hort <L>ong or <Q>uit"

keys L
wait_for "Page 1 of 2"
expect_text 6 1 "Price      Address                       City                  Page Column Row"
expect_text 22 31 "Home Number -     1"
bedrooms=$(cells 11 22 2 | tr -d ' ')
if [[ "$bedrooms" =~ ^[0-9]+$ ]] && [ "$bedrooms" -ge 3 ]; then
  pass "first home found has $bedrooms bedrooms"
else
  fail "bedrooms on page 1: [$bedrooms]"
fi
clock=$(cells 1 69 10)
if [[ "$clock" =~ ^[01][0-9]:[0-5][0-9]:[0-5][0-9][ap]m$ ]]; then pass "clock shows $clock"; else fail "clock text [$clock]"; fi
PAGE1_ROW7=$(row 7 | sed 's/ *$//')

keys O
wait_for "Page 2 of 2"
expect_text 3 1 "Living Room Description  - "
PAGE2_ROW3=$(row 3 | sed 's/ *$//')

keys S
wait_until test -s "$WORK/demo/SAVEHOME.TXT" || fail "SAVEHOME.TXT not written"
expect_text 22 1 "                      "
expect_text 22 31 "Home Number -     1"
expect_text 23 55 "↑ back up <P>rint ESC"

keys P
wait_until grep -q $'\f' "$PRINTED" || fail "nothing printed"
expect_text 22 1 "                    "
expect_text 22 31 "Home Number -     1"
expect_text 23 55 "↑ back up <P>rint ESC"
expect_text 1 1 "Page 2 of 2"

keys Q
wait_for "View Menu"
keys Q
wait_for "Search Database For Matches"
expect_text 6 1 "│*(3) # Of Bedrooms  - 3 or more."
keys Escape
wait_for "Description Of Database"
keys Escape
expect_exit_zero
expect_terminal_restored

SAVED="$WORK/demo/SAVEHOME.TXT"
if [ -f "$SAVED" ]; then pass "SAVEHOME.TXT written"; else fail "no SAVEHOME.TXT"; finish; fi
lines=$(grep -c $'\r$' "$SAVED" || true)
if [ "$lines" = "43" ] && [ "$(wc -l < "$SAVED")" = "43" ]; then
  pass "43 lines ended by CR LF"
else
  fail "SAVEHOME.TXT has $lines CR LF lines of $(wc -l < "$SAVED")"
fi
saved_line() { sed -n "${1}p" "$SAVED" | tr -d '\r' | sed 's/ *$//'; }
check_saved() {
  local n=$1 wanted=$2 got
  got=$(saved_line "$n")
  if [ "$got" = "$wanted" ]; then pass "saved line $n"; else fail "saved line $n: wanted [$wanted] got [$got]"; fi
}
check_saved 1 "Page 1 of 2"
check_saved 7 "$PAGE1_ROW7"
check_saved 21 ""
check_saved 22 "Page 2 of 2"
check_saved 24 "$PAGE2_ROW3"
check_saved 42 "$(printf '%.0s-' $(seq 1 80))"
check_saved 43 ""
if cmp -s <(cat "$SAVED"; printf '\f\r\n') "$PRINTED"; then
  pass "the printer got the same 43 lines and a form feed"
else
  fail "printed output differs from the saved home"
fi
finish
