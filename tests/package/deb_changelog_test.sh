#!/usr/bin/env bash
# The package's version follows the project's, set on the project() line of CMakeLists.txt
# alone: tools/deb_changelog.sh, as make deb runs it on its copy of the sources, leaves a
# changelog of that version as it is, puts an entry for a later version on top, and refuses an
# earlier one.
set -euo pipefail

TOP=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-changelog.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
FAILURES=0
fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }
pass() { echo "ok: $*"; }
expect() { if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: wanted [$2] got [$3]"; fi; }

OLD_ENTRY='kestrova (2.11) unstable; urgency=medium

  * Install rules, a Debian package, the telnet service by socket activation.

 -- Kestrova maintainers <maintainers@example.org>  Mon, 21 Dec 2026 02:00:00 +0000'

# run VERSION: the script on a tree of that project version; what it said and its status, then
# the changelog's versions as dpkg reads them.
run() {
  rm -rf "$WORK/src" && mkdir -p "$WORK/src/debian"
  printf 'cmake_minimum_required(VERSION 3.20)\nproject(kestrova VERSION %s LANGUAGES CXX)\n' "$1" \
    >"$WORK/src/CMakeLists.txt"
  printf '%s\n' "$OLD_ENTRY" >"$WORK/src/debian/changelog"
  local status=0
  SOURCE_DATE_EPOCH=1799020800 bash "$TOP/tools/deb_changelog.sh" "$WORK/src" 2>&1 || status=$?
  echo "status $status"
  dpkg-parsechangelog -l "$WORK/src/debian/changelog" --format rfc822 --all | sed -n "s/^Version: //p" | tr "\n" " "
}

expect "the same version: nothing to do" "status 0
2.11 " "$(run 2.11)"
expect "a later version: its entry on top" "make deb: debian/changelog's newest entry is 2.11; the package is 2.12, with an entry of its own on top
status 0
2.12 2.11 " "$(run 2.12)"
expect "... the entry" "kestrova (2.12) unstable; urgency=medium

  * Kestrova 2.12.

 -- Kestrova maintainers <maintainers@example.org>  Mon, 04 Jan 2027 00:00:00 +0000

$OLD_ENTRY" "$(cat "$WORK/src/debian/changelog")"
expect "an earlier version: refused" "make deb: the project's version 2.10 is older than debian/changelog's newest, 2.11
status 1
2.11 " "$(run 2.10)"

[ "$FAILURES" -eq 0 ] && echo "all checks passed" || { echo "$FAILURES check(s) failed"; exit 1; }
