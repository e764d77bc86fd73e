# What both differential checks set up: where the builds are kept, the commit compared with,
# a scratch directory removed at the end (kept with KEEP=1), and a quiet build. Sourced once
# REPO, BASE, CHECK_NAME (the check's name in messages) and KEPT_WHAT are set.
OUT=$(readlink -m "${DIFF_OUT:-$REPO/build/differential}")
JOBS=${JOBS:-6}
CMAKE_OPTIONS=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVA_BENCHMARKS=OFF)

OLD_COMMIT=$(git -C "$REPO" rev-parse --verify "$BASE^{commit}")
mkdir -p "$OUT"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-$CHECK_NAME.XXXXXX")
cleanup() {
  if [ "${KEEP:-0}" = 1 ]; then echo "$KEPT_WHAT kept in $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT

# Builds TARGETS (a list in one word) of a source tree in its own build directory, quietly (the
# log is shown when the build fails); extra CMake options after the targets.
build_targets() {
  local source=$1 build=$2 targets=$3 log=$2.log
  shift 3
  # shellcheck disable=SC2086  # the targets are split on purpose
  if ! { cmake -S "$source" -B "$build" "${CMAKE_OPTIONS[@]}" "$@" &&
    cmake --build "$build" -j "$JOBS" --target $targets; } >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "$CHECK_NAME: the build of $source failed (log: $log)" >&2
    exit 2
  fi
}
