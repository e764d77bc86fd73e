#!/usr/bin/env bash
# refresh_test.sh REFRESH MKDB [feeds|no-feeds]: the nightly refresh's script as configured by
# this build, on a folder of databases: its log line per database, how it reads refresh.conf
# (quotes, comments, CR LF, names, words that must not run), what it does with a file that is
# refused, and with feeds: databases fetched from the fetch test's HTTPS listing service, and a
# feed that fails keeping its old database.
set -euo pipefail

REFRESH=$(readlink -f "$1")
export KESTROVA_MKDB
KESTROVA_MKDB=$(readlink -f "$2")
FEEDS=${3:-feeds}
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-refresh.XXXXXX")
SERVER_PID=
cleanup() {
  if [ -n "$SERVER_PID" ]; then kill "$SERVER_PID" 2>/dev/null || true; wait "$SERVER_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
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

# The counts come from the builder's summary, whatever their number: databases of 0, 1, 2 and
# 32,766 homes, each built again from a file of another count (ZERO's files hold the header
# record alone).
for homes in 1 2 32766; do
  "$KESTROVA_MKDB" sample --name "N$homes" --homes "$homes" --seed 5 --description "Of $homes" \
    --requested-by "Desk $homes" --out db >/dev/null
  "$KESTROVA_MKDB" export "N$homes" --dir db --out "homes$homes.csv" >/dev/null
done
head -c 1019 db/N1.HMS >db/N0.HMS
head -c 32 db/N1.DAT >db/N0.DAT
printf '    0' | dd of=db/N0.HMS bs=1 seek=150 conv=notrunc status=none
expect "the builder's summary of a database of no homes" "homes=0
description=Of 1
requested-by=Desk 1" "$("$KESTROVA_MKDB" check N0 --dir db --summary)"
while IFS='|' read -r name file said; do
  expect "$name built again from $file" "$said
kestrova-refresh: 1 database(s) rebuilt, 0 kept as they were
status 0" "$(run "$name $file\n")"
done <<'CASES'
N0|homes1.csv|N0: rebuilt from homes1.csv: 0 homes before, 1 after; values that matched no label: none
N1|homes2.csv|N1: rebuilt from homes2.csv: 1 home before, 2 after; values that matched no label: none
N2|homes32766.csv|N2: rebuilt from homes32766.csv: 2 homes before, 32766 after; values that matched no label: none
N32766|homes1.csv|N32766: rebuilt from homes1.csv: 32766 homes before, 1 after; values that matched no label: none
N0|homes2.csv|N0: rebuilt from homes2.csv: 1 home before, 2 after; values that matched no label: none
CASES
expect "a database of one home kept, its count said" \
  "N32766: kept as it was (1 home), refused.csv not built: refused.csv line 2, column 1 (price): \"1x\" is not a whole number (digits only, like 1250); kestrova-mkdb: nothing written
kestrova-refresh: 0 database(s) rebuilt, 1 kept as they were
status 1" "$(run "N32766 refused.csv\n")"
expect "the headers kept through every night" "homes=1
description=Of 32766
requested-by=Desk 32766
homes=2
description=Of 1
requested-by=Desk 1" "$("$KESTROVA_MKDB" check N32766 --dir db --summary; "$KESTROVA_MKDB" check N0 --dir db --summary)"

# Lines the script refuses, each with what it says; the databases after them still built.
while IFS='|' read -r what line said; do
  said=${said//\/WORK/$WORK}
  expect "$what" "$said
SMALL: rebuilt from homes.csv: 3 homes before, 3 after; values that matched no label: 2 homes had a heating text that matched no heat label: 'Radiant' 2
kestrova-refresh: 1 database(s) rebuilt, 1 kept as they were
status 1" "$(run "$line\nSMALL homes.csv --columns homes.map\n")"
done <<'CASES'
a quote left open|SMALL homes.csv --description "Three|/WORK/refresh.conf line 1: not NAME FILE [OPTION...] or NAME URL [OPTION...]: SMALL homes.csv --description "Three
a name alone|SMALL|/WORK/refresh.conf line 1: not NAME FILE [OPTION...] or NAME URL [OPTION...]: SMALL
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

expect "no refresh.conf" "kestrova-refresh: cannot read $WORK/none.conf: there is no such file; it names the databases to build again (see the manual)
status 2" "$(status=0; bash "$REFRESH" "$WORK/none.conf" "$WORK/db" 2>&1 || status=$?; echo "status $status")"
# A refresh.conf that names nothing (as installed, comments only): a warning naming it.
while IFS='|' read -r what text; do
  expect "$what" "kestrova-refresh: warning: $WORK/refresh.conf names no database, so nothing was built; name them there, one a line (see the manual)
status 0" "$(run "$text")"
done <<'CASES'
comments only|# NAME FILE [OPTION...]\n#   HOMES /srv/listings/homes.csv\n
blank lines|\n  \n\r\n
empty|
CASES

# --- feeds: the fetch test's listing service over HTTPS, its certificate from a CA made here.
if [ "$FEEDS" = feeds ]; then
  . "$HERE/../support/test_certificates.sh"
  test_authority test-ca
  test_server_certificate test-ca
  python3 "$HERE/../mkdb/feed_server.py" server.pem server.key port requests.log &
  SERVER_PID=$!
  for _ in $(seq 100); do [ -s port ] && break; sleep 0.1; done
  [ -s port ] || { echo "the test listing service did not start"; exit 1; }
  BASE="https://127.0.0.1:$(cat port)"
  printf 'file-token-123\n' >token
  chmod 600 token
  cp token open-token
  chmod 640 open-token
  UNMATCHED="values that matched no label: 63 homes had a heating text that matched no heat label: 'Radiant' 63"

  expect "a new database from a feed, with a token file and a private CA" \
    "FEED: rebuilt from $BASE/ok/Property: no homes before, 250 after; $UNMATCHED
kestrova-refresh: 1 database(s) rebuilt, 0 kept as they were
status 0" "$(run "FEED $BASE/ok/Property --token-file token --ca-file test-ca.pem --description \"The Ames feed\" --requested-by 'The office'\n")"
  expect "a file and a feed on one night, a service that asked to wait, the header kept" \
    "SMALL: rebuilt from homes.csv: 3 homes before, 3 after; values that matched no label: 2 homes had a heating text that matched no heat label: 'Radiant' 2
FEED: rebuilt from $BASE/busy/Property: 250 homes before, 250 after; $UNMATCHED; on the way: page 1: the service answered HTTP 429; trying again in 1 second
kestrova-refresh: 2 database(s) rebuilt, 0 kept as they were
status 0" "$(run "SMALL homes.csv --columns homes.map\nFEED  $BASE/busy/Property  --ca-file=test-ca.pem\n")"
  expect "the feed's header kept" "FEED: description: The Ames feed
FEED: requested by: The office" "$(header FEED)"
  cp db/FEED.HMS old.hms
  cp db/FEED.DAT old.dat

  # Feeds that fail, each with its log line; the old database untouched, the next line built.
  # /BASE is the service's https://127.0.0.1:PORT, /PORT its port alone.
  while IFS='|' read -r what line said; do
    line=${line//\/BASE/$BASE} said=${said//\/BASE/$BASE}
    line=${line//\/PORT/${BASE##*:}} said=${said//\/PORT/${BASE##*:}}
    expect "$what" "$said
SMALL: rebuilt from homes.csv: 3 homes before, 3 after; values that matched no label: 2 homes had a heating text that matched no heat label: 'Radiant' 2
kestrova-refresh: 1 database(s) rebuilt, 1 kept as they were
status 1" "$(run "$line\nSMALL homes.csv --columns homes.map\n")"
    if cmp -s db/FEED.HMS old.hms && cmp -s db/FEED.DAT old.dat; then
      pass "$what: the old database untouched"
    else
      fail "$what: the old database changed"
    fi
  done <<'CASES'
a token the service refuses (401)|FEED /BASE/unauthorized/Property --token-file token --ca-file test-ca.pem|FEED: kept as it was (250 homes), /BASE/unauthorized/Property not built: kestrova-mkdb: page 1: the service refused the token (HTTP 401 Unauthorized); nothing written
a server error on page 2|FEED /BASE/failing/Property --ca-file test-ca.pem|FEED: kept as it was (250 homes), /BASE/failing/Property not built: kestrova-mkdb: page 2: the service answered HTTP 500; nothing written
a token file its group may read|FEED /BASE/ok/Property --token-file open-token --ca-file test-ca.pem|FEED: kept as it was (250 homes), /BASE/ok/Property not built: kestrova-mkdb: permissions 0640 for open-token are too open: it must be readable by its owner only (chmod 600 open-token); nothing fetched
an http:// address|FEED http://127.0.0.1:9/ok/Property --token-file token|FEED: kept as it was (250 homes), http://127.0.0.1:9/ok/Property not built: kestrova-mkdb: --url must be an https:// address: listings are fetched only over HTTPS, the certificate checked; Try 'kestrova-mkdb --help'.
a password and a query in the address, left out of the log|FEED https://office:pa55word@127.0.0.1:/PORT/unauthorized/Property?api_key=k3y --ca-file test-ca.pem|FEED: kept as it was (250 homes), https://127.0.0.1:/PORT/unauthorized/Property not built: kestrova-mkdb: page 1: the service refused the token (HTTP 401 Unauthorized); nothing written
CASES
  # An address in capitals is an address, and its user and password reach the builder other
  # than on its command line (which every user of the machine sees in ps): the builder here is
  # a wrapper that keeps each command line it is given.
  printf '#!/bin/bash\nprintf "%%s\\n" "$*" >>"%s/arguments"\nexec "%s" "$@"\n' "$WORK" \
    "$KESTROVA_MKDB" >mkdb-wrapper
  chmod +x mkdb-wrapper
  expect "an address in capitals with a user and password" \
    "FEED: rebuilt from HTTPS://127.0.0.1:${BASE##*:}/ok/Property: 250 homes before, 250 after; $UNMATCHED
kestrova-refresh: 1 database(s) rebuilt, 0 kept as they were
status 0" "$(KESTROVA_MKDB=$WORK/mkdb-wrapper run "FEED HTTPS://office:pa55word@127.0.0.1:${BASE##*:}/ok/Property --token-file token --ca-file test-ca.pem\n")"
  expect "the builder's command lines: the fetch's without the address" \
    "check FEED --dir $WORK/db --summary
fetch --url-file - --name FEED --out $WORK/db --force --token-file token --ca-file test-ca.pem --description=The Ames feed --requested-by=The office
check FEED --dir $WORK/db --summary" "$(cat arguments)"
  expect "a line that runs too long ended, the next line built" \
    "FEED: kept as it was (250 homes), $BASE/drip/Property not built: still at work after 3 seconds, the most one line may take (KESTROVA_REFRESH_LINE_SECONDS), and ended
SMALL: rebuilt from homes.csv: 3 homes before, 3 after; values that matched no label: 2 homes had a heating text that matched no heat label: 'Radiant' 2
kestrova-refresh: 1 database(s) rebuilt, 1 kept as they were
status 1" "$(KESTROVA_REFRESH_LINE_SECONDS=3 run "FEED $BASE/drip/Property --ca-file test-ca.pem\nSMALL homes.csv --columns homes.map\n")"
  if cmp -s db/FEED.HMS old.hms && cmp -s db/FEED.DAT old.dat; then
    pass "the line ended: the old database untouched"
  else
    fail "the line ended: the old database changed"
  fi
  # (The builders' lock file stays: it is the directory's, not the line's.)
  expect "the line ended: nothing of it left behind" "" \
    "$(ls -A db | grep '^\.' | grep -vxF .kestrova.lock || true)"
  expect "the feed's token in no log line" "" "$(run "FEED $BASE/ok/Property --token-file token --ca-file test-ca.pem\n" | grep -F file-token-123 || true)"
else
  echo "no feed checks: this kestrova-mkdb was built without listing feeds"
fi

[ "$FAILURES" -eq 0 ] || { echo "$FAILURES failure(s)"; exit 1; }
echo "all refresh checks passed"
