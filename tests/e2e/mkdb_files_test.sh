#!/usr/bin/env bash
# The database builder's files as separate processes meet them: two builds of one database at
# once always leave one build's whole pair; a build killed at random instants leaves the old
# pair or the new one (after the next writer has looked) and nothing else; a FIFO or /dev/zero
# given as a listing file gets its message at once.
source "$(dirname "$0")/lib.sh"
MKDB=$SAMPLES

mkdir -p "$WORK/db"
# Two spreadsheets of different sizes, so a mixed pair shows in `check`.
make_csv() {
  local homes=$1 price=$2
  {
    echo "price,area,squareFeet,city"
    for ((i = 0; i < homes; i++)); do echo "$price,141,1200,Salem"; done
  } >"$3"
}
make_csv 3000 90000 "$WORK/a.csv"
make_csv 5000 95000 "$WORK/b.csv"

# 1. Twelve rounds of two builds of NORTH at once.
mixed=0
for round in $(seq 1 12); do
  "$MKDB" build "$WORK/a.csv" --name NORTH --description A --force --out "$WORK/db" >/dev/null 2>&1 &
  first=$!
  "$MKDB" build "$WORK/b.csv" --name NORTH --description B --force --out "$WORK/db" >/dev/null 2>&1 &
  second=$!
  wait "$first" "$second"
  if ! "$MKDB" check NORTH --dir "$WORK/db" | grep -qx "NORTH: no findings"; then
    mixed=$((mixed + 1))
    "$MKDB" check NORTH --dir "$WORK/db" | head -3
  fi
  left=$(LC_ALL=C ls -A "$WORK/db" | tr '\n' ' ')
  [ "$left" = ".kestrova.lock NORTH.DAT NORTH.HMS " ] || { mixed=$((mixed + 1)); echo "round $round left: $left"; }
done
if [ "$mixed" = 0 ]; then pass "12 rounds of two builds at once: always one build's pair"; else fail "$mixed rounds mixed"; fi

# 2. Builds killed at many points of their run (as soon as the new home file holds so many
# bytes, or the swap marker is there); each time the next writer (a `sample` that then refuses
# to replace the pair without --force) finds, after finishing or undoing the swap, either the A
# pair or the B pair, and nothing else.
make_csv 32000 97000 "$WORK/big.csv"
"$MKDB" build "$WORK/a.csv" --name NORTH --description A --force --out "$WORK/db" >/dev/null
a_sum=$(cat "$WORK/db/NORTH.HMS" "$WORK/db/NORTH.DAT" | sha256sum)
mkdir -p "$WORK/bigdb"
"$MKDB" build "$WORK/big.csv" --name NORTH --description A --out "$WORK/bigdb" >/dev/null
big_sum=$(cat "$WORK/bigdb/NORTH.HMS" "$WORK/bigdb/NORTH.DAT" | sha256sum)
# Waits (boundedly, without sleeping) until the build reaches the point, or ends.
reached() {
  local point=$1 pid=$2 file size deadline=$((SECONDS + 30))
  while [ "$SECONDS" -lt "$deadline" ]; do
    kill -0 "$pid" 2>/dev/null || return 0
    if [ "$point" = swap ]; then
      [ -e "$WORK/db/.NORTH.swap" ] && return 0
    else
      for file in "$WORK"/db/.NORTH.HMS.new-*; do
        [ -e "$file" ] || continue
        size=$(stat -c %s "$file" 2>/dev/null || echo 0)
        [ "$size" -ge "$point" ] && return 0
      done
    fi
  done
  return 0
}
bad=0
old=0
new=0
for point in 0 0 100000 1000000 2000000 4000000 8000000 12000000 16000000 20000000 24000000 \
  28000000 30000000 32000000 swap swap swap; do
  "$MKDB" build "$WORK/big.csv" --name NORTH --description A --force --out "$WORK/db" >/dev/null 2>&1 &
  pid=$!
  reached "$point" "$pid"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  "$MKDB" sample --name NORTH --homes 1 --seed 1 --out "$WORK/db" >/dev/null 2>&1 || true
  sum=$(cat "$WORK/db/NORTH.HMS" "$WORK/db/NORTH.DAT" | sha256sum)
  left=$(LC_ALL=C ls -A "$WORK/db" | tr '\n' ' ')
  if [ "$left" != ".kestrova.lock NORTH.DAT NORTH.HMS " ]; then
    bad=$((bad + 1)); echo "after a kill at $point: $left"
  elif [ "$sum" = "$a_sum" ]; then
    old=$((old + 1))
  elif [ "$sum" = "$big_sum" ]; then
    new=$((new + 1))
    "$MKDB" build "$WORK/a.csv" --name NORTH --description A --force --out "$WORK/db" >/dev/null
  else
    bad=$((bad + 1)); echo "after a kill at $point: a pair that is neither"
  fi
done
if [ "$bad" = 0 ]; then pass "17 kills: old pair $old times, new pair $new times, nothing else"; else fail "$bad kills left a bad state"; fi

# 3. Special files: a clear message at once (bounded by timeout), never a hang or a huge read.
mkfifo "$WORK/fifo.csv"
set +e
timeout 10 "$MKDB" build "$WORK/fifo.csv" --name FIFO --description x --out "$WORK/db" 2>"$WORK/err.txt"
status=$?
set -e
if [ "$status" = 1 ] && grep -qF "not a regular file (a FIFO)" "$WORK/err.txt"; then
  pass "build of a FIFO: $(cat "$WORK/err.txt")"
else
  fail "build of a FIFO: status $status, $(cat "$WORK/err.txt")"
fi
cp "$WORK/db/NORTH.HMS" "$WORK/db/ZERO.HMS"
ln -s /dev/zero "$WORK/db/ZERO.DAT"
set +e
timeout 10 "$MKDB" check ZERO --dir "$WORK/db" 2>"$WORK/err.txt"
status=$?
set -e
if [ "$status" = 1 ] && grep -qF "not a regular file (a character device)" "$WORK/err.txt"; then
  pass "check with /dev/zero: $(cat "$WORK/err.txt")"
else
  fail "check with /dev/zero: status $status, $(cat "$WORK/err.txt")"
fi

# 4. The progress line: on a terminal (here a pseudo-terminal made by script(1)) a long build and
# export redraw it in place and clear it; with standard error a file there is none. script(1)
# reads /dev/null: given this test's terminal as its input, it would set that terminal raw.
script -qc "'$MKDB' build '$WORK/big.csv' --name PROGRESS --description x --out '$WORK/db'" /dev/null </dev/null >"$WORK/tty.txt"
if grep -q $'\rbuilding PROGRESS: [0-9,]* homes, [0-9]*% of .*big.csv, [0-9,]* homes a second' "$WORK/tty.txt" &&
  grep -q $'\rPROGRESS: 32000 homes written' "$WORK/tty.txt"; then
  pass "build on a terminal shows its progress line and clears it"
else
  fail "build progress: $(od -c "$WORK/tty.txt" | head -5)"
fi
script -qc "'$MKDB' export PROGRESS --dir '$WORK/db' --out '$WORK/progress.csv'" /dev/null </dev/null >"$WORK/tty.txt"
if grep -q $'\rexporting PROGRESS: [0-9,]* of 32,000 homes' "$WORK/tty.txt"; then
  pass "export on a terminal shows its progress line"
else
  fail "export progress: $(od -c "$WORK/tty.txt" | head -5)"
fi
"$MKDB" export PROGRESS --dir "$WORK/db" --out "$WORK/progress.csv" --force >/dev/null 2>"$WORK/err.txt"
if [ ! -s "$WORK/err.txt" ]; then pass "no progress line when standard error is a file"; else fail "stderr: $(head -c 200 "$WORK/err.txt")"; fi
finish
