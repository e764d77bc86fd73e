#!/usr/bin/env bash
# Home files whose names do not fit the menu's 12-character name field, or are UTF-8: listed
# under a DOS short name (PORTLAND2024.HMS as PORTLA~1.HMS) or in code page 437 (CAFÉ.HMS), and
# opened, searched and viewed from their own files.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/long_view_lib.sh"

MKDB=$SAMPLES
# A directory holding PORTLAND's two files under the name NAME (.HMS and .DAT).
make_dir() {
  local dir="$WORK/$1" name=$2
  mkdir -p "$dir"
  "$MKDB" sample --name PORTLAND --out "$dir" >/dev/null
  mv "$dir/PORTLAND.HMS" "$dir/$name.HMS"
  mv "$dir/PORTLAND.DAT" "$dir/$name.DAT"
}
make_dir long PORTLAND2024
make_dir utf8 "CAFÉ"
mkdir -p "$WORK/both"
cp "$WORK/long/"* "$WORK/utf8/"* "$WORK/both/"
start_shell "$WORK/long"

# The only database of the directory, alone on the menu (the issue of a name too long was that
# it gave "Kestrova could not find a database"); opened, searched, the long view of a home.
run_kestrova
wait_for "Press Any Key To Continue" >/dev/null || fail "no opening screen"
keys x
if wait_for "Description Of Database" >/dev/null; then pass "a database is found"; else fail "no database menu"; fi
snap
expect_row 4 "│PORTLA~1.HMS   200  $(file_date "$WORK/long/PORTLAND2024.HMS")->Portland city homes for sale, sample listings  │"
keys Enter
search_three_bedrooms
if [ "$MATCHING" != none ]; then pass "PORTLA~1.HMS: the search reads PORTLAND2024.DAT"; fi
# As many as in PORTLAND under its own name (the fault table's whole database).
if [ "$MATCHING" = 156 ]; then pass "156 homes match"; else fail "homes matching [$MATCHING], wanted 156"; fi
keys x
keys Down Enter
wait_for "View Menu" >/dev/null || fail "no view menu"
keys L
if wait_for "Page 1 of 2" >/dev/null; then pass "long view from PORTLAND2024.HMS"; else fail "no long view"; fi
expect_text 6 1 "Price      Address"
leave_long_view

# A UTF-8 name shown in code page 437 (É, not ├ë), and opened.
type_line "cd '$WORK/utf8'"
run_kestrova
wait_for "Press Any Key To Continue" >/dev/null
keys x
wait_for "Description Of Database" >/dev/null || fail "CAFÉ: no database menu"
expect_text 4 2 "CAFÉ.HMS       200"
keys Enter
if wait_for "Search Database For Matches" >/dev/null; then pass "CAFÉ.HMS opens"; else fail "CAFÉ.HMS: no main menu"; fi
keys Escape
wait_for "Description Of Database" >/dev/null
keys Escape
expect_exit_zero
expect_terminal_restored

# Both together, in name order; in raw code page 437 the É is the single byte 0x90.
type_line "cd '$WORK/both'"
run_kestrova
wait_for "Press Any Key To Continue" >/dev/null
keys x
wait_for "Description Of Database" >/dev/null
expect_text 4 2 "CAFÉ.HMS    "
expect_text 5 2 "PORTLA~1.HMS"
keys Escape
expect_exit_zero
expect_terminal_restored
rm -f "$WORK/status"
type_line "printf x | $KESTROVA --cp437 | od -An -tx1 | tr -d ' \n' | grep -c 434146902e484d53 > $WORK/status"
for _ in $(seq 1 100); do [ -s "$WORK/status" ] && break; sleep 0.1; done
if [ "$(cat "$WORK/status")" = "1" ]; then pass "code page 437: CAF, 0x90, .HMS"; else fail "code page 437 bytes of CAFÉ.HMS not sent"; fi
finish
