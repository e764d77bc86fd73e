#!/usr/bin/env bash
# make_deb_test.sh DIR: `make deb`'s script as its user sees it, building the package into DIR
# (which the package tests then install): what it is doing, step by step, as it goes; lintian's
# findings one line each, without their long explanations; the package's path last.
set -euo pipefail

TOP=$(cd "$(dirname "$0")/../.." && pwd)
OUT=$(mkdir -p "$1" && cd "$1" && pwd)
FAILURES=0
fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }
pass() { echo "ok: $*"; }
expect() { if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: wanted [$2] got [$3]"; fi; }

shown=$(bash "$TOP/tools/make_deb.sh" "$OUT") || { printf '%s\n' "$shown"; echo "FAIL: make_deb.sh failed"; exit 1; }
printf '%s\n' "$shown" | sed 's/^/| /'
deb=$(tail -n 1 <<<"$shown")
[ -f "$deb" ] && pass "the package: $deb" || fail "the last line names no package: $deb"
expect "the steps, as they begin" "make deb: copying the sources to $OUT/src
make deb: building the package with dpkg-buildpackage (about a minute; its log: $OUT/build.log)
make deb: checking $(basename "$deb") with lintian" "$(head -n 3 <<<"$shown")"
findings=$(sed -n '4,$p' <<<"$shown" | sed '$d')
case $(head -n 1 <<<"$findings") in
"make deb: lintian found nothing to say")
  expect "nothing more when lintian found nothing" "make deb: lintian found nothing to say" "$findings" ;;
*)
  expect "lintian's findings introduced" "make deb: lintian's findings (lintian --info $deb explains each):" \
    "$(head -n 1 <<<"$findings")"
  expect "each finding one line (a tag and its place), no explanations" "" \
    "$(sed 1d <<<"$findings" | grep -Ev '^    [EWIPXO]: kestrova( [a-z]+)?: [a-z0-9-]+( .*)?$' || true)" ;;
esac
[ "$FAILURES" -eq 0 ] && echo "all make deb checks passed" || { echo "$FAILURES failure(s)"; exit 1; }
