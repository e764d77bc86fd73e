#!/usr/bin/env bash
# terminal_input_test.sh KESTROVA MKDB SCRIPT...: the end-to-end scripts that run programs
# which may touch a terminal (under timeout, script(1), ...) pass as they do when `make test` is
# typed at a terminal: standard input a pseudo-terminal that is their controlling terminal, they
# in its foreground process group. (CI's standard input is no terminal, so only this shows a
# program stopped by SIGTTOU or SIGTTIN in a background group, or a terminal left in raw mode.)
set -euo pipefail

kestrova=$1 mkdb=$2
shift 2
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-terminal.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
HERE=$(cd "$(dirname "$0")" && pwd)
FAILURES=0
for script in "$@"; do
  name=$(basename "$script" .sh)
  status=0
  python3 "$HERE/../support/with_terminal.py" "$WORK/$name.log" bash "$script" "$kestrova" "$mkdb" ||
    status=$?
  if [ "$status" = 0 ]; then
    echo "ok: $name with a terminal as standard input"
  else
    echo "FAIL: $name with a terminal as standard input: status $status; its failures:"
    grep '^FAIL' "$WORK/$name.log" | sed 's/^/    /' || tail -n 20 "$WORK/$name.log"
    FAILURES=$((FAILURES + 1))
  fi
done
[ "$FAILURES" = 0 ]
