#!/usr/bin/env bash
# The differential screen check: builds an earlier commit and today's tree, runs both programs
# side by side through the same key scripts and compares every screen, the cursor and the files
# they leave. Exit status 0 only when nothing differs. `make differential BASE=COMMIT` runs it.
#
#   tests/differential/run.sh [COMMIT] [-- DRIVER OPTIONS]
#     COMMIT   the earlier commit (default HEAD~1); today's tree is the working tree as it is
#     DRIVER OPTIONS  passed to the driver: --random N (default 300), --seed S (default 1),
#              --jobs N (default 6), --key-timeout SECONDS (default 10), --only TEXT (sessions
#              whose name holds TEXT)
#   DIFF_OUT   where the builds are kept between runs (default build/differential)
#   KEEP=1     keeps the sessions' directories (the programs' --dir) of the differences
set -euo pipefail

HERE=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
REPO=$(git -C "$HERE" rev-parse --show-toplevel)
BASE=${1:-HEAD~1}
[ $# -gt 0 ] && shift
[ "${1:-}" = "--" ] && shift
CHECK_NAME=differential KEPT_WHAT=sessions
# shellcheck source=tests/differential/common.sh
. "$HERE/common.sh"

# The earlier commit from `git archive` (no worktree is registered), built once per commit.
OLD_SOURCE=$OUT/old-$OLD_COMMIT
if [ ! -x "$OLD_SOURCE-build/kestrova" ]; then
  rm -rf "$OLD_SOURCE"
  mkdir -p "$OLD_SOURCE"
  git -C "$REPO" archive "$OLD_COMMIT" | tar -x -C "$OLD_SOURCE"
fi
echo "building the earlier commit ${OLD_COMMIT:0:12} and today's tree"
build_targets "$OLD_SOURCE" "$OLD_SOURCE-build" "kestrova kestrova-mkdb"
build_targets "$REPO" "$OUT/today-build" "kestrova kestrova-mkdb"

DRIVER=$OUT/screen_diff
if [ ! -x "$DRIVER" ] || [ "$HERE/screen_diff.cpp" -nt "$DRIVER" ]; then
  # shellcheck disable=SC2046
  g++ -std=c++20 -O2 -Wall -Wextra -o "$DRIVER" "$HERE/screen_diff.cpp" \
    $(pkg-config --cflags --libs vterm) -lutil -pthread
fi

# The databases both programs read: two sample databases, one of a single home, and the site
# texts, made once by today's builder (the files are the same for both programs).
MKDB=$OUT/today-build/kestrova-mkdb
DATA=$WORK/data
mkdir -p "$DATA"
"$MKDB" sample --name PORTLAND --homes 200 --seed 7 --out "$DATA" >/dev/null
"$MKDB" sample --name METRO --homes 2000 --seed 11 --out "$DATA" >/dev/null
printf 'price,area,streetNumber,streetName,city,bedrooms,baths,squareFeet\n250000,142,9,Birch Road,Gresham,2,1,900\n' >"$WORK/small.csv"
"$MKDB" build "$WORK/small.csv" --name SMALL --description "One small home" \
  --requested-by "Second Operator" --out "$DATA" >/dev/null
cat >"$DATA/SITETEXT.TXT" <<'TEXTS'
notice1=Differential notice line one
notice2=Differential notice line two
sponsorHeading=Sponsored by the differential offices
office1Address=1 First Street
office1Phone=(503) 555-0101
contactLine=Contact line of the differential board
signOffLine=Sign-off of the differential board
fillerOffline=   Filler off-line
fillerOnline=   Filler on-line
TEXTS
touch -d '2024-03-05 12:00:00 UTC' "$DATA"/*

mkdir -p "$WORK/sessions"
set +e
"$DRIVER" --old "$OLD_SOURCE-build/kestrova" --new "$OUT/today-build/kestrova" \
  --data "$DATA" --work "$WORK/sessions" --walks "$HERE/walks.txt" --jobs "$JOBS" "$@"
status=$?
set -e
if [ "$status" -eq 0 ]; then
  echo "differential: no differences between ${OLD_COMMIT:0:12} and today's tree"
else
  echo "differential: differences between ${OLD_COMMIT:0:12} and today's tree (status $status)"
fi
exit "$status"
