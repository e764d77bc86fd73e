#!/usr/bin/env bash
# The database builder end to end: three homes in a CSV file made into a database with
# kestrova-mkdb, bad input refused leaving nothing behind, then the new database on the
# program's database menu and searched: "2.0" baths or more finds the homes of 2.5 and 3 baths.
source "$(dirname "$0")/lib.sh"
MKDB=$SAMPLES

mkdir -p "$WORK/db"
printf '%s\r\n' \
  'price,area,streetNumber,streetPrefix,streetName,city,bedrooms,baths,squareFeet,garageSize,lotArea,heatType,lotDescriptionA,financing1,notes1' \
  '125000,141,4410,NE,Alberta St,Portland,3,2.5,1850,2,5000,Gas,Corner,FHA,"Bright bungalow, ""move-in"" ready"' \
  '89500,142,1022,SE,Belmont St,Portland,2,1,960,1,4000,Elect,Busline,Conv,Close to shops' \
  '310000,150,17,,Café Lane,Beaverton,4,3,2600,3,12000,Gas,View,Cash,"Big lot' \
  'with a view"' >"$WORK/homes.csv"

if "$MKDB" build "$WORK/homes.csv" --name homes3 --description "Three homes from a spreadsheet" \
  --out "$WORK/db" >"$WORK/out.txt" 2>&1; then
  pass "build exits 0"
else
  fail "build failed: $(cat "$WORK/out.txt")"
fi
sizes=$(stat -c '%n %s' "$WORK/db"/* | sed "s|$WORK/db/||" | tr '\n' ' ')
if [ "$sizes" = "HOMES3.DAT 128 HOMES3.HMS 4076 " ]; then pass "files: $sizes"; else fail "files: $sizes"; fi
if "$MKDB" check HOMES3 --dir "$WORK/db" | grep -qx "HOMES3: no findings"; then pass "check finds nothing"; else fail "check"; fi

sed 's/,Gas,View,/,Coal,View,/' "$WORK/homes.csv" >"$WORK/bad.csv"
set +e
"$MKDB" build "$WORK/bad.csv" --name BAD --description "Refused" --out "$WORK/db" 2>"$WORK/err.txt"
status=$?
set -e
if [ "$status" = 1 ]; then pass "bad input exits 1"; else fail "bad input exit status $status"; fi
if grep -qF "bad.csv line 4, column 12 (heatType): \"Coal\" is not one of its labels" "$WORK/err.txt"; then
  pass "error names line and column"
else
  fail "error message: $(cat "$WORK/err.txt")"
fi
if [ "$(LC_ALL=C ls -A "$WORK/db" | tr '\n' ' ')" = ".kestrova.lock HOMES3.DAT HOMES3.HMS " ]; then pass "nothing left behind"; else fail "left: $(ls -A "$WORK/db")"; fi

start_shell "$WORK/db"
run_kestrova
wait_for "Press Any Key To Continue"
keys x
wait_for "Description Of Database"
expect_text 4 2 "HOMES3.HMS       3"
expect_text 4 30 "->Three homes from a spreadsheet"

keys Enter
wait_for "Search Database For Matches"
keys 4
wait_for "Bath selector"
keys R R R
keys Enter
wait_for "2.0 or more."
keys Enter
wait_for "Search Complete"
expect_text 16 51 "Homes Matching All   -  2"
expect_text 18 51 "Total Homes On-line  -  3"

keys x
keys Escape
wait_for "Description Of Database"
keys Escape
expect_exit_zero
finish
