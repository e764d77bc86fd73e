#!/usr/bin/env bash
# Kestrova under a board on 127.0.0.1: a DOOR.SYS, the node's door file (--node and {node}), a
# door file of a name no board uses (the warning), a DOOR32.SYS socket that is not there (the
# refusal), the three kinds of DOOR32.SYS socket, TCP
# keep-alive on the caller's socket, and calls ended by --idle-minutes and --time-limit with
# their notices, the last one held on the line, both time limits also for a caller who floods keys
# (and the time limit on a line the door alone holds);
# the call log's lines for each (the calls are door_board_test.py's).
set -euo pipefail

KESTROVA=$(readlink -f "$1")
SAMPLES=$(readlink -f "$2")
HERE=$(dirname "$(readlink -f "$0")")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-board.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

mkdir -p "$WORK/demo"
"$SAMPLES" samples "$WORK/demo" >/dev/null

python3 "$HERE/door_board_test.py" "$KESTROVA" "$WORK"
