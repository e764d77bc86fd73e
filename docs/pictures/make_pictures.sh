#!/usr/bin/env bash
# Makes the pictures of the manual and the README from the program's real screens: runs
# Kestrova on the sample databases in an 80x25 tmux pane, captures each screen with its colours
# (tmux capture-pane -e -N) and renders it as a PNG with render_screen.py.
#
#   bash docs/pictures/make_pictures.sh [KESTROVA [KESTROVA-MKDB]]
#
# The defaults are build/kestrova and build/kestrova-mkdb (`make build` makes them). Needs
# tmux and, for the renderer, Debian's python3-pil and fonts-dejavu-core:
#   apt-get install tmux python3-pil fonts-dejavu-core
# The clock on the screens shows the time the pictures were made.
set -euo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
TOP=$(cd "$HERE/../.." && pwd)
KESTROVA=$(readlink -f "${1:-$TOP/build/kestrova}")
MKDB=$(readlink -f "${2:-$TOP/build/kestrova-mkdb}")
PYTHON=/usr/bin/python3
SOCKET="kestrova-pictures-$$"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-pictures.XXXXXX")

tm() { tmux -L "$SOCKET" "$@"; }
cleanup() {
  tm kill-server >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT

for tool in "$KESTROVA" "$MKDB"; do
  [ -x "$tool" ] || { echo "make_pictures: $tool is not built (make build)" >&2; exit 1; }
done
"$PYTHON" -c 'import PIL' 2>/dev/null || {
  echo "make_pictures: python3-pil is missing (apt-get install python3-pil fonts-dejavu-core)" >&2
  exit 1
}

"$MKDB" samples "$WORK/demo" >/dev/null
printf '%s\r\n' "RBBS-PC" "SYSOP" "NAME" "COM1" "38400 BAUD,N,8,1" "0" "PAT" "CALLER" \
  "PORTLAND, OR" "1" "20" "45" "-1" >"$WORK/DORINFO1.DEF"

keys() { tm send-keys -t pics "$@"; }
# Waits (up to 10 s) until the pane shows the text.
wait_for() {
  for _ in $(seq 1 100); do
    tm capture-pane -t pics -p | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "make_pictures: the screen never showed [$1]" >&2
  tm capture-pane -t pics -p >&2
  exit 1
}
# Waits for the text, lets the screen settle, and renders it as docs/pictures/NAME.png.
picture() {
  local name=$1 text=$2
  wait_for "$text"
  sleep 0.3
  tm capture-pane -t pics -p -e -N >"$WORK/$name.txt"
  "$PYTHON" "$HERE/render_screen.py" "$WORK/$name.txt" "$HERE/$name.png"
  echo "docs/pictures/$name.png"
}
start() {
  tm kill-session -t pics >/dev/null 2>&1 || true
  tm -f /dev/null new-session -d -s pics -x 80 -y 25 \
    "cd '$WORK/demo' && TERM=xterm-256color exec '$KESTROVA' --color --utf8 $*; sleep 30"
  tm set-option -t pics status off >/dev/null
}

# Off-line: the database menu, the main screen with items set, the search, the viewers.
start
wait_for "Press Any Key To Continue"
keys x
picture database-menu "Description Of Database"
keys Enter
wait_for "Search Database For Matches"
keys 1 Down Down Down Enter Enter Enter Enter Up Up Enter Down Down
for _ in 1 2 3 4 5 6 7 8; do keys Enter; done
keys B 3 R R R Enter 4 R R Enter 6 R Enter
sleep 0.5
picture main-screen "Garage Size   Clear All Items"
keys Enter
picture search-complete "Search Complete"
keys x Down Enter
wait_for "View Menu"
keys S
picture short-list "Total Homes"
keys Q L
picture long-view-page1 "Page 1 of 2"
keys O
picture long-view-page2 "Page 2 of 2"

# On-line: a caller below level 30 sees the access screen.
start --online --door-file "$WORK/DORINFO1.DEF"
wait_for "Do you have a color monitor"
keys y
wait_for "Press Any Key To Continue"
keys x
picture access-screen "Security Level, Time Limits"
