#!/usr/bin/env bash
# fetch_test.sh MKDB: kestrova-mkdb fetch against a listing service of the test's own
# (feed_server.py over HTTPS, its certificate from a CA made here with openssl): every page
# fetched with a token from a file or from the client-credentials grant, and each failure of a
# service met with a clear message and the old database left byte for byte as it was.
set -euo pipefail

MKDB=$(readlink -f "$1")
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-fetch.XXXXXX")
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

# Two authorities: the service's own, and another one that signed nothing of it.
. "$HERE/../support/test_certificates.sh"
test_authority test-ca
test_authority other-ca
test_server_certificate test-ca

python3 "$HERE/feed_server.py" server.pem server.key port requests.log &
SERVER_PID=$!
for _ in $(seq 100); do [ -s port ] && break; sleep 0.1; done
[ -s port ] || { echo "the test service did not start"; exit 1; }
BASE="https://127.0.0.1:$(cat port)"

printf 'file-token-123\n' >token
printf 's3cret-of-the-office\n' >secret
chmod 600 token secret
mkdir db

# fetch MODE [OPTION...]: kestrova-mkdb fetch of database FEED from /MODE/Property, its
# standard output and error, and its exit status on the last line.
# The test's own authority is trusted unless the options name another.
fetch() {
  local mode="$1" status=0 authority=(--ca-file test-ca.pem)
  shift
  case " $* " in *" --ca-file "*) authority=() ;; esac
  "$MKDB" fetch --url "$BASE/$mode/Property" --name FEED --description "The Ames feed" \
    --out db --force "${authority[@]}" "$@" 2>&1 || status=$?
  echo "status $status"
}

: >requests.log
expect "every page fetched with the token of a file" \
  "63 homes had a heating text that matched no heat label: 'Radiant' 63
FEED: 250 homes written to db/FEED.HMS and db/FEED.DAT
status 0" "$(fetch ok --token-file token)"
expect "the pages asked for: the map's names, the active homes, then the next links" \
  "GET /ok/Property?\$select=ListPrice,MLSAreaMajor,PostalCode,City,StreetNumber,StreetDirPrefix,StreetName,StreetSuffix,StreetDirSuffix,BedroomsTotal,BathroomsTotalDecimal,BathroomsFull,BathroomsHalf,LivingArea,GarageSpaces,LotSizeSquareFeet,LotSizeAcres,LotSizeDimensions,LotFeatures,Heating,ListingTerms,YearBuilt,ArchitecturalStyle,Roof,ElementarySchool,MiddleOrJuniorSchool,HighSchool,TaxAnnualAmount,Zoning,PublicRemarks&\$filter=StandardStatus eq 'Active'&\$top=1000
GET /ok/Property?page=2&\$select=ListPrice,MLSAreaMajor,PostalCode,City,StreetNumber,StreetDirPrefix,StreetName,StreetSuffix,StreetDirSuffix,BedroomsTotal,BathroomsTotalDecimal,BathroomsFull,BathroomsHalf,LivingArea,GarageSpaces,LotSizeSquareFeet,LotSizeAcres,LotSizeDimensions,LotFeatures,Heating,ListingTerms,YearBuilt,ArchitecturalStyle,Roof,ElementarySchool,MiddleOrJuniorSchool,HighSchool,TaxAnnualAmount,Zoning,PublicRemarks
GET /ok/Property?page=3&\$select=ListPrice,MLSAreaMajor,PostalCode,City,StreetNumber,StreetDirPrefix,StreetName,StreetSuffix,StreetDirSuffix,BedroomsTotal,BathroomsTotalDecimal,BathroomsFull,BathroomsHalf,LivingArea,GarageSpaces,LotSizeSquareFeet,LotSizeAcres,LotSizeDimensions,LotFeatures,Heating,ListingTerms,YearBuilt,ArchitecturalStyle,Roof,ElementarySchool,MiddleOrJuniorSchool,HighSchool,TaxAnnualAmount,Zoning,PublicRemarks" \
  "$(cat requests.log)"
expect "the homes as the map and the label rules make them" \
  "mapPage,mapColumn,mapRow,price,streetNumber,streetPrefix,streetName,city,gradeSchool,juniorHigh,highSchool,yearBuilt,styleOfHome,bedrooms,garageSize,garageDescription,roofDescription,squareFeet,lotDescriptionA,lotDescriptionB,exteriorDescriptionA,exteriorDescriptionB,basementDescriptionA,basementDescriptionB,numberOfAcres,livingRoomDescription,masterBedDescription,kitchenDescription,diningRoomDescription,familyRoomDescription,baths,notes1,notes2,notes3,notes4,kitchenFeatures1,kitchenFeatures2,interiorFeatures1,interiorFeatures2,interiorFeatures3,exteriorFeatures1,exteriorFeatures2,heatingSystem,heatingSystemFuel,propertyTaxes,propertyZoning,lotSize,area,lotArea,heatType,financing1,financing2,financing3,financing4
,,,91250,101,,Lincoln Way,Ames,,,,1951,,3,1,,,907,Wooded,View,,,,,,,,,,,2.5,\"Home 1 of the Ames test feed, near the campus.\",,,,,,,,,,,,,,,,142,10000,Elect,FHA,,,
,,,92500,102,,Lincoln Way,Ames,,,,1952,,4,2,,,914,,,,,,,,,,,,,1,\"Home 2 of the Ames test feed, near the campus.\",,,,,,,,,,,,,,,,150,10000,,VA,Cash,," \
  "$("$MKDB" export FEED --dir db 2>/dev/null | head -n 3 | tr -d '\r')"
expect "check finds nothing" "FEED: no findings" "$("$MKDB" check FEED --dir db | tail -n 1)"

# The same pages saved to a file make the same database.
python3 - "$HERE" <<'PY' >pages.json
import sys
sys.path.insert(0, sys.argv[1])
import feed_server
select = "ListPrice,MLSAreaMajor,PostalCode,City,StreetNumber,StreetName,StreetSuffix,BedroomsTotal,BathroomsFull,BathroomsHalf,LivingArea,GarageSpaces,LotSizeSquareFeet,LotFeatures,Heating,ListingTerms,YearBuilt,PublicRemarks"
for number in (1, 2, 3):
    sys.stdout.write(feed_server.page_body("ok", "https://x", number, select).decode() + "\n")
PY
mkdir saved
"$MKDB" build pages.json --columns reso --name FEED --description "The Ames feed" --out saved \
  >/dev/null 2>&1
if cmp -s db/FEED.HMS saved/FEED.HMS && cmp -s db/FEED.DAT saved/FEED.DAT; then
  pass "fetched and saved pages make the same files"
else
  fail "fetched and saved pages differ"
fi

: >requests.log
expect "a token from the client-credentials grant" \
  "63 homes had a heating text that matched no heat label: 'Radiant' 63
FEED: 250 homes written to db/FEED.HMS and db/FEED.DAT
status 0" "$(fetch grant --client-id kestrova --client-secret-file secret --token-url "$BASE/token")"
expect "the token asked for first" "POST /token grant_type=client_credentials" "$(head -n 1 requests.log)"
# Services that ask to wait, or that are slow, and are waited for: Retry-After in seconds, as
# an HTTP date gone by (no wait), as neither (the usual pause); a link that brings its first
# byte after 3 s, then 1 KiB a second.
while IFS='|' read -r what mode said; do
  expect "$what" "${said:+$said
}63 homes had a heating text that matched no heat label: 'Radiant' 63
FEED: 250 homes written to db/FEED.HMS and db/FEED.DAT
status 0" "$(fetch "$mode")"
done <<'CASES'
a service that asks to wait, waited for|busy|kestrova-mkdb: page 1: the service answered HTTP 429; trying again in 1 second
a wait until a date gone by: none|busypast|kestrova-mkdb: page 1: the service answered HTTP 429; trying again in 0 seconds
a wait that is neither seconds nor a date: the usual pause|busyjunk|kestrova-mkdb: page 1: the service answered HTTP 429; trying again in 1 second
an honest slow link|slow|
CASES

# The address from a file or standard input (a command line shows it to every user), in any
# letter case.
printf '  HTTPS://127.0.0.1:%s/ok/Property\r\n' "$(cat port)" >address
fetch_from() {
  local status=0
  "$MKDB" fetch "$@" --name FEED --description "The Ames feed" --out db --force \
    --ca-file test-ca.pem --token-file token 2>&1 || status=$?
  echo "status $status"
}
while IFS='|' read -r what options said; do
  # shellcheck disable=SC2086
  expect "$what" "$(printf '%b' "$said")" "$(eval fetch_from $options)"
done <<'CASES'
the address from a file|--url-file address|63 homes had a heating text that matched no heat label: 'Radiant' 63\nFEED: 250 homes written to db/FEED.HMS and db/FEED.DAT\nstatus 0
the address from standard input|--url-file - <address|63 homes had a heating text that matched no heat label: 'Radiant' 63\nFEED: 250 homes written to db/FEED.HMS and db/FEED.DAT\nstatus 0
an address in capitals on the command line|--url "HTTPS://127.0.0.1:$(cat port)/ok/Property"|63 homes had a heating text that matched no heat label: 'Radiant' 63\nFEED: 250 homes written to db/FEED.HMS and db/FEED.DAT\nstatus 0
an empty standard input|--url-file - </dev/null|kestrova-mkdb: standard input holds no address (--url-file); nothing written\nstatus 1
a file that is not there|--url-file nowhere|kestrova-mkdb: cannot read nowhere: no such file; nothing written\nstatus 1
both ways at once|--url-file address --url https://x|kestrova-mkdb: --url or --url-file: not both\nTry 'kestrova-mkdb --help'.\nstatus 2
no time at all|--url-file address --max-time 0|kestrova-mkdb: --max-time must be a whole number of seconds from 1 to 86400\nTry 'kestrova-mkdb --help'.\nstatus 2
HTTP in capitals|--url HTTP://127.0.0.1:9/ok/Property|kestrova-mkdb: --url must be an https:// address: listings are fetched only over HTTPS, the certificate checked\nTry 'kestrova-mkdb --help'.\nstatus 2
CASES

cp db/FEED.HMS old.hms
cp db/FEED.DAT old.dat
chmod 644 secret
cp token open-token
chmod 640 open-token

# untouched WHAT: the old pair as it was, and nothing else left in db/.
untouched() {
  if cmp -s db/FEED.HMS old.hms && cmp -s db/FEED.DAT old.dat; then
    pass "$1: the old database untouched"
  else
    fail "$1: the old database changed"
  fi
  expect "$1: nothing left behind" ".kestrova.lock FEED.DAT FEED.HMS" "$(LC_ALL=C ls -A db | tr '\n' ' ' | sed 's/ $//')"
}

# Each failure with its whole message.
while IFS='|' read -r what mode options said; do
  # shellcheck disable=SC2086
  got=$(eval fetch "$mode" $options)
  expect "$what" "$said
status 1" "$got"
  untouched "$what"
done <<'CASES'
a token refused|unauthorized|--token-file token|kestrova-mkdb: page 1: the service refused the token (HTTP 401 Unauthorized); nothing written
no token where one is needed|ok||kestrova-mkdb: page 1: the service refused the token (HTTP 401 Unauthorized); nothing written
a token not allowed to read|forbidden|--token-file token|kestrova-mkdb: page 1: the service does not let this token read the listings (HTTP 403 Forbidden); nothing written
a wrong client secret|grant|--client-id kestrova --client-secret-file token --token-url "$BASE/token"|kestrova-mkdb: the token service (--token-url): it refused the client id and secret (HTTP 401); nothing written
a server error on page 2|failing||kestrova-mkdb: page 2: the service answered HTTP 500; nothing written
a page of broken JSON|broken||kestrova-mkdb: page 2 is not a page of listings (line 1: not JSON: Missing a comma or '}' after an object member.); nothing written
a page that is not JSON|html||kestrova-mkdb: page 1 is not a page of listings (line 1: not JSON: Invalid value.); nothing written
next links that go round|loop||kestrova-mkdb: page 2's next link leads back to page 2: the service's pages go round in a loop; nothing written
a page that trickles in, 8 bytes every 2 s|drip||kestrova-mkdb: page 1: stalled: less than 4 KiB came in 30 seconds; nothing written
a fetch past its --max-time|drip|--max-time 5|kestrova-mkdb: the fetch took longer than --max-time 5 seconds (at page 1); nothing written
a wait asked for past --max-time|busylater|--max-time 60|kestrova-mkdb: page 1: the service asks to wait 120 seconds (HTTP 429), past --max-time 60 seconds; try again later; nothing written
a wait of a day|busylong||kestrova-mkdb: page 1: the service asks to wait 86400 seconds (HTTP 429); try again later; nothing written
a wait until a date far off|busyfar||kestrova-mkdb: page 1: the service asks to wait until Fri, 01 Jan 2100 00:00:00 GMT (HTTP 429); try again later; nothing written
pages without end|empty||kestrova-mkdb: 10 pages in a row without a record, each with a next link: the service's pages do not end; nothing written
a next link to another server|offsite||kestrova-mkdb: page 1: its next link leads to another server ("https://elsewhere.invalid/Property?page=2"), where the token is not sent; nothing written
a token file others may read|ok|--token-file open-token|kestrova-mkdb: permissions 0640 for open-token are too open: it must be readable by its owner only (chmod 600 open-token); nothing fetched
a secret file others may read|grant|--client-id kestrova --client-secret-file secret --token-url "$BASE/token"|kestrova-mkdb: permissions 0644 for secret are too open: it must be readable by its owner only (chmod 600 secret); nothing fetched
CASES

expect "a service that stays busy, asked five times more" \
  "kestrova-mkdb: page 1: the service answered HTTP 503; trying again in 0 seconds
kestrova-mkdb: page 1: the service answered HTTP 503; trying again in 0 seconds
kestrova-mkdb: page 1: the service answered HTTP 503; trying again in 0 seconds
kestrova-mkdb: page 1: the service answered HTTP 503; trying again in 0 seconds
kestrova-mkdb: page 1: the service answered HTTP 503; trying again in 0 seconds
kestrova-mkdb: page 1: the service still answers HTTP 503 Service Unavailable after 5 tries; nothing written
status 1" "$(fetch busyforever)"
untouched "a service that stays busy"

# Messages whose last words are libcurl's own: their start, and the exit status.
while IFS='|' read -r what mode options said; do
  # shellcheck disable=SC2086
  got=$(eval fetch "$mode" $options)
  case "$got" in
  "$said"*"; nothing written
status 1") pass "$what" ;;
  *) fail "$what: wanted [$said...] got [$got]" ;;
  esac
  untouched "$what"
done <<'CASES'
a connection cut mid-page|cut||kestrova-mkdb: page 2: transfer closed with
a certificate from another authority|ok|--token-file token --ca-file other-ca.pem|kestrova-mkdb: page 1: the service's certificate is not trusted (
a certificate no system authority signed|ok|--token-file token --ca-file /etc/ssl/certs/ca-certificates.crt|kestrova-mkdb: page 1: the service's certificate is not trusted (
CASES

expect "an http:// address refused before anything is asked" \
  "kestrova-mkdb: --url must be an https:// address: listings are fetched only over HTTPS, the certificate checked
status 2" "$(status=0; "$MKDB" fetch --url "http://127.0.0.1:$(cat port)/ok/Property" --name FEED \
  --description x --out db --force 2>&1 | head -n 1 || true; "$MKDB" fetch --url http://x \
  --name FEED --description x >/dev/null 2>&1 || status=$?; echo "status $status")"

if grep -rqF -e file-token-123 -e granted-token-7Q2 -e s3cret-of-the-office db; then
  fail "a token or secret in the database's folder"
else
  pass "no token or secret written anywhere in db/"
fi

[ "$FAILURES" -eq 0 ] || { echo "$FAILURES failure(s)"; exit 1; }
echo "all fetch checks passed"
