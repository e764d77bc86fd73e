# Shared helpers of the end-to-end tests: the built program driven in a tmux pane, with
# send-keys to type and capture-pane to read the screen.
set -euo pipefail

KESTROVA=$(readlink -f "$1")
SAMPLES=$(readlink -f "$2")
SOCKET="kestrova-e2e-$$"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-e2e.XXXXXX")
FAILURES=0

tm() { tmux -L "$SOCKET" "$@"; }

cleanup() {
  tm kill-server >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# Starts an interactive shell in an 80x30 pane whose current directory is $1.
start_shell() {
  local dir=$1
  tm -f /dev/null new-session -d -s e2e -x 80 -y 30 \
    "cd '$dir' && PS1='$ ' TERM=xterm-256color exec bash --norc --noprofile"
  tm set-option -t e2e status off >/dev/null
  tm resize-window -t e2e -x 80 -y 30 >/dev/null 2>&1 || true
  wait_for 'ready' "echo ready" || true
}

# Types a command line into the shell.
type_line() { tm send-keys -t e2e -l "$1"; tm send-keys -t e2e Enter; }
# Sends tmux key names (Up, Down, Escape, Enter, or literal letters).
keys() { tm send-keys -t e2e "$@"; }

screen_text() { tm capture-pane -t e2e -p; }
screen_colours() { tm capture-pane -t e2e -p -e; }
# Row N (1-based) of the pane, padded to 80 columns.
row() { screen_text | python3 -c 'import sys; rows = sys.stdin.read().split("\n"); r = int(sys.argv[1]); print((rows[r - 1] if r <= len(rows) else "").ljust(80))' "$1"; }
# Columns C.. (W characters, not bytes) of row R.
cells() { row "$1" | python3 -c 'import sys; t = sys.stdin.read().rstrip("\n"); c = int(sys.argv[1]); print(t[c - 1:c - 1 + int(sys.argv[2])])' "$2" "$3"; }

# Waits (up to 10 s) until the screen shows the text; the optional second argument is first
# typed as a command line.
wait_for() {
  local wanted=$1
  [ $# -ge 2 ] && type_line "$2"
  for _ in $(seq 1 100); do
    if screen_text | grep -qF -- "$wanted"; then return 0; fi
    sleep 0.1
  done
  echo "timed out waiting for: $wanted"
  screen_text
  return 1
}

fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }
pass() { echo "ok: $*"; }

# Checks that row N, columns C.. of the pane hold exactly the text.
expect_text() {
  local r=$1 c=$2 text=$3 got
  got=$(cells "$r" "$c" "${#text}")
  if [ "$got" = "$text" ]; then pass "row $r col $c: $text"; else fail "row $r col $c: wanted [$text] got [$got]"; fi
}

# Runs the program in the pane and records its exit status in $WORK/status.
run_kestrova() {
  rm -f "$WORK/status"
  type_line "clear; $KESTROVA $*; echo \$? > $WORK/status"
}

# Waits for the program to end and checks its exit status is 0.
expect_exit_zero() {
  for _ in $(seq 1 100); do
    [ -s "$WORK/status" ] && break
    sleep 0.1
  done
  local status
  status=$(cat "$WORK/status" 2>/dev/null || echo none)
  if [ "$status" = "0" ]; then pass "exit status 0"; else fail "exit status $status"; fi
}

# The terminal is usable again: what is typed is echoed and runs as a command line.
expect_terminal_restored() {
  type_line "echo restored-\$((20+22))"
  if wait_for "restored-42" >/dev/null; then pass "terminal restored"; else fail "terminal not restored"; fi
}

finish() {
  if [ "$FAILURES" -eq 0 ]; then echo "all checks passed"; exit 0; fi
  echo "$FAILURES check(s) failed"
  exit 1
}
