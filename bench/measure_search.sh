#!/usr/bin/env bash
# Measures a full search as a whole process in a real terminal (tmux): the bytes the terminal
# receives from ENTER on "Search Database For Matches" to "Search Complete", and the program's
# peak memory (VmHWM) once the scan of a 32,767-record index has run, with four items active.
# Usage: bench/measure_search.sh build/kestrova build/kestrova-mkdb
set -euo pipefail
KESTROVA=$(readlink -f "$1")
MKDB=$(readlink -f "$2")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-measure.XXXXXX")
SOCKET="kestrova-measure-search-$$"
tm() { tmux -L "$SOCKET" "$@"; }
trap 'tm kill-server >/dev/null 2>&1 || true; rm -rf "$WORK"' EXIT

# Records 2 to 32767: the largest index a database can have.
mkdir -p "$WORK/db"
"$MKDB" sample --name BIG --homes 32766 --seed 1 --out "$WORK/db" >/dev/null

screen_text() { tm capture-pane -t m -p; }
wait_for() {
  for _ in $(seq 1 200); do
    if screen_text | grep -qF -- "$1"; then return 0; fi
    sleep 0.05
  done
  echo "timed out waiting for: $1" >&2
  screen_text >&2
  exit 1
}
# Waits until the screen has stopped changing (the last key has been handled).
settle() {
  local before after
  before=$(screen_text)
  for _ in $(seq 1 40); do
    sleep 0.1
    after=$(screen_text)
    [ "$after" = "$before" ] && return 0
    before=$after
  done
}
memory() { grep -E "^$1:" "/proc/$PID/status" | awk '{print $2}'; }

tm -f /dev/null new-session -d -s m -x 80 -y 30 \
  "cd '$WORK/db' && TERM=xterm-256color exec '$KESTROVA'"
tm set-option -t m status off >/dev/null
PID=$(tm display-message -p -t m '#{pane_pid}')

wait_for "Press Any Key To Continue"
tm send-keys -t m x
wait_for "Description Of Database"
tm send-keys -t m Enter
wait_for "Search Database For Matches"
# Four items: 3 or more bedrooms, 2.0 or more baths, a garage for one car or more, a heat type.
for item in "3 R R R" "4 R R R" "6 R" "H R"; do
  set -- $item
  tm send-keys -t m "$1"
  settle
  shift
  for key in "$@"; do tm send-keys -t m "$key"; settle; done
  tm send-keys -t m Enter
  settle
done
screen_text | grep -qF "3 or more." || { echo "bedrooms not set" >&2; screen_text >&2; exit 1; }
screen_text | grep -qF "2.0 or more." || { echo "baths not set" >&2; exit 1; }
before_hwm=$(memory VmHWM)

tm pipe-pane -t m -o "cat > '$WORK/bytes'"
sleep 0.2
start=$(date +%s.%N)
tm send-keys -t m Enter
wait_for "Search Complete"
end=$(date +%s.%N)
sleep 0.2
tm pipe-pane -t m
after_hwm=$(memory VmHWM)
rss=$(memory VmRSS)
screen_text | grep -qF "Total Homes On-line  -  32766" || { echo "scan incomplete" >&2; screen_text >&2; exit 1; }
bytes=$(stat -c %s "$WORK/bytes")
# The same counts worked out from the index file here, independently of the program.
expected=$(python3 - "$WORK/db/BIG.DAT" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
counts = [0] * 5
for r in range(1, len(data) // 32):
    _, _, bedrooms, baths, _, garage, _, _, _, heat = struct.unpack_from("<ihhfhhhhhh", data, r * 32)
    meets = [bedrooms >= 3, baths >= 3, garage >= 1, heat == 1]
    counts = [c + m for c, m in zip(counts, meets + [all(meets)])]
print(" ".join(map(str, counts)))
PY
)
shown=$(screen_text | sed -n '6p;7p;9p;13p;16p' | awk '{print $NF}' | tr -d '\342\224\202' | tr '\n' ' ')
shown=${shown% }
[ "$shown" = "$expected" ] || { echo "counts shown [$shown], counted here [$expected]" >&2; exit 1; }

tm send-keys -t m x
wait_for "Search Database For Matches"
tm send-keys -t m Escape
wait_for "Description Of Database"
tm send-keys -t m Escape

echo "homes examined: 32766; bedrooms, baths, garage, heat, all four: $shown (as counted here)"
echo "terminal bytes from ENTER to \"Search Complete\" (box, counts, prompt): $bytes"
echo "peak memory (VmHWM) before the search: ${before_hwm} kB, after it: ${after_hwm} kB (VmRSS ${rss} kB)"
awk -v start="$start" -v end="$end" 'BEGIN {
  printf "ENTER to \"Search Complete\" seen on the screen: %.0f ms (includes tmux polling)\n",
    (end - start) * 1000 }'
