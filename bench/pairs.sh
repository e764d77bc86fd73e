#!/usr/bin/env bash
# The pairs the performance goals rest on, each run against its reference in one run so that
# both sides share the machine's load, each ratio printed on a line of its own (prefixed "ratio:")
# after the figures it comes from:
#   - 1,000 idle telnet callers on the database menu: this build, the reference build and the
#     idle floor (bench/idle_floor.cpp), in turns; the doors' memory from the same runs;
#   - kestrova-mkdb's start (--version, check, export): this build against the reference build;
#   - a search per home on a pseudo-terminal: this build, the reference build and the cold pass
#     (bench/scan_floor.cpp), in turns.
#
#   bench/pairs.sh BUILD [REFERENCE]
#     BUILD      this tree's build directory (with bench/idle_floor and bench/scan_floor)
#     REFERENCE  the commit to pair with (default f9ce40b, the reference of the memory and
#                start-up goals), built from `git archive` under BUILD/bench-reference/
#   CALLERS, ROUNDS, SEARCHES  the size of the runs (default 1000, 3, 100)
set -euo pipefail

HERE=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
REPO=$(git -C "$HERE" rev-parse --show-toplevel)
BUILD=$(readlink -f "${1:?usage: bench/pairs.sh BUILD [REFERENCE]}")
REFERENCE=${2:-f9ce40b}
CALLERS=${CALLERS:-1000}
ROUNDS=${ROUNDS:-3}
SEARCHES=${SEARCHES:-100}
JOBS=${JOBS:-$(nproc)}

COMMIT=$(git -C "$REPO" rev-parse --verify "$REFERENCE^{commit}")
SOURCE=$BUILD/bench-reference/${COMMIT:0:12}
if [ ! -x "$SOURCE-build/kestrova" ] || [ ! -x "$SOURCE-build/kestrova-mkdb" ]; then
  rm -rf "$SOURCE"
  mkdir -p "$SOURCE"
  git -C "$REPO" archive "$COMMIT" | tar -x -C "$SOURCE"
  echo "building the reference ${COMMIT:0:12} in $SOURCE-build"
  { cmake -S "$SOURCE" -B "$SOURCE-build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVA_BENCHMARKS=OFF &&
    cmake --build "$SOURCE-build" -j "$JOBS" --target kestrova kestrova-mkdb; } >"$SOURCE-build.log" 2>&1 ||
    { tail -n 30 "$SOURCE-build.log"; echo "pairs: the reference did not build" >&2; exit 2; }
fi
OLD=$SOURCE-build
echo "reference ${COMMIT:0:12}; load average $(cut -d ' ' -f 1-3 /proc/loadavg); $(nproc) cores"

echo
echo "== $CALLERS idle telnet callers on the database menu"
python3 "$HERE/pair_idle_telnet.py" --mkdb "$BUILD/kestrova-mkdb" --callers "$CALLERS" \
  --rounds "$ROUNDS" --hold 10 floor="$BUILD/bench/idle_floor" reference="$OLD/kestrova" \
  now="$BUILD/kestrova" | tee "$BUILD/bench-idle.txt"
awk '/idle telnet callers, CPU: now/ { print "ratio: idle telnet callers, now / floor: " $NF }' "$BUILD/bench-idle.txt"
awk '/idle door memory, reference:/ { r = $(NF - 4) } /idle door memory, now:/ { n = $(NF - 4) }
  END { if (r) printf "ratio: idle door memory (PSS), now / reference: %.2f\n", n / r }' "$BUILD/bench-idle.txt"

echo
echo "== kestrova-mkdb's start"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-pairs.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
"$BUILD/kestrova-mkdb" samples "$WORK" >/dev/null
for command in "--version" "check PORTLAND --dir $WORK" "export PORTLAND --dir $WORK --out $WORK/out.csv --force"; do
  # shellcheck disable=SC2086 # the command's words
  python3 "$HERE/pair_commands.py" --runs 30 --label "kestrova-mkdb ${command%% *}" \
    -- "$BUILD/kestrova-mkdb" $command -- "$OLD/kestrova-mkdb" $command |
    sed 's/^\(kestrova-mkdb [^:]*\): A\/B/ratio: \1, now \/ reference:/'
done

echo
echo "== a search, per home"
python3 "$HERE/measure_scan.py" "$BUILD/kestrova" "$BUILD/kestrova-mkdb" "$SEARCHES" \
  "$BUILD/bench/scan_floor" "$OLD/kestrova" | tee "$BUILD/bench-scan.txt"
awk -v now="$BUILD/kestrova" '/search per home \/ cold pass per home/ && $NF == now {
  sub(/.*= /, ""); gsub(/\)/, "", $3); print "ratio: a search per home, now / cold pass: " $1 ", in CPU " $3 }' \
  "$BUILD/bench-scan.txt"
