#!/usr/bin/env bash
# A search with two items active on the METRO sample database: it ends with "Search Complete",
# and each item's count, the homes matching both and the homes examined are what a count of the
# index file made here gives.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/demo"
"$SAMPLES" samples "$WORK/demo" >/dev/null
# Homes with 3 or more bedrooms, with baths of class "2.0" or more (code 3), with both; and homes.
expected=$(python3 - "$WORK/demo/METRO.DAT" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
bedrooms = baths = both = 0
homes = len(data) // 32 - 1
for r in range(1, homes + 1):
    b = struct.unpack_from("<h", data, r * 32 + 6)[0] >= 3
    t = struct.unpack_from("<f", data, r * 32 + 8)[0] >= 3
    bedrooms += b
    baths += t
    both += b and t
print(bedrooms, baths, both, homes)
PY
)

start_shell "$WORK/demo"
run_kestrova
wait_for "Press Any Key To Continue"
keys x
wait_for "Description Of Database"
expect_text 4 2 "METRO.HMS"
keys Enter
wait_for "Search Database For Matches"
keys 3
wait_for "3 Bedroom"
keys R R R
keys Enter
keys 4
wait_for "Bath selector"
keys R R R
keys Enter
wait_for "2.0 or more."
expect_text 6 1 "│*(3) # Of Bedrooms  - 3 or more."
expect_text 7 1 "│*(4) Baths          - 2.0 or more."

keys Enter
wait_for "Search Complete"
count() { cells "$1" 74 6 | tr -d ' │'; }
shown="$(count 6) $(count 7) $(count 16) $(count 18)"
if [ "$shown" = "$expected" ]; then
  pass "counts $shown as counted from the index file"
else
  fail "counts shown [$shown], counted from the index file [$expected]"
fi
expect_text 5 51 "Area Of City Matches -       │"
expect_text 18 15 "  Search Complete  "

keys x
wait_for "View Homes Found By Search"
keys Escape
wait_for "Description Of Database"
keys Escape
expect_exit_zero
finish
