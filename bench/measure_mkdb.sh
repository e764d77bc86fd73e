#!/usr/bin/env bash
# Peak memory and time of the database builder on large and hostile inputs, and the time of an
# export against sqlite3 writing the same homes as CSV (figures in docs/PERFORMANCE.md):
# `bench/measure_mkdb.sh build/kestrova-mkdb`. Needs /usr/bin/time and sqlite3.
set -euo pipefail
MKDB=$(readlink -f "$1")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-mkdb-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

python3 - <<'PY'
import random
random.seed(1)
with open("million.csv", "w") as f:
    f.write("price,area,bedrooms,baths,squareFeet,city,notes1\n")
    for i in range(1_000_000):
        f.write(f"{random.randint(50000, 900000)},141,{random.randint(1, 6)},2.5,"
                f"{random.randint(600, 4000)},Salem,\"Home {i}, near parks\"\n")
with open("most.csv", "w") as f:
    f.write("price,area,bedrooms,baths,squareFeet,city,notes1,notes2,notes3,notes4\n")
    for i in range(32766):
        notes = ",".join(["\"" + ("x" * 71) + "\""] * 4)
        f.write(f"{random.randint(50000, 900000)},141,3,2.5,1500,Salem,{notes}\n")
with open("newlines.csv", "w") as f:
    f.write("price,area\n" + "\n" * 10_000_000)
with open("field.csv", "w") as f:
    f.write("price,area,city\n90000,141," + "x" * 100_000_000 + "\n")
# A listing feed's pages one after another: 33 pages of RESO records, 32,766 homes.
import json
with open("feed.json", "w") as f:
    for page in range(33):
        records = [{"ListPrice": random.randint(50000, 900000), "MLSAreaMajor": "141",
                    "City": "Salem", "BedroomsTotal": random.randint(1, 6),
                    "BathroomsFull": 2, "BathroomsHalf": 1, "LivingArea": random.randint(600, 4000),
                    "Heating": ["Forced Air", "Natural Gas"], "LotFeatures": ["Corner Lot"],
                    "PublicRemarks": "Home %d, near parks" % i, "Media": [{"MediaURL": "x"}]}
                   for i in range(page * 1000, min(32766, page * 1000 + 1000))]
        f.write(json.dumps({"@odata.context": "x", "value": records,
                            "@odata.nextLink": "https://x/?$skip=%d" % (page * 1000 + 1000)}) + "\n")
with open("string.json", "w") as f:
    f.write('{"value":[{"ListPrice":1,"PublicRemarks":"' + "x" * 100_000_000 + '"}]}')
PY

measure() {
  local what=$1
  shift
  /usr/bin/time -f "%M %e" -o time.txt "$MKDB" "$@" >out.txt 2>err.txt || true
  read -r kib seconds < <(tail -1 time.txt)
  printf '| %s | %s KiB | %s s | %s |\n' "$what" "$kib" "$seconds" \
    "$( (head -c 150 err.txt; head -c 150 out.txt) | head -1)"
}

mkfifo fifo.csv
echo "| Input | Peak memory (max RSS) | Time | First line of output |"
echo "|---|---|---|---|"
measure "1,000,000 valid rows ($(du -m million.csv | cut -f1) MB)" build million.csv --name M --description x --force
measure "32,766 rows, every notes line full ($(du -m most.csv | cut -f1) MB)" build most.csv --name F --description x --force
measure "10,000,000 newlines (10 MB)" build newlines.csv --name N --description x --force
measure "one field of 100,000,000 bytes" build field.csv --name B --description x --force
measure "a FIFO" build fifo.csv --name P --description x --force
measure "check of the 32,766-home database" check F
measure "a feed's 33 pages, 32,766 records ($(du -m feed.json | cut -f1) MB)" build feed.json --columns reso --name J --description x --force
measure "a feed with one string of 100,000,000 bytes" build string.json --columns reso --name S --description x --force

# The time from start to the clear message for a FIFO, in milliseconds (best of 20).
best=999999
for _ in $(seq 1 20); do
  start=$(date +%s%N)
  "$MKDB" build fifo.csv --name P --description x --force >/dev/null 2>&1 || true
  end=$(date +%s%N)
  took=$(((end - start) / 1000))
  [ "$took" -lt "$best" ] && best=$took
done
echo "FIFO: the message after ${best} microseconds (best of 20 runs)"
best=999999
ln -s fifo.csv P.DAT
cp F.HMS P.HMS
for _ in $(seq 1 20); do
  start=$(date +%s%N)
  "$MKDB" check P >/dev/null 2>&1 || true
  end=$(date +%s%N)
  took=$(((end - start) / 1000))
  [ "$took" -lt "$best" ] && best=$took
done
echo "check with a FIFO as the index: the message after ${best} microseconds (best of 20 runs)"

# The export of the largest sample database against `sqlite3 -csv` writing the same homes (the
# export's own CSV imported into a table), both to a file here, taken in turns: medians of 11.
"$MKDB" sample --name BIG --homes 32766 --seed 1 --out . --force >/dev/null
"$MKDB" export BIG >big.csv 2>/dev/null
sqlite3 big.db ".import --csv big.csv homes"
seconds() { local start end; start=$(date +%s%N); "$@" >out.csv 2>/dev/null; end=$(date +%s%N); echo $(((end - start) / 1000)); }
exports=() selects=()
for _ in $(seq 1 11); do
  exports+=("$(seconds "$MKDB" export BIG)")
  selects+=("$(seconds sqlite3 -csv -header big.db 'SELECT * FROM homes')")
done
median() { printf '%s\n' "$@" | sort -n | sed -n 6p; }
export_us=$(median "${exports[@]}")
select_us=$(median "${selects[@]}")
echo "export of 32,766 homes ($(du -k big.csv | cut -f1) KiB of CSV): median ${export_us} us;" \
  "sqlite3 -csv 'SELECT *' of the same homes: median ${select_us} us;" \
  "export against sqlite3: $(awk -v a="$export_us" -v b="$select_us" 'BEGIN { printf "%.2f", a / b }')"
