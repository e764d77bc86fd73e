#!/usr/bin/env bash
# A whole caller's session through Debian's telnet client, with the character set left to the
# detection: once in a UTF-8 terminal (tmux) and once under Debian's `luit -encoding CP437`, which
# shows the bytes it gets as code page 437. In both, every screen is drawn right (box lines, arrows,
# the rows where they belong), and junk written into the client's terminal mid-call is gone at
# the next cleared screen. Kestrova serves the call with --telnet, one process per connection on
# a loopback port (systemd-socket-activate in inetd mode). Last, a UTF-8 terminal over a link
# with an 800 ms round trip still gets UTF-8.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/demo"
"$SAMPLES" samples "$WORK/demo" >/dev/null
printf '%s\r\n' "RBBS-PC" "SYSOP" "NAME" "COM0" "0 BAUD,N,8,1" "0" "ANN" "BUYER" \
  "PORTLAND, OR" "1" " 30 " "42" "-1" >"$WORK/DORINFO1.DEF"
PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
(cd "$WORK/demo" && exec systemd-socket-activate --inetd --accept --listen "127.0.0.1:$PORT" -- \
  "$KESTROVA" --telnet --door-file "$WORK/DORINFO1.DEF") 2>"$WORK/service.err" &
ACTIVATOR=$!
trap 'kill "$ACTIVATOR" 2>/dev/null || true; cleanup' EXIT
start_shell "$WORK/demo"

# Writes bytes straight into the pane's terminal, past the client, as line noise would.
write_junk() {
  local tty
  tty=$(tm display-message -p -t e2e '#{pane_tty}')
  printf '%b' "$1" >"$tty"
}

# One call: $1 names it, the rest is the client's command line.
call() {
  local name=$1
  shift
  echo "== $name"
  rm -f "$WORK/status"
  type_line "clear; $*; echo \$? > $WORK/status"
  if wait_for "Do you have a color monitor Y or N" >/dev/null; then pass "$name: the colour question"; else fail "$name: no colour question"; return; fi
  expect_text 12 20 "Do you have a color monitor Y or N"
  keys Y
  wait_for "Press Any Key To Continue" >/dev/null
  expect_text 1 30 "Kestrova Version 2.11"
  keys x
  wait_for "ANN BUYER" >/dev/null
  keys x
  wait_for "Description Of Database" >/dev/null
  expect_text 1 1 "┌─────────────────────────────────────────────────────────────────────────────┐"
  expect_text 2 1 "│Database     Homes  Date      Description Of Database"
  expect_text 4 1 "│METRO.HMS     2000"
  expect_text 4 30 "->"
  expect_text 19 1 "└─────────────────────────────────────────────────────────────────────────────┘"
  expect_text 20 1 "  Press <U>p <D>own to select database, ENTER to use, or Go <B>ack to the BBS"
  keys D D
  expect_text 6 30 "->"
  keys Enter
  wait_for "Search Database For Matches" >/dev/null
  expect_text 1 1 "┌─────────────────────────────────────────────┐  ┌───────┬─────────────┬───────┐"
  expect_text 3 1 "├─────────────────────────────────────────────┤  │       └─────────────┘       │"
  expect_text 6 1 "│ (3) # Of Bedrooms  - - or more.             │"
  keys 3
  wait_for "<B>ack     <ENTER> Accept" >/dev/null
  keys R R R
  expect_text 6 1 "│*(3) # Of Bedrooms  - 3 or more.             │"
  keys Enter
  wait_for_row 6 "│*(3) # Of Bedrooms  - 3 or more.             │  │Search Database For Matches  │" >/dev/null || true
  keys Enter
  wait_for "Search Complete" >/dev/null
  keys x
  keys D Enter
  wait_for "View Menu" >/dev/null
  keys L
  wait_for "Page 1 of 2" >/dev/null
  expect_text 6 1 "Price      Address                       City                  Page Column Row"
  # Junk in the client's terminal: a word in red, the cursor sent elsewhere. The next cleared
  # screen (page 2) leaves none of it.
  write_junk '\033[0;41m\033[12;30HLINE NOISE\033[5;5H\033[2K\033[0m'
  wait_for "LINE NOISE" >/dev/null || fail "$name: the junk did not reach the terminal"
  keys O
  wait_for "Page 2 of 2" >/dev/null
  if screen_text | grep -qF "LINE NOISE"; then fail "$name: the junk stayed on page 2"; else pass "$name: the junk is gone"; fi
  expect_text 3 1 "Living Room Description  - "
  keys Q
  wait_for "View Menu" >/dev/null
  keys Q
  wait_for "Search Database For Matches" >/dev/null
  keys B
  wait_for "Description Of Database" >/dev/null
  keys B
  if wait_until test -s "$WORK/status"; then pass "$name: the client ended with the call"; else fail "$name: the client did not end"; fi
}

call "UTF-8 terminal" telnet 127.0.0.1 "$PORT"
# The code page 437 terminal: Debian 12's own luit (2.0, package luit; x11-utils' luit 1.1 has no
# code page 437). The package conflicts with x11-utils, so it is taken from Debian's archive
# into a directory of its own, in the build tree (KESTROVA_LUIT_DIR) once, else in $WORK.
LUIT_DIR=${KESTROVA_LUIT_DIR:-$WORK/luit}
if [ ! -x "$LUIT_DIR/usr/bin/luit" ]; then
  mkdir -p "$WORK/luit-package" "$(dirname "$LUIT_DIR")"
  if (cd "$WORK/luit-package" && apt-get download luit) >"$WORK/luit-download.log" 2>&1 &&
    dpkg -x "$WORK"/luit-package/luit_*.deb "$WORK/luit-root"; then
    mv -T "$WORK/luit-root" "$LUIT_DIR" 2>/dev/null || true # a test beside this one may have won
  else
    fail "cannot take luit from Debian's packages: $(tail -n 3 "$WORK/luit-download.log")"
  fi
fi
LUIT=$LUIT_DIR/usr/bin/luit
# script(1) reads /dev/null, not this test's standard input: given a terminal there, it would set
# that terminal's modes, and under timeout (a process group of its own, in the background) be
# stopped by SIGTTOU until the timeout ended it.
shown=$(LC_ALL=C.UTF-8 timeout 5 script -qc "$LUIT -encoding CP437 -- printf '\\334\\337\\263\\332'" /dev/null 2>&1 </dev/null || true)
if [ "$shown" = "▄▀│┌" ]; then pass "luit shows code page 437"; else fail "luit shows [$shown] for ▄▀│┌"; fi
call "code page 437 terminal (luit)" "$LUIT" -encoding CP437 -- telnet 127.0.0.1 "$PORT"

# A link with an 800 ms round trip (400 ms each way), longer than the question's usual 500 ms:
# the telnet negotiation shows the round trip, the question waits for three of them, and the
# UTF-8 terminal gets UTF-8.
"$PYTHON3" "$E2E_DIR/slow_link.py" "$WORK/slow.port" "$PORT" 400 &
RELAY=$!
trap 'kill "$ACTIVATOR" "$RELAY" 2>/dev/null || true; cleanup' EXIT
wait_until test -s "$WORK/slow.port" || fail "the slow link did not start"
echo "== slow link"
rm -f "$WORK/status"
type_line "clear; telnet 127.0.0.1 $(cat "$WORK/slow.port"); echo \$? > $WORK/status"
if wait_for "Do you have a color monitor Y or N" >/dev/null; then pass "slow link: the colour question"; else fail "slow link: no colour question"; fi
keys Y
wait_for "Press Any Key To Continue" >/dev/null
keys x
wait_for "ANN BUYER" >/dev/null
keys x
wait_for "Description Of Database" >/dev/null
expect_text 1 1 "┌─────────────────────────────────────────────────────────────────────────────┐"
expect_text 19 1 "└─────────────────────────────────────────────────────────────────────────────┘"
keys B
if wait_until test -s "$WORK/status"; then pass "slow link: the client ended with the call"; else fail "slow link: the client did not end"; fi
finish
