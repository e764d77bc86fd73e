#!/usr/bin/env bash
# Acceptance, the edges of start-up: a directory without databases (the no-database screen, in
# colour and in monochrome, and the way out after one key), and one with 16 home files (the
# limit notice once, then a database menu of exactly 15 entries and no filler line).
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/empty"
start_shell "$WORK/empty"

for monitor in Color Mono; do
  MONITOR=$monitor
  echo "== no database, $monitor"
  if [ "$monitor" = Mono ]; then run_kestrova --mono; else run_kestrova --color; fi
  snap_when "Press Any Key To Continue"
  snap_when "ERROR" x
  expect_blank_rows 1 9
  expect_rows 10 <<'ROWS'
                              ERROR

Kestrova could not find a database of homes to work with. You need to
place the  database  files  (which end with a .HMS extention)  in the
SAME directory as the Kestrova program.

NOTICE: Database files are not included with the Kestrova program due
to their size. Please look for files named OR-00191.ZIP, OR-00291.ZIP
etc. These ZIP files are the DataBase files of homes Kestrova uses.

                   Press Any Key To Quit Program
ROWS
  expect_colour 10 1 35 PromptBar "ERROR bar"
  expect_colour 12 1 69 NormalText
  expect_colour 18 1 67 NormalText
  expect_colour 20 1 48 PromptBar "quit bar"
  expect_blank_rows 21 23
  keys x
  expect_exit_zero
  snap
  expect_row 10 "                              ERROR"
  expect_row 20 "                   Press Any Key To Quit Program"
done

# Sixteen home files: the notice for the sixteenth, then the first fifteen in name order.
make_acceptance_databases "$WORK/many"
for i in $(seq -w 1 16); do
  cp "$WORK/many/SMALL.HMS" "$WORK/many/DB$i.HMS"
  cp "$WORK/many/SMALL.DAT" "$WORK/many/DB$i.DAT"
done
rm -f "$WORK/many/SMALL.HMS" "$WORK/many/SMALL.DAT" "$WORK/many/ACCEPT.HMS" "$WORK/many/ACCEPT.DAT"
touch -d 2026-03-04 "$WORK/many"/DB*.HMS
MONITOR=Color
echo "== sixteen databases"
type_line "cd '$WORK/many'"
run_kestrova --color
snap_when "Press Any Key To Continue"
snap_when "15 database file limit" x
expect_blank_rows 1 11
expect_rows 12 <<'ROWS'
NOTICE: There is a 15 database file limit and Kestrova has found
at least 16 valid database files. You should delete on or more of
the older database files, (files that end with .HMS)

                          Press any key to continue
ROWS
expect_colour 12 1 65 SelectBar "notice"
expect_colour 14 1 65 SelectBar "notice, trailing blanks included"
expect_colour 16 27 25 7/0 "prompt"
snap_when "Description Of Database" x
line=$(printf 'DB%%s.HMS         1  03/04/26  %-47s' 'One small home')
expect_row 4 "│$(printf "$line" 01 | sed 's/^\(.\{28\}\)  /\1->/')│"
for i in $(seq -w 2 15); do expect_row $((10#$i + 3)) "│$(printf "$line" "$i")│"; done
expect_row 19 "└$(printf '─%.0s' $(seq 77))┘"
keys Up
snap
expect_row 18 "│$(printf "$line" 15 | sed 's/^\(.\{28\}\)  /\1->/')│"
expect_colour 18 2 28 SelectBar "entry 15, the last"
keys B
expect_exit_zero
finish
