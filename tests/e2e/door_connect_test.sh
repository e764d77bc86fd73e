#!/usr/bin/env bash
# Kestrova under a board that offers a port for the door to connect to (--connect), as ENiGMA½
# does: the call served on the connection with nothing on the door's own terminal, the telnet
# commands of the caller answered, --socket telnet, the board dropping the connection, no
# board listening, an address off this machine refused; and the nodes of DORINFO0.DEF and
# DORINFOA.DEF names in the call log (the calls are door_connect_test.py's).
set -euo pipefail

KESTROVA=$(readlink -f "$1")
SAMPLES=$(readlink -f "$2")
HERE=$(dirname "$(readlink -f "$0")")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-connect.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

mkdir -p "$WORK/demo"
"$SAMPLES" samples "$WORK/demo" >/dev/null

python3 "$HERE/door_connect_test.py" "$KESTROVA" "$WORK"
