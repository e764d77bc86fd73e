#!/usr/bin/env bash
# Hostile data on a real terminal: PORTLAND with every home's street name, city and first notes
# line holding a title change, the alternate screen, a full reset, colours, a clear, CR, LF,
# BEL and NUL. Through the short list and both long-view pages, in UTF-8 and in raw code page
# 437, the terminal's title stays, it never enters the alternate screen, never rings, shows the
# bytes as their glyphs, and the listing files stay as they were.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/long_view_lib.sh"

mkdir -p "$WORK/db"
"$SAMPLES" sample --name PORTLAND --out "$WORK/db" >/dev/null
python3 - "$WORK/db/PORTLAND.HMS" <<'PY'
import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
street = b"\x1b]0;OWNED\x07\x1b[?1049h\x07\x00"                    # 20 bytes
city = b"\x1bc\r\n\x1b[2J\x1b[5mX\x1b[?25l\x00".ljust(20, b" ")[:20]
notes = (b"\x1b]2;TITLE\x07\x1b[31mRED\x1b[0m\r\x1b[K\x08\x08\x7f\x9b6n\xff" * 3)[:72]
assert len(street) == 20 and len(city) == 20 and len(notes) == 72
for start in range(1019, len(data) - 1018, 1019):
    data[start + 29:start + 49] = street
    data[start + 49:start + 69] = city
    data[start + 387:start + 459] = notes
open(path, "wb").write(data)
PY
(cd "$WORK/db" && sha256sum PORTLAND.HMS PORTLAND.DAT) >"$WORK/before.sum"

start_shell "$WORK/db"
# Any bell in the pane leaves a file behind.
tm set-option -t e2e monitor-bell on >/dev/null
tm set-option -t e2e bell-action any >/dev/null
tm set-hook -t e2e alert-bell "run-shell 'touch $WORK/bell'"
tm select-pane -t e2e -T "e2e-title"
TITLE=$(tm display-message -p -t e2e '#{pane_title}')

# The terminal's own state after a screen of hostile homes.
expect_terminal_state() {
  local where=$1 title alternate bell=0
  title=$(tm display-message -p -t e2e '#{pane_title}')
  alternate=$(tm display-message -p -t e2e '#{alternate_on}')
  [ -e "$WORK/bell" ] && bell=1
  if [ "$title" = "$TITLE" ]; then pass "$where: title unchanged"; else fail "$where: title now [$title]"; fi
  if [ "$alternate" = "0" ]; then pass "$where: no alternate screen"; else fail "$where: alternate screen on"; fi
  if [ "$bell" = "0" ]; then pass "$where: no bell"; else fail "$where: the bell rang"; fi
}

# One session through the short list and both long-view pages in an output encoding, with the
# street name and the notes line as that encoding's glyphs show them.
hostile_session() {
  local encoding=$1 street=$2 notes=$3
  open_view_menu "$encoding"

  keys S
  wait_for "<N>ext Screen" >/dev/null || fail "no short list"
  if wait_for "$street" >/dev/null; then pass "$encoding short list: street names as glyphs"; else fail "$encoding short list: street names not as glyphs"; screen_text; fi
  expect_terminal_state "$encoding short list"
  keys Q
  wait_for "View Menu" >/dev/null

  keys L
  wait_for "Page 1 of 2" >/dev/null || fail "no long view"
  if wait_for "$notes" >/dev/null; then pass "$encoding page 1: notes as glyphs"; else fail "$encoding page 1: notes not as glyphs"; screen_text; fi
  if screen_text | sed -n 1p | grep -q "^Page 1 of 2"; then pass "$encoding page 1: row 1 in place"; else fail "$encoding page 1: row 1 moved"; fi
  expect_terminal_state "$encoding long view page 1"
  keys O
  wait_for "Page 2 of 2" >/dev/null || fail "no page 2"
  expect_terminal_state "$encoding long view page 2"

  leave_long_view
  expect_terminal_state "$encoding after the end"
}

# UTF-8: ESC as a left arrow, BEL as a bullet, CR as a note, BS as an inverse bullet, DEL as a
# house, 0x9B as a cent sign, NUL and 0xFF as blanks.
hostile_session --utf8 "←]0;OWNED•←[?1049h•" "Notes: ←]2;TITLE•←[31mRED←[0m♪←[K◘◘⌂¢6n"
# Code page 437 raw: the control bytes as their ASCII look-alikes.
hostile_session --cp437 "<]0;OWNED*<[?1049h*" "Notes: <]2;TITLE*<[31mRED<[0md<[K##?"
if (cd "$WORK/db" && sha256sum -c --quiet "$WORK/before.sum"); then pass "listing files unchanged"; else fail "listing files changed"; fi
finish
