#!/usr/bin/env bash
# Kestrova as a door behind TCP on 127.0.0.1: a caller script (door_test.py) speaks to the
# socket (plain, as a telnet client, and on a socket handed over through DOOR32.SYS), checks the
# colour question, the opening and access screens, a search and the long view where they are
# built, drops the line mid-screen and sees the process gone within a second; then twenty
# callers at once, with the listing files unchanged afterwards.
set -euo pipefail

KESTROVA=$(readlink -f "$1")
SAMPLES=$(readlink -f "$2")
HERE=$(dirname "$(readlink -f "$0")")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-door.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

mkdir -p "$WORK/demo"
"$SAMPLES" samples "$WORK/demo" >/dev/null

python3 "$HERE/door_test.py" "$KESTROVA" "$WORK"
