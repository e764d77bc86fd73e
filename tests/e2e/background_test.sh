#!/usr/bin/env bash
# Every cell of the 80x25 screen shows its PC background, on a terminal whose own background is
# white, through a whole session of screens; and junk written into the terminal is gone at the
# next cleared screen. The terminal is a tmux inside the test's pane (window style bright white,
# its client told its terminal has no background-colour erase, so it draws every cell of its
# pane with the cell's colour): the outer pane's colours are then the inner terminal's colours,
# cell for cell, trailing blanks included.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/demo"
"$SAMPLES" samples "$WORK/demo" >/dev/null
cat > "$WORK/inner.conf" <<'EOF'
set -g status off
set -g window-style bg=brightwhite
set -g default-terminal xterm-256color
EOF
start_shell "$WORK/demo"
INNER="tmux -L kestrova-e2e-inner-$$"
trap '$INNER kill-server >/dev/null 2>&1 || true; cleanup' EXIT
rm -f "$WORK/status"
type_line "clear; TERM=screen $INNER -f $WORK/inner.conf new-session -s white -x 80 -y 30 '$KESTROVA --color; echo \$? > $WORK/status'"

# The cells of rows 1-25, columns 1-80 whose background is the terminal's own (bright white, or
# no colour at all): "row:column" each, at most a few, or nothing when there are none.
holes() {
  tm capture-pane -t e2e -p -e -N | python3 -c '
import re, sys
bg = None
holes = []
for r, line in enumerate(sys.stdin.read().split("\n")[:25], start=1):
    column = 0
    for token in re.findall(r"\x1b\[[0-9;]*m|.", line):
        if token.startswith("\x1b["):
            codes = [int(c) if c else 0 for c in token[2:-1].split(";")]
            i = 0
            while i < len(codes):
                c = codes[i]
                if c == 0 or c == 49: bg = None
                elif 40 <= c <= 47 or 100 <= c <= 107: bg = c
                elif c in (38, 48) and i + 1 < len(codes):
                    if c == 48: bg = ("256", codes[i + 2]) if codes[i + 1] == 5 else ("rgb",)
                    i += 2 if codes[i + 1] == 5 else 4
                i += 1
            continue
        column += 1
        if column <= 80 and bg in (None, 107):
            holes.append(f"{r}:{column}")
    for c in range(column + 1, 81):
        holes.append(f"{r}:{c}")  # not drawn at all
print(" ".join(holes[:6]) + (f" ... {len(holes)} in all" if len(holes) > 6 else ""))
'
}

# Waits for the screen, then checks that no cell shows the terminal's background.
expect_no_holes() {
  local what=$1 found
  wait_for "$2" >/dev/null || { fail "$what: not shown"; return; }
  found=$(holes)
  if [ -n "$found" ] && retry_allowed; then
    wait_until test -z "$(holes)" || true
    found=$(holes)
  fi
  if [ -z "$found" ]; then pass "$what: every cell in its PC colours"; else fail "$what: the terminal's background at $found"; fi
}

# Writes bytes straight into the inner terminal, as line noise or another program would.
write_junk() {
  local tty
  tty=$($INNER display-message -p -t white '#{pane_tty}')
  printf '%b' "$1" > "$tty"
}

expect_no_holes "opening screen" "Press Any Key To Continue"
keys x
expect_no_holes "database menu" "Description Of Database"
keys Enter
expect_no_holes "main screen" "Search Database For Matches"
keys 3
expect_no_holes "bedrooms editor" "3 Bedroom"
keys R R R Enter
expect_text 6 1 "│*(3) # Of Bedrooms  - 3 or more."
keys Enter
expect_no_holes "search complete" "Search Complete"
keys x
keys Down Enter
expect_no_holes "view menu" "View Menu"
keys S
expect_no_holes "short list" "Price"
keys Escape
expect_no_holes "view menu again" "View Menu"
keys L
expect_no_holes "long view page 1" "Page 1 of 2"
keys O
expect_no_holes "long view page 2" "Page 2 of 2"

# Junk in the terminal: a coloured word and a cleared row. The next cleared screen (the view
# menu) is whole again, and so is every cell's colour.
write_junk '\033[12;30H\033[0;41mLINE NOISE\033[0m\033[20;1H\033[K\033[0m'
wait_for "LINE NOISE" >/dev/null || fail "the junk did not reach the terminal"
keys Escape
expect_no_holes "view menu after junk" "View Menu"
if screen_text | grep -qF "LINE NOISE"; then fail "the junk stayed on the cleared screen"; else pass "the junk is gone"; fi
keys Q
expect_no_holes "main screen again" "Search Database For Matches"
keys Escape
expect_no_holes "database menu again" "Description Of Database"
keys Escape
expect_exit_zero
finish
