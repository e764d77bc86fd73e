#!/usr/bin/env bash
# refresh_test.sh REFRESH MKDB: the nightly refresh's script as configured by this build, on a
# folder of databases: its log line per database, how it reads refresh.conf (quotes, comments,
# CR LF, names, words that must not run), and what it does with a file that is refused.
set -euo pipefail

REFRESH=$(readlink -f "$1")
export KESTROVA_MKDB
KESTROVA_MKDB=$(readlink -f "$2")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-refresh.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
FAILURES=0
fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }
pass() { echo "ok: $*"; }
expect() { if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: wanted [$2] got [$3]"; fi; }

cd "$WORK"
mkdir db
"$KESTROVA_MKDB" sample --name SMALL --homes 3 --seed 7 --description "Three homes" \
  --requested-by "The office" --out db >/dev/null
printf 'Price,Area,Heating\r\n100000,141,Radiant\r\n200000,141,Gas\r\n150000,142,Radiant\r\n' >homes.csv
printf 'price = Price\narea = Area\nheatType = Heating\n' >homes.map
printf 'price,area\n1x,141\n' >refused.csv

# run CONFIG-TEXT: the script's output and its exit status on the last line.
run() {
  local status=0
  printf '%b' "$1" >refresh.conf
  bash "$REFRESH" "$WORK/refresh.conf" "$WORK/db" 2>&1 || status=$?
  echo "status $status"
}
# header NAME: the description and requester that export shows.
header() { "$KESTROVA_MKDB" export "$1" --dir db 2>&1 >/dev/null | tail -n 2; }

expect "a database built again, its unmatched values on its line, its header kept" \
  "SMALL: rebuilt from homes.csv: 3 homes before, 3 after; values that matched no label: 2 homes had a heating text that matched no heat label: 'Radiant' 2
kestrova-refresh: 1 database(s) rebuilt, 0 kept as they were
status 0" "$(run '# the office\n\nSMALL homes.csv --columns homes.map\n')"
expect "the header kept" "SMALL: description: Three homes
SMALL: requested by: The office" "$(header SMALL)"

expect "a new database, a quoted description, a name in small letters, CR LF lines" \
  "NEW: rebuilt from homes.csv: no homes before, 3 after; values that matched no label: 2 homes had a heating text that matched no heat label: 'Radiant' 2
kestrova-refresh: 1 database(s) rebuilt, 0 kept as they were
status 0" "$(run 'new homes.csv --columns=homes.map --description "Homes, new" '"--requested-by 'Us too'"'\r\n')"
expect "the line's texts" "NEW: description: Homes, new
NEW: requested by: Us too" "$(header NEW)"

# Lines the script refuses, each with what it says; the databases after them still built.
while IFS='|' read -r what line said; do
  said=${said//\/WORK/$WORK}
  expect "$what" "$said
SMALL: rebuilt from homes.csv: 3 homes before, 3 after; values that matched no label: 2 homes had a heating text that matched no heat label: 'Radiant' 2
kestrova-refresh: 1 database(s) rebuilt, 1 kept as they were
status 1" "$(run "$line\nSMALL homes.csv --columns homes.map\n")"
done <<'CASES'
a quote left open|SMALL homes.csv --description "Three|/WORK/refresh.conf line 1: not NAME FILE [OPTION...]: SMALL homes.csv --description "Three
a name alone|SMALL|/WORK/refresh.conf line 1: not NAME FILE [OPTION...]: SMALL
a name that is not one|../SMALL homes.csv|/WORK/refresh.conf line 1: ../SMALL is not a database name (one to eight letters or digits)
a refused file|SMALL refused.csv|SMALL: kept as it was (3 homes), refused.csv not built: refused.csv line 2, column 1 (price): "1x" is not a whole number (digits only, like 1250); kestrova-mkdb: nothing written
a file that is not there|SMALL missing.csv|SMALL: kept as it was (3 homes), missing.csv not built: kestrova-mkdb: cannot read missing.csv: no such file; nothing written
CASES

# Words are data: nothing in them is run or expanded.
word='$(touch${IFS}ran)`touch${IFS}ran2`*.csv'
expect "a word that would run commands in a shell" \
  "SMALL: kept as it was (3 homes), $word not built: kestrova-mkdb: cannot read $word: no such file; nothing written
kestrova-refresh: 0 database(s) rebuilt, 1 kept as they were
status 1" "$(run "SMALL $word\n")"
expect "... ran nothing" "" "$(ls ran ran2 2>/dev/null || true)"

expect "no refresh.conf" "kestrova-refresh: cannot read $WORK/none.conf: it names the databases to build again (see the manual)
status 2" "$(status=0; bash "$REFRESH" "$WORK/none.conf" "$WORK/db" 2>&1 || status=$?; echo "status $status")"

[ "$FAILURES" -eq 0 ] || { echo "$FAILURES failure(s)"; exit 1; }
echo "all refresh checks passed"
