#!/usr/bin/env bash
# The fault table, damaged files and disks: index missing, empty, shorter, longer, last record
# cut short; home file cut short and without records; the database deleted while open;
# SAVEHOME.TXT on a full disk, as a link to /dev/full, as a directory and in a read-only
# directory. In every case: no crash or hang, exit status 0, the listing files unchanged,
# nothing written where it should not be, the terminal restored.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/faults_lib.sh"
start_shell "$CASES/good"

# ---- Damaged listing files ------------------------------------------------------------------

cd_case index_missing
open_database
if wait_for "PORTLAND.DAT could not be opened" >/dev/null; then
  pass "index missing: the database is refused with a message"
else
  fail "index missing: no message"
fi
keys x
keys Escape
expect_exit_zero
expect_terminal_restored

# Case, then the fewest and most homes the search may find there (the whole file finds
# `all`; a shorter index finds fewer, a longer one finds the repeated records again).
run_damaged() {
  local name=$1 least=$2 most=$3 matching
  cd_case "$name"
  open_database
  search_three_bedrooms
  matching=$MATCHING
  if [[ "$matching" =~ ^[0-9]+$ ]] && [ "$matching" -ge "$least" ] && [ "$matching" -le "$most" ]; then
    pass "$name: search completes, $matching homes match"
  else
    fail "$name: homes matching [$matching], wanted $least..$most"
    matching=0
  fi
  view_and_leave "$matching"
  expect_terminal_restored
}

cd_case good
open_database
search_three_bedrooms
ALL=$MATCHING
view_and_leave "${ALL:-0}"
pass "whole database: $ALL homes match"

run_damaged index_empty 0 0
run_damaged index_shorter 1 "$((ALL - 1))"
run_damaged index_longer "$((ALL + 1))" "$((ALL * 2))"
run_damaged index_cut "$((ALL - 1))" "$ALL"
run_damaged home_cut "$ALL" "$ALL"
run_damaged home_no_records "$ALL" "$ALL"

# ---- The database deleted while it is open ----------------------------------------------------

mkdir -p "$WORK/deleted"
"$MKDB" sample --name PORTLAND --out "$WORK/deleted" >/dev/null
type_line "cd '$WORK/deleted'"
open_database
wait_for "Search Database For Matches" >/dev/null
rm -f "$WORK/deleted/PORTLAND.HMS" "$WORK/deleted/PORTLAND.DAT"
search_three_bedrooms
if [ "$MATCHING" = "$ALL" ]; then pass "deleted while open: search still reads it"; else fail "deleted while open: [$MATCHING]"; fi
keys x
keys Down Enter
wait_for "View Menu" >/dev/null
keys L
wait_for "Page 1 of 2" >/dev/null && pass "deleted while open: long view" || fail "deleted: no long view"
keys Escape
wait_for "View Menu" >/dev/null
keys Q
wait_for "Search Database For Matches" >/dev/null
# Back at the database menu (listed as it was at the start), choosing the database again is
# refused with a message, and ESC leaves.
keys Escape
wait_for "Description Of Database" >/dev/null || fail "deleted: no database menu"
keys Enter
if wait_for "could not be opened" >/dev/null; then pass "deleted: opening it again is refused"; else fail "deleted: no message"; fi
keys x
keys Escape
expect_exit_zero
expect_terminal_restored

# ---- SAVEHOME.TXT that cannot be written --------------------------------------------------------

# In DIR (holding PORTLAND): the long view of the first home found, S, and the message on row 22.
save_in() {
  local dir=$1 wanted=$2 what=$3
  type_line "cd '$dir'"
  open_long_view
  keys S
  if wait_for "$wanted" >/dev/null; then pass "$what: \"$wanted\""; else fail "$what: no message"; fi
  keys x
  expect_text 1 1 "Page 1 of 2"
  leave_long_view
}

# A device is never written to, /dev/full included: SAVEHOME.TXT is opened only as a file.
mkdir -p "$WORK/device"
"$MKDB" sample --name PORTLAND --out "$WORK/device" >/dev/null
ln -s /dev/full "$WORK/device/SAVEHOME.TXT"
save_in "$WORK/device" "SAVEHOME.TXT cannot be opened." "SAVEHOME.TXT a link to /dev/full"

# A full disk: the file may grow to 4096 bytes only (a file-size limit, with SIGXFSZ ignored so
# that the write fails as on a full disk). The home does not fit after the 3000 bytes already
# there: the message, and the file cut back to exactly what it held.
mkdir -p "$WORK/full"
"$MKDB" sample --name PORTLAND --out "$WORK/full" >/dev/null
head -c 3000 /dev/urandom >"$WORK/full/SAVEHOME.TXT"
sha256sum "$WORK/full/SAVEHOME.TXT" >"$WORK/full.sum"
printf '#!/usr/bin/env bash\ntrap "" XFSZ\nulimit -f 4\nexec %q "$@"\n' "$KESTROVA" >"$WORK/limited.sh"
chmod +x "$WORK/limited.sh"
PROGRAM=$KESTROVA
KESTROVA="$WORK/limited.sh"
save_in "$WORK/full" "SAVEHOME.TXT cannot be written." "disk full"
KESTROVA=$PROGRAM
if sha256sum -c --quiet "$WORK/full.sum"; then pass "disk full: SAVEHOME.TXT as it was"; else fail "disk full: SAVEHOME.TXT changed"; fi

mkdir -p "$WORK/savedir/SAVEHOME.TXT"
"$MKDB" sample --name PORTLAND --out "$WORK/savedir" >/dev/null
save_in "$WORK/savedir" "SAVEHOME.TXT cannot be opened." "SAVEHOME.TXT a directory"
if [ -z "$(ls -A "$WORK/savedir/SAVEHOME.TXT")" ]; then pass "nothing written into it"; else fail "written into the directory"; fi

# A read-only directory, as a user who may not write into it: as root (who may write anywhere)
# the program runs as user nobody, a copy of it where that user can reach it, in a directory
# that user owns.
mkdir -p "$WORK/readonly"
"$MKDB" sample --name PORTLAND --out "$WORK/readonly" >/dev/null
PROGRAM=$KESTROVA
if [ "$(id -u)" -eq 0 ]; then
  mkdir -p "$WORK/nobody"
  cp "$PROGRAM" "$WORK/nobody/kestrova"
  chmod 755 "$WORK" "$WORK/nobody" "$WORK/nobody/kestrova"
  chown -R nobody: "$WORK/readonly"
  printf '#!/bin/sh\nexec setpriv --reuid=nobody --regid=nogroup --clear-groups %q "$@"\n' \
    "$WORK/nobody/kestrova" >"$WORK/as-nobody.sh"
  chmod 755 "$WORK/as-nobody.sh"
  KESTROVA="$WORK/as-nobody.sh"
fi
chmod a-w "$WORK/readonly"
save_in "$WORK/readonly" "SAVEHOME.TXT cannot be opened." "read-only directory"
if [ ! -e "$WORK/readonly/SAVEHOME.TXT" ]; then pass "nothing written"; else fail "SAVEHOME.TXT written"; fi
KESTROVA=$PROGRAM
chmod u+w "$WORK/readonly"

# ---- The listing files ------------------------------------------------------------------------

expect_listing_files_untouched
finish
