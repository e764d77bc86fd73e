#!/usr/bin/env bash
# A caller who sends keys faster than anyone types, on a telnet line (--telnet, and a DOOR32.SYS
# socket): the door reads the keys no faster than a burst and then a steady rate, as its reads
# recorded by strace show, and every key still arrives (the quit key at the end ends the call); a
# plain line is read as it comes. The calls are key_pace_test.py's.
set -euo pipefail

KESTROVA=$(readlink -f "$1")
SAMPLES=$(readlink -f "$2")
HERE=$(dirname "$(readlink -f "$0")")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-pace.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

mkdir -p "$WORK/demo"
"$SAMPLES" samples "$WORK/demo" >/dev/null

python3 "$HERE/key_pace_test.py" "$KESTROVA" "$WORK"
