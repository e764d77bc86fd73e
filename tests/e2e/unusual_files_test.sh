#!/usr/bin/env bash
# FIFOs where the program reads or appends: PORTLAND.DAT picked on the database menu,
# SAVEHOME.TXT on S in the long view, SITETEXT.TXT at start. Each is refused at once as a file
# that cannot be opened (the keyboard stays alive); the time from the key to the message is
# printed. Exit status 0 and the terminal restored every time. And a swap marker that a killed
# builder left damaged beside PORTLAND: the database is refused with the same message and a
# line in the call log.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/long_view_lib.sh"

MKDB=$SAMPLES
now() { date +%s.%N; }
elapsed() { python3 -c 'import sys; print("%.2f s" % (float(sys.argv[2]) - float(sys.argv[1])))' "$1" "$2"; }

# A directory with PORTLAND (200 homes), one of its files replaced by a FIFO.
make_dir() {
  local dir="$WORK/$1"
  mkdir -p "$dir"
  "$MKDB" sample --name PORTLAND --out "$dir" >/dev/null
  if [ -n "${2:-}" ]; then rm -f "$dir/$2" && mkfifo "$dir/$2"; fi
}
make_dir index PORTLAND.DAT
make_dir save SAVEHOME.TXT
make_dir sitetext SITETEXT.TXT
make_dir marker
printf 'kestrova-mkdb swap 1\nhalf a line' >"$WORK/marker/.PORTLAND.swap"
start_shell "$WORK/index"

# ---- PORTLAND.DAT picked on the database menu ----------------------------------------------

run_kestrova
wait_for "Press Any Key To Continue" >/dev/null || fail "no opening screen"
keys x
wait_for "Description Of Database" >/dev/null || fail "no database menu"
started=$(now)
keys Enter
if wait_for "Sorry, the database file PORTLAND.DAT could not be opened." >/dev/null; then
  pass "index a FIFO: refused with the message after $(elapsed "$started" "$(now)")"
else
  fail "index a FIFO: no message"
fi
keys x
wait_for "Press T to toggle" >/dev/null
keys Escape
expect_exit_zero
expect_terminal_restored

# ---- SAVEHOME.TXT on S ----------------------------------------------------------------------

type_line "cd '$WORK/save'"
open_long_view
started=$(now)
keys S
if wait_for "SAVEHOME.TXT cannot be opened." >/dev/null; then
  pass "SAVEHOME.TXT a FIFO: refused with the message after $(elapsed "$started" "$(now)")"
else
  fail "SAVEHOME.TXT a FIFO: no message"
fi
keys x
wait_for "Page 1 of 2" >/dev/null
leave_long_view
if [ -p "$WORK/save/SAVEHOME.TXT" ]; then pass "the FIFO is left as it was"; else fail "SAVEHOME.TXT replaced"; fi

# ---- SITETEXT.TXT at start --------------------------------------------------------------------

type_line "cd '$WORK/sitetext'"
started=$(now)
run_kestrova
if wait_for "Press Any Key To Continue" >/dev/null; then
  pass "SITETEXT.TXT a FIFO: opening screen after $(elapsed "$started" "$(now)")"
else
  fail "SITETEXT.TXT a FIFO: no opening screen"
fi
keys x
# The filler line is the built-in one: the FIFO counts as no site text file.
if wait_for "More listing databases are available from your listing service." >/dev/null; then
  pass "SITETEXT.TXT a FIFO: built-in texts"
else
  fail "SITETEXT.TXT a FIFO: no built-in filler"
fi
keys Escape
expect_exit_zero
expect_terminal_restored
# ---- A damaged swap marker beside the pair -------------------------------------------------

type_line "cd '$WORK/marker'"
run_kestrova --log "$WORK/marker.log"
wait_for "Press Any Key To Continue" >/dev/null || fail "marker: no opening screen"
keys x
wait_for "Description Of Database" >/dev/null || fail "marker: no database menu"
keys Enter
if wait_for "Sorry, the database file PORTLAND.HMS could not be opened." >/dev/null; then
  pass "damaged swap marker: refused with the message"
else
  fail "damaged swap marker: no message"
fi
keys x
wait_for "Press T to toggle" >/dev/null
keys Escape
expect_exit_zero
expect_terminal_restored
if grep -qF "warning: database not opened: PORTLAND.HMS: an unfinished rebuild left .PORTLAND.swap, which cannot be read; the next kestrova-mkdb build of PORTLAND removes it" "$WORK/marker.log"; then
  pass "damaged swap marker: the call log says why"
else
  fail "damaged swap marker: no log line ($(cat "$WORK/marker.log"))"
fi
finish
