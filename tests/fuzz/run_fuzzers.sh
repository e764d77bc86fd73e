#!/usr/bin/env bash
# Builds the libFuzzer targets with clang++ in their own build directory and runs each on its
# committed seed corpus for a bounded time; fails when any target reports a crash, a hang, a
# leak, a sanitizer finding or a broken invariant.
#
#   tests/fuzz/run_fuzzers.sh [build-dir]
#   FUZZ_SECONDS=300 FUZZ_LOGS=/tmp/fuzz-logs tests/fuzz/run_fuzzers.sh   # longer runs
#   FUZZ_TARGETS="key_decoder csv_listings" tests/fuzz/run_fuzzers.sh      # some targets only
#
# By default every target the build defines is run: the build writes their names to
# tests/fuzz/fuzz_targets.txt in the build directory (one for each tests/fuzz/fuzz_*.cpp).
#
# The inputs a run finds are kept in the work directory ($FUZZ_WORK, a new temporary directory
# by default), never added to the committed corpus; a finding is saved there as crash-*, leak-*
# or timeout-*, ready to be copied into the corpus as its regression case once fixed.
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${1:-$ROOT/build-fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-15}
JOBS=${JOBS:-2}
WORK=${FUZZ_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/kestrova-fuzz-run.XXXXXX")}
LOGS=${FUZZ_LOGS:-$WORK/logs}
mkdir -p "$LOGS"

CXX_FOR_FUZZ=${FUZZ_CXX:-$(command -v clang++ || true)}
if [ -z "$CXX_FOR_FUZZ" ]; then
  echo "run_fuzzers: clang++ is missing (make setup installs it)" >&2
  exit 1
fi

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_CXX_COMPILER="$CXX_FOR_FUZZ" -DCMAKE_BUILD_TYPE=Debug \
  -DKESTROVA_FUZZ=ON -DKESTROVA_BENCHMARKS=OFF >"$LOGS/configure.log" 2>&1 ||
  { cat "$LOGS/configure.log"; exit 1; }
TARGETS=${FUZZ_TARGETS:-$(cat "$BUILD/tests/fuzz/fuzz_targets.txt" 2>/dev/null)}
if [ -z "$TARGETS" ]; then
  echo "run_fuzzers: the build names no fuzz targets ($BUILD/tests/fuzz/fuzz_targets.txt)" >&2
  exit 1
fi
targets=()
for t in $TARGETS; do targets+=(--target "fuzz_$t"); done
cmake --build "$BUILD" -j "$JOBS" "${targets[@]}" >"$LOGS/build.log" 2>&1 ||
  { tail -50 "$LOGS/build.log"; exit 1; }

failed=()
printf '%-14s %10s %12s %8s %8s %s\n' target execs/s total-execs cov ft result
for t in $TARGETS; do
  corpus="$ROOT/tests/fuzz/corpus/$t"
  found="$WORK/$t"
  mkdir -p "$found"
  # A target without a committed corpus yet starts from nothing (and says so).
  [ -d "$corpus" ] || { echo "run_fuzzers: $t has no corpus in tests/fuzz/corpus/$t" >&2; corpus=$found; }
  log="$LOGS/$t.log"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$BUILD/tests/fuzz/fuzz_$t" "$found" "$corpus" \
    -max_total_time="$SECONDS_EACH" -timeout=5 -rss_limit_mb=2048 -max_len=16384 \
    -artifact_prefix="$found/" -print_final_stats=1 >"$log" 2>&1
  status=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  result=ok
  if [ $status -ne 0 ] || ls "$found" | grep -qE '^(crash|leak|timeout|oom|slow-unit)-'; then
    result="FAILED (exit $status, see $log)"
    failed+=("$t")
  fi
  printf '%-14s %10s %12s %8s %8s %s\n' "$t" "${rate:-?}" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$result"
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "run_fuzzers: findings in: ${failed[*]}" >&2
  for t in "${failed[@]}"; do grep -m5 -E 'ERROR|invariant|SUMMARY' "$LOGS/$t.log" >&2; done
  exit 1
fi
[ -n "${FUZZ_WORK:-}" ] || rm -rf "$WORK"
echo "run_fuzzers: no findings (${SECONDS_EACH}s per target)"
