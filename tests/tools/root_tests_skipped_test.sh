#!/usr/bin/env bash
# root_tests_skipped_test.sh KESTROVA MKDB: the tests that boot a container need root; a user
# who is not root gets them skipped (status 77, ctest's SKIP_RETURN_CODE) with the reason, and
# `make test`'s ctest lists each with its reason after its own summary. Run as root, the
# scripts run as user nobody (setpriv) for this check.
set -euo pipefail

TOP=$(cd "$(dirname "$0")/../.." && pwd)
KESTROVA=$1 MKDB=$2
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-skips.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
chmod 755 "$WORK"
mkdir -m 1777 "$WORK/tmp"
mkdir -m 755 "$WORK/build"
FAILURES=0
fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }
pass() { echo "ok: $*"; }
expect() { if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: wanted [$2] got [$3]"; fi; }

as_user=()
if [ "$(id -u)" -eq 0 ]; then as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups); fi
# run_as_user SCRIPT ARGS...: its standard output and then its exit status.
run_as_user() {
  local status=0 out
  out=$(TMPDIR=$WORK/tmp "${as_user[@]}" bash "$@" 2>&1 </dev/null) || status=$?
  printf '%s\nstatus %s' "$out" "$status"
}

while IFS='|' read -r script args wanted; do
  # shellcheck disable=SC2086 # the table's arguments are words
  expect "$script as a user" "skipped: $wanted
status 77" "$(run_as_user "$TOP/$script" $args)"
done <<TABLE
tests/e2e/telnet_unit_test.sh|$KESTROVA $MKDB|booting a container with systemd-nspawn needs root
tests/package/systemd_test.sh|$WORK/build|booting the package's container with systemd-nspawn needs root
tests/package/nspawn_root.sh|$WORK/build|making the container root with debootstrap needs root
TABLE

# ctest's summary, then the reasons (a project of two tests, one of them skipped).
mkdir -p "$WORK/project"
cat >"$WORK/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(skips NONE)
enable_testing()
add_test(NAME needs.root COMMAND sh -c "echo 'skipped: booting needs root'; exit 77")
set_tests_properties(needs.root PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME runs COMMAND true)
CMAKE
cmake -S "$WORK/project" -B "$WORK/project/build" >/dev/null
(cd "$WORK/project/build" && ctest >/dev/null) || fail "ctest failed on a skipped test"
expect "the reasons after ctest's list" "Skipped, and why:
    needs.root: booting needs root" "$(bash "$TOP/tests/support/skip_reasons.sh" "$WORK/project/build")"

[ "$FAILURES" -eq 0 ] && echo "all checks passed" || { echo "$FAILURES check(s) failed"; exit 1; }
