#!/usr/bin/env bash
# The builder's output check: builds an earlier commit's kestrova-mkdb and today's, with and
# without listing feeds, runs both on the same command lines and compares every file they
# write, standard output, standard error and the exit status, byte for byte. Exit status 0
# only when nothing differs. Run by hand, never by `make test`.
#
#   tests/differential/builder_outputs.sh [COMMIT] [-- --only TEXT]
#     COMMIT      the earlier commit (default HEAD~1); today's tree is the working tree as it is
#     --only TEXT only the cases whose name holds TEXT
#   DIFF_OUT   where the builds are kept between runs (default build/differential)
#   KEEP=1     keeps the cases' directories
set -euo pipefail

HERE=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
REPO=$(git -C "$HERE" rev-parse --show-toplevel)
BASE=${1:-HEAD~1}
[ $# -gt 0 ] && shift
[ "${1:-}" = "--" ] && shift
ONLY=
while [ $# -gt 0 ]; do
  case $1 in
  --only) ONLY=$2; shift 2 ;;
  *) echo "builder_outputs: unknown option $1" >&2; exit 2 ;;
  esac
done
CHECK_NAME=builder_outputs KEPT_WHAT=cases
# shellcheck source=tests/differential/common.sh
. "$HERE/common.sh"

# The earlier commit from `git archive` (no worktree is registered), unpacked once per commit
# (the screen check's run.sh shares it).
OLD_SOURCE=$OUT/old-$OLD_COMMIT
if [ ! -f "$OLD_SOURCE/CMakeLists.txt" ]; then
  rm -rf "$OLD_SOURCE"
  mkdir -p "$OLD_SOURCE"
  git -C "$REPO" archive "$OLD_COMMIT" | tar -x -C "$OLD_SOURCE"
fi
echo "building the earlier commit ${OLD_COMMIT:0:12}'s kestrova-mkdb and today's, with and without feeds"
build_targets "$OLD_SOURCE" "$OLD_SOURCE-build" kestrova-mkdb
build_targets "$OLD_SOURCE" "$OLD_SOURCE-build-feedless" kestrova-mkdb -DKESTROVA_FEED=OFF
build_targets "$REPO" "$OUT/today-build" kestrova-mkdb
build_targets "$REPO" "$OUT/today-build-feedless" kestrova-mkdb -DKESTROVA_FEED=OFF

# The inputs, the same for both programs: the manual's examples, generated large files, and
# databases made by the earlier commit's builder (good ones and damaged copies).
IN=$WORK/in
OLD_MKDB=$OLD_SOURCE-build/kestrova-mkdb
mkdir -p "$IN/db"
cp "$REPO"/docs/examples/* "$IN/"
python3 "$HERE/builder_inputs.py" "$IN"
(
  cd "$IN/db"
  "$OLD_MKDB" samples . >/dev/null
  "$OLD_MKDB" build ../big.csv --name BIG --description "Thirty thousand awkward homes" \
    --requested-by "The check" >/dev/null 2>&1
  "$OLD_MKDB" build ../listings.csv --name OFFICE --description "From the office" \
    --columns ../listings.map --areas ../areas.txt >/dev/null 2>&1
  "$OLD_MKDB" build ../homes.csv --name HOMES3 --description "Three homes" >/dev/null
  "$OLD_MKDB" build ../feed.json --name FEED --description "A feed" --columns reso \
    --areas ../areas.txt >/dev/null 2>&1 || true
  # Damaged copies, each in a directory of its own.
  mkdir ../damaged
  cd ../damaged
  for kind in short long garbled header noindex nohome empty; do
    mkdir "$kind"
    cp ../db/PORTLAND.HMS ../db/PORTLAND.DAT "$kind/"
  done
  truncate -s -700 short/PORTLAND.HMS
  truncate -s -20 short/PORTLAND.DAT
  printf 'tail of a record' >>long/PORTLAND.HMS
  printf '\001\002\003\004\005\006\007\010' | dd of=long/PORTLAND.DAT bs=1 seek=70 conv=notrunc 2>/dev/null
  for offset in 1100 2300 5000 9000 15000 40000; do
    printf '\377\033[2J\000\t=HYPERLINK("x")' |
      dd of=garbled/PORTLAND.HMS bs=1 seek=$offset conv=notrunc 2>/dev/null
  done
  for offset in 40 100 200 333 1000 4000; do
    printf '\377\177\200\001' | dd of=garbled/PORTLAND.DAT bs=1 seek=$offset conv=notrunc 2>/dev/null
  done
  printf '\033]0;title\007\r\nheader \303\251 text' |
    dd of=header/PORTLAND.HMS bs=1 seek=0 conv=notrunc 2>/dev/null
  rm noindex/PORTLAND.DAT nohome/PORTLAND.HMS
  : >empty/PORTLAND.HMS
  : >empty/PORTLAND.DAT
)
chmod -R a-w "$IN"
INPUTS_BEFORE=$(cd "$IN" && find . -type f -print0 | sort -z | xargs -0 sha256sum)

CASES=0
DIFFERENCES=0

# Runs one program in `dir` (its working directory) on the case's command line, after the
# case's set-up, with standard input from the case's STDIN text.
run_one() {
  local mkdb=$1 dir=$2 setup=$3
  shift 3
  mkdir -p "$dir/run"
  (
    cd "$dir/run"
    IN=../../../../in
    eval "$setup"
    set +e
    if [ -n "${HOLD_LOCK:-}" ]; then
      flock .kestrova.lock sleep 30 &
      holder=$!
      until ! flock -n .kestrova.lock true; do sleep 0.05; done
    fi
    local words=("${@//@IN@/$IN}") command=("$mkdb")
    # `sh -c SCRIPT` runs SCRIPT with the program as $0.
    [ "${words[0]:-}" = sh ] && command=(sh -c "${words[2]}" "$mkdb") && words=()
    printf '%s' "${STDIN:-}" | env -i PATH=/usr/bin:/bin LC_ALL=C.UTF-8 TZ=UTC HOME=/nonexistent \
      "${command[@]}" "${words[@]}" >"../stdout" 2>"../stderr"
    echo $? >"../status"
    if [ -n "${HOLD_LOCK:-}" ]; then kill "$holder"; wait "$holder" 2>/dev/null; fi
    # Who holds a lock is named by its process number, which differs between the two runs.
    sed -i -E 's/process [0-9]+ \(/process PID (/g' ../stderr
    true
  )
  # Every file left, with its type, permissions and size, then the bytes of each.
  (cd "$dir/run" && find . -mindepth 1 -printf '%y %m %s %P\n' | LC_ALL=C sort) >"$dir/files"
  # What is not a file, a directory or a link is compared by that listing alone.
  find "$dir/run" -mindepth 1 ! -type f ! -type d ! -type l -delete
}

# One case: NAME, a set-up run in both working directories (shell), then the command line,
# where @IN@ stands for the inputs' directory (a relative path, the same in both runs).
check() {
  local name=$1 setup=$2
  shift 2
  [ -n "$ONLY" ] && [[ $name != *"$ONLY"* ]] && return 0
  local flavour
  for flavour in feeds feedless; do
    local old=$OLD_SOURCE-build/kestrova-mkdb new=$OUT/today-build/kestrova-mkdb
    if [ $flavour = feedless ]; then
      old=$OLD_SOURCE-build-feedless/kestrova-mkdb new=$OUT/today-build-feedless/kestrova-mkdb
    fi
    local dir=$WORK/cases/$name-$flavour
    run_one "$old" "$dir/old" "$setup" "$@"
    run_one "$new" "$dir/new" "$setup" "$@"
    CASES=$((CASES + 1))
    if ! diff -r --no-dereference "$dir/old" "$dir/new" >"$dir/diff" 2>&1; then
      DIFFERENCES=$((DIFFERENCES + 1))
      echo "DIFFERS: $name ($flavour): mkdb $*"
      head -n 30 "$dir/diff" | sed 's/^/    /'
    fi
  done
}

# The databases of the inputs, copied where a case writes over or beside them.
COPY_DB='cp -p $IN/db/PORTLAND.HMS $IN/db/PORTLAND.DAT . && chmod u+w PORTLAND.*'

echo "running the cases"
# ---- the samples
check samples-dir '' samples out
check samples-here '' samples .
check samples-again "$COPY_DB" samples .
check samples-again-force "$COPY_DB" samples . --force
check sample-portland '' sample --name portland
check sample-metro-out 'mkdir o' sample --name METRO --out o
check sample-own '' sample --name TEST --homes 321 --seed 0x3039 --areas 141,142,150 \
  --description "Seeded" --requested-by "Me"
check sample-own-default-text '' sample --name t2 --homes 5 --seed 9
check sample-exists "$COPY_DB" sample --name PORTLAND
check sample-exists-force "$COPY_DB" sample --name PORTLAND --force --wait 0
check sample-no-dir '' sample --name PORTLAND --out missing
check sample-file-as-dir 'echo x >f' sample --name PORTLAND --out f
check sample-locked-nowait 'HOLD_LOCK=1' sample --name PORTLAND --wait 0
check sample-locked-wait 'HOLD_LOCK=1' sample --name PORTLAND --wait 1
check sample-read-only-dir 'mkdir ro && chmod a-w ro' sample --name PORTLAND --out ro
# ---- builds from the manual's examples
check build-homes '' build @IN@/homes.csv --name HOMES3 --description "Three homes from a spreadsheet"
check build-office '' build @IN@/listings.csv --name OFFICE --description "From the office" \
  --columns @IN@/listings.map --areas @IN@/areas.txt
check build-office-no-areas '' build @IN@/listings.csv --name OFFICE --description "x" \
  --columns @IN@/listings.map
check build-homes-requested '' build @IN@/homes.csv --name h --description "Ünïcode déscription" \
  --requested-by "Second Operator"
check build-exists "$COPY_DB" build @IN@/homes.csv --name portland --description x
check build-exists-force "$COPY_DB" build @IN@/homes.csv --name PORTLAND --description x --force
check build-locked 'HOLD_LOCK=1' build @IN@/homes.csv --name H --description x --wait 0
check build-missing-csv '' build nothing.csv --name H --description x
check build-dir-as-csv '' build @IN@ --name H --description x
check build-empty-csv ': >e.csv' build e.csv --name H --description x
check build-header-only 'echo price,area >h.csv' build h.csv --name H --description x
check build-no-price 'printf "area,city\n141,Portland\n" >h.csv' build h.csv --name H --description x
check build-unknown-column 'printf "price,area,colour\n1,141,red\n" >h.csv' build h.csv --name H --description x
check build-syntax 'printf "price,area\n1,\"141\n" >h.csv' build h.csv --name H --description x
check build-missing-map '' build @IN@/listings.csv --name O --description x --columns none.map
check build-missing-areas '' build @IN@/homes.csv --name O --description x --areas none.txt
check build-bad-map 'printf "price = List Price\nnofield = X\nbroken line\n" >b.map' \
  build @IN@/listings.csv --name O --description x --columns b.map
check build-bad-areas 'printf "97211 = 999\nno equals\n" >b.txt' \
  build @IN@/listings.csv --name O --description x --columns @IN@/listings.map --areas b.txt
check build-reso-on-csv '' build @IN@/listings.csv --name O --description x --columns reso
check build-out-missing '' build @IN@/homes.csv --name H --description x --out missing
check build-out-file 'echo x >f' build @IN@/homes.csv --name H --description x --out f
# ---- large generated CSV files
check build-big '' build @IN@/big.csv --name BIG --description "Big" --requested-by "Gen"
check build-big-crlf-bom '' build @IN@/big-crlf.csv --name BIG --description "Big"
check build-big-bad '' build @IN@/big-bad.csv --name BIG --description "Big"
check build-too-many '' build @IN@/too-many.csv --name BIG --description "Big"
check build-mapped '' build @IN@/mapped.csv --name MAPPED --description "Mapped" \
  --columns @IN@/listings.map --areas @IN@/areas.txt
check build-mapped-bad '' build @IN@/mapped-bad.csv --name MAPPED --description "Mapped" \
  --columns @IN@/listings.map --areas @IN@/areas.txt
# ---- listing feeds as JSON
check build-feed '' build @IN@/feed.json --name FEED --description "Feed" --columns reso \
  --areas @IN@/areas.txt
check build-feed-lines '' build @IN@/feed.jsonl --name FEED --description "Feed" --columns reso \
  --areas @IN@/areas.txt
check build-feed-array '' build @IN@/feed-array.json --name FEED --description "Feed" \
  --columns reso --areas @IN@/areas.txt
check build-feed-bad '' build @IN@/feed-bad.json --name FEED --description "Feed" --columns reso \
  --areas @IN@/areas.txt
check build-feed-broken '' build @IN@/feed-broken.json --name FEED --description "Feed" \
  --columns reso --areas @IN@/areas.txt
check build-feed-no-areas '' build @IN@/feed.json --name FEED --description "Feed" --columns reso
check build-feed-no-map '' build @IN@/feed.json --name FEED --description "Feed"
check build-feed-own-map 'printf "price = ListPrice\narea = MLSAreaMajor\ncity = City\nbedrooms = BedroomsTotal\n" >f.map' \
  build @IN@/feed.jsonl --name FEED --description "Feed" --columns f.map
check build-feed-empty 'echo "{\"value\": []}" >e.json' build e.json --name FEED --description x \
  --columns reso
# ---- fetch, as far as it goes without a listing service
check fetch-no-url '' fetch --name F --description x
check fetch-http '' fetch --url http://example.com/Property --name F --description x
check fetch-both '' fetch --url https://a --url-file u --name F --description x
check fetch-url-file-missing '' fetch --url-file none --name F --description x
check fetch-url-file-empty ': >u' fetch --url-file u --name F --description x
check fetch-url-stdin-empty '' fetch --url-file - --name F --description x
check fetch-url-stdin-http 'STDIN="http://example.com/x"' fetch --url-file - --name F --description x
check fetch-grant-partial '' fetch --url https://127.0.0.1:9/x --name F --description x --client-id me
check fetch-both-tokens '' fetch --url https://127.0.0.1:9/x --name F --description x \
  --token-file t --client-id me --client-secret-file s --token-url https://t
check fetch-token-http '' fetch --url https://127.0.0.1:9/x --name F --description x \
  --client-id me --client-secret-file s --token-url http://t
check fetch-token-missing '' fetch --url https://127.0.0.1:9/x --name F --description x --token-file none
check fetch-token-open 'echo secret >t && chmod 644 t' fetch --url https://127.0.0.1:9/x \
  --name F --description x --token-file t
check fetch-max-time '' fetch --url https://127.0.0.1:9/x --name F --description x --max-time 0
check fetch-exists "$COPY_DB" fetch --url https://127.0.0.1:9/x --name PORTLAND --description x
check fetch-no-dir '' fetch --url https://127.0.0.1:9/x --name F --description x --out missing
check fetch-bad-map '' fetch --url https://127.0.0.1:9/x --name F --description x --columns none.map
check fetch-long-text '' fetch --url https://127.0.0.1:9/x --name F --description x \
  --requested-by "A requester whose name is too long"
check fetch-refused 'echo secret >t && chmod 600 t' fetch --url https://127.0.0.1:9/Property \
  --name F --description x --token-file t --max-time 5
# ---- check
for db in PORTLAND METRO OREGON BIG OFFICE HOMES3 FEED; do
  check "check-$db" '' check "$db" --dir @IN@/db
done
check check-summary '' check big --dir @IN@/db --summary
check check-here "$COPY_DB" check PORTLAND
for kind in short long garbled header noindex nohome empty; do
  check "check-damaged-$kind" '' check PORTLAND --dir "@IN@/damaged/$kind"
  check "check-damaged-$kind-summary" '' check PORTLAND --dir "@IN@/damaged/$kind" --summary
  check "export-damaged-$kind" '' export PORTLAND --dir "@IN@/damaged/$kind" --out p.csv
done
check check-missing '' check NONE --dir @IN@/db
check check-no-dir '' check PORTLAND --dir missing
check check-unreadable "$COPY_DB && chmod 000 PORTLAND.DAT" check PORTLAND
# ---- export, every target
for db in PORTLAND BIG OFFICE HOMES3 FEED; do
  check "export-$db-stdout" '' export "$db" --dir @IN@/db
  check "export-$db-file" '' export "$db" --dir @IN@/db --out out.csv
  check "export-$db-raw" '' export "$db" --dir @IN@/db --out out.csv --raw
done
check export-raw-stdout '' export BIG --dir @IN@/db --raw
check export-exists 'echo old >out.csv' export HOMES3 --dir @IN@/db --out out.csv
check export-exists-force 'echo old >out.csv && chmod 600 out.csv' export HOMES3 --dir @IN@/db \
  --out out.csv --force
check export-to-dir 'mkdir d' export HOMES3 --dir @IN@/db --out d
check export-to-dot '' export HOMES3 --dir @IN@/db --out . --force
check export-to-link 'echo x >t && ln -s t l' export HOMES3 --dir @IN@/db --out l --force
check export-to-dangling 'ln -s nowhere l' export HOMES3 --dir @IN@/db --out l
check export-to-fifo 'mkfifo p' export HOMES3 --dir @IN@/db --out p --force
check export-into-missing '' export HOMES3 --dir @IN@/db --out missing/out.csv
check export-into-file 'echo x >f' export HOMES3 --dir @IN@/db --out f/out.csv
check export-read-only 'mkdir ro && chmod a-w ro' export HOMES3 --dir @IN@/db --out ro/out.csv
check export-missing '' export NONE --dir @IN@/db
check export-no-dir '' export PORTLAND --dir missing
check export-full '' export BIG --dir @IN@/db --out /dev/full
check export-stdout-full '' sh -c 'exec "$0" export BIG --dir @IN@/db >/dev/full'
# ---- round trip: an export built again
check roundtrip-big '' sh -c '"$0" export BIG --dir @IN@/db --out big.csv &&
  "$0" build big.csv --name BIG --description "Thirty thousand awkward homes" \
  --requested-by "The check" && cmp BIG.HMS @IN@/db/BIG.HMS && cmp BIG.DAT @IN@/db/BIG.DAT'
check roundtrip-office '' sh -c '"$0" export OFFICE --dir @IN@/db --out o.csv --raw &&
  "$0" build o.csv --name OFFICE --description again'
# ---- the command lines
check help '' --help
check help-short '' -h
check help-word '' help
check help-of-command '' build --help
check version '' --version
check no-command ''
check unknown-command '' make
while IFS='|' read -r name arguments; do
  [ -z "$name" ] && continue
  # shellcheck disable=SC2086
  eval "check usage-$name '' $arguments"
done <<'LINES'
name-path|build homes.csv --name ../etc --description x
name-long|build homes.csv --name NINECHARS --description x
no-description|build homes.csv --name NORTH
no-file|build --name NORTH --description x
two-files|build a.csv b.csv --name NORTH --description x
long-description|build homes.csv --name NORTH --description 0123456789012345678901234567890123456789012345678901234567890123456789012
long-requester|build homes.csv --name NORTH --description x --requested-by "Northwest Realty Group Inc"
name-twice|build homes.csv --name NORTH --name SOUTH --description x
name-no-value|build homes.csv --name
unknown-option|build homes.csv --nmae NORTH
equals-forms|sample --name=TEST --homes=5 --seed
homes-without-seed|sample --name TEST --homes 10
homes-too-many|sample --name TEST --homes 32767 --seed 1
homes-zero|sample --name TEST --homes 0 --seed 1
seed-bad|sample --name TEST --homes 5 --seed 0xZZ
areas-bad|sample --name PORTLAND --areas 141,999
samples-none|samples
samples-two|samples a b
check-force|check NORTH --force
check-short|check NORTH -x
check-file-name|check NORTH.HMS
after-dashes|build --name NORTH --description x -- a.csv --force
dash-file|build --name odd --description Odd -- -odd.csv
wait-bad|sample --name PORTLAND --wait -1
wait-long|sample --name PORTLAND --wait 86401
wait-word|build homes.csv --name H --description x --wait soon
raw-for-check|check NORTH --raw
summary-for-export|export NORTH --summary
url-for-build|build homes.csv --name H --description x --url https://a
fetch-positional|fetch extra --url https://a --name F --description x
export-two|export A B
control-bytes|build $'a\033[2Jb.csv' --name H --description x
control-command|$'bu\033ild'
LINES

INPUTS_AFTER=$(cd "$IN" && find . -type f -print0 | sort -z | xargs -0 sha256sum)
if [ "$INPUTS_BEFORE" != "$INPUTS_AFTER" ]; then
  echo "DIFFERS: a case changed the inputs"
  DIFFERENCES=$((DIFFERENCES + 1))
fi
chmod -R u+w "$WORK"
echo "builder_outputs: $CASES runs compared, $DIFFERENCES differing"
if [ "$DIFFERENCES" -eq 0 ]; then
  echo "builder_outputs: no differences between ${OLD_COMMIT:0:12} and today's tree"
  exit 0
fi
echo "builder_outputs: differences between ${OLD_COMMIT:0:12} and today's tree"
exit 1
