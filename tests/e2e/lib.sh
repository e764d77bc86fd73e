# Shared helpers of the end-to-end tests: the built program driven in a tmux pane, with
# send-keys to type and capture-pane to read the screen.
#
# Helpers other scripts use (stable; see each one's comment below):
#   start_shell DIR            an 80x30 pane with a shell in DIR
#   type_line TEXT, keys K...  type a command line; send tmux key names
#   run_kestrova ARGS...       run the program in the pane; expect_exit_zero waits for its end
#   wait_for TEXT [LINE]       wait (bounded) until the screen shows TEXT
#   wait_for_row R TEXT        wait (bounded) until row R is exactly TEXT
#   wait_for_change R C W      wait (bounded) until cells C..C+W-1 of row R change
#   wait_until CMD ARGS...     wait (bounded) until the command succeeds (a file written, ...)
#   expect_unchanged_for S R C W  the cells stay as they are for S seconds (a clock that stopped)
#   snap, snap_when TEXT [K...]   settled snapshot (after the program read every key typed)
#   expect_row, expect_rows, expect_blank_rows, expect_colour, expect_clock, expect_text
#     checks against the screen; each one that does not hold yet takes fresh snapshots until it
#     does or E2E_WAIT seconds (default 15) pass, so no script sleeps for a fixed time.
#   pane_pgrep PATTERN         pgrep -f among the pane's own processes (its session), never
#                              another test's or another checkout's
# The harness does not depend on the caller's locale or colour wishes: tmux runs with -u under
# LC_ALL=C.UTF-8, and NO_COLOR from the caller's environment is removed.
set -euo pipefail

export LC_ALL=C.UTF-8
unset LANG LANGUAGE NO_COLOR || true

# Debian's python3 (tools/setup.sh installs it), not a version manager's shim found first on the
# caller's PATH (which costs a tenth of a second a call).
PYTHON3=$(command -v /usr/bin/python3 || command -v python3)
python3() { "$PYTHON3" "$@"; }

KESTROVA=$(readlink -f "$1")
SAMPLES=$(readlink -f "$2")
SOCKET="kestrova-e2e-$$"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-e2e.XXXXXX")
E2E_DIR=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
E2E_WAIT=${E2E_WAIT:-15}
FAILURES=0

# tmux's socket (which kill-server leaves behind) goes into the work directory, removed with it.
export TMUX_TMPDIR=$WORK
tm() { tmux -u -L "$SOCKET" "$@"; }

cleanup() {
  tm kill-server >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# Microseconds since the epoch.
now_us() { local t=$EPOCHREALTIME; echo "${t/[.,]/}"; }
# Sets DEADLINE to E2E_WAIT (or $1) seconds from now; before_deadline is true until then.
set_deadline() {
  local seconds=${1:-$E2E_WAIT} whole fraction
  whole=${seconds%%.*}
  fraction=${seconds#"$whole"}
  fraction=${fraction#.}000000
  DEADLINE=$(($(now_us) + ${whole:-0} * 1000000 + 10#${fraction:0:6}))
}
before_deadline() { (($(now_us) < DEADLINE)); }

# Starts an interactive shell in an 80x30 pane whose current directory is $1.
start_shell() {
  local dir=$1
  tm -f /dev/null new-session -d -s e2e -x 80 -y 30 \
    "cd '$dir' && PS1='$ ' TERM=xterm-256color exec bash --norc --noprofile"
  tm set-option -t e2e status off >/dev/null
  tm resize-window -t e2e -x 80 -y 30 >/dev/null 2>&1 || true
  wait_for 'ready-80x30' 'echo ready-$(tput cols)x$(tput lines)' >/dev/null || true
}

# Types a command line into the shell.
type_line() { RETRY=1; tm send-keys -t e2e -l "$1"; tm send-keys -t e2e Enter; }
# Sends tmux key names (Up, Down, Escape, Enter, or literal letters).
keys() { RETRY=1; tm send-keys -t e2e "$@"; }

# A check that does not hold yet waits for the screen to change, unless a wait has already
# timed out since the last keys (so a broken screen fails its checks quickly).
RETRY=1
retry_allowed() { [ "$RETRY" = 1 ]; }

screen_text() { tm capture-pane -t e2e -p; }
screen_colours() { tm capture-pane -t e2e -p -e; }
# Row N (1-based) of the pane, padded to 80 columns.
row() { screen_text | python3 -c 'import sys; rows = sys.stdin.read().split("\n"); r = int(sys.argv[1]); print((rows[r - 1] if r <= len(rows) else "").ljust(80))' "$1"; }
# Columns C.. (W characters, not bytes) of row R.
cells() { row "$1" | python3 -c 'import sys; t = sys.stdin.read().rstrip("\n"); c = int(sys.argv[1]); print(t[c - 1:c - 1 + int(sys.argv[2])])' "$2" "$3"; }

# Waits (up to E2E_WAIT s) until the screen shows the text; the optional second argument is
# first typed as a command line.
wait_for() {
  local wanted=$1
  [ $# -ge 2 ] && type_line "$2"
  set_deadline
  while before_deadline; do
    if screen_text | grep -qF -- "$wanted"; then return 0; fi
    sleep 0.05
  done
  echo "timed out waiting for: $wanted"
  screen_text
  return 1
}

# Waits (up to E2E_WAIT s) until row R of the pane is exactly TEXT (trailing blanks do not
# count); returns 1 (and shows the screen) if it never is.
wait_for_row() {
  local r=$1 wanted=$2
  wanted=${wanted%"${wanted##*[! ]}"}
  set_deadline
  while before_deadline; do
    [ "$(row "$r" | sed 's/ *$//')" = "$wanted" ] && return 0
    sleep 0.05
  done
  echo "timed out waiting for row $r: $wanted"
  screen_text
  return 1
}

# Waits (up to E2E_WAIT s) until the W cells from row R, column C differ from what they show
# now (a clock that ticks); returns 1 if they never do.
wait_for_change() {
  local r=$1 c=$2 w=$3 before
  before=$(cells "$r" "$c" "$w")
  set_deadline
  while before_deadline; do
    [ "$(cells "$r" "$c" "$w")" != "$before" ] && return 0
    sleep 0.05
  done
  return 1
}

# True when the W cells from row R, column C show the same for S seconds (a clock that has
# stopped: seeing that nothing changes takes watching for a while); false at the first change.
expect_unchanged_for() {
  local seconds=$1 r=$2 c=$3 w=$4 before
  before=$(cells "$r" "$c" "$w")
  set_deadline "$seconds"
  while before_deadline; do
    [ "$(cells "$r" "$c" "$w")" = "$before" ] || return 1
    sleep 0.1
  done
  return 0
}

# Waits (up to E2E_WAIT s) until the command succeeds; returns 1 if it never does.
wait_until() {
  set_deadline
  while before_deadline; do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

# pgrep -f PATTERN among the processes of the pane's session: this test's own processes (also
# those whose parent has gone), never another test's or another checkout's.
pane_pgrep() {
  local session
  session=$(tm display-message -p -t e2e '#{pane_pid}')
  pgrep -s "$session" -f "$1"
}

fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }
pass() { echo "ok: $*"; }

# Checks that row N, columns C.. of the pane hold exactly the text (waiting up to E2E_WAIT s
# for it).
expect_text() {
  local r=$1 c=$2 text=$3 got
  got=$(cells "$r" "$c" "${#text}")
  if [ "$got" != "$text" ] && retry_allowed; then
    set_deadline
    while before_deadline; do
      sleep 0.05
      got=$(cells "$r" "$c" "${#text}")
      [ "$got" = "$text" ] && break
    done
    [ "$got" = "$text" ] || RETRY=0
  fi
  if [ "$got" = "$text" ]; then pass "row $r col $c: $text"; else fail "row $r col $c: wanted [$text] got [$got]"; fi
}

# Runs the program in the pane and records its exit status in $WORK/status.
run_kestrova() {
  rm -f "$WORK/status"
  type_line "clear; $KESTROVA $*; echo \$? > $WORK/status"
}

# Waits for the program to end and checks its exit status is 0.
expect_exit_zero() {
  set_deadline
  while before_deadline; do
    [ -s "$WORK/status" ] && break
    sleep 0.05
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

# ---- Whole-screen checkpoints: snapshots, whole rows and the colours of cells ----------------
# `snap` takes one settled snapshot of the pane (text and colours); `expect_row`, `expect_rows`
# and `expect_colour` then compare against it (taking fresh ones while a check does not hold). Colours are PC colour numbers: foreground 0-15
# (16-31 when blinking) and background 0-7, read back from the SGR codes tmux reports; the
# terminal's default colours count as 7 on 0. MONITOR (Color or Mono) picks the pair of a role.
MONITOR=${MONITOR:-Color}
SNAP_TEXT="$WORK/snap.txt"
SNAP_CELLS="$WORK/snap.cells"

# Takes a snapshot once the program has read every key typed and two captures 0.1 s apart agree
# (a screen still being drawn does not); tests/e2e/snap.py does the work.
SNAP_ROWS=()
SNAP_CELL_ROWS=()
snap() {
  python3 "$E2E_DIR/snap.py" "$SOCKET" e2e "$SNAP_TEXT" "$SNAP_CELLS" "$E2E_WAIT"
  mapfile -t SNAP_ROWS <"$SNAP_TEXT"
  mapfile -t SNAP_CELL_ROWS <"$SNAP_CELLS"
}

# Runs the check (a command and its arguments) against the snapshot; while it does not hold,
# takes fresh snapshots until it does or E2E_WAIT seconds pass. Returns the check's result.
until_snapshot() {
  "$@" && return 0
  retry_allowed || return 1
  set_deadline
  while before_deadline; do
    sleep 0.05
    snap
    "$@" && return 0
  done
  RETRY=0
  return 1
}

# Row R of the snapshot, trailing blanks removed, in REPLY.
snap_row() {
  REPLY=${SNAP_ROWS[$(($1 - 1))]:-}
  REPLY=${REPLY%"${REPLY##*[! ]}"}
}

CLOCK_PATTERN='(0[1-9]|1[0-2]):[0-5][0-9]:[0-5][0-9][ap]m'

# The clock's ten cells at row R, column C of the snapshot: a 12-hour time in the clock's
# colour (red on black, light grey on black on a mono screen). Expected rows write the clock
# as "##:##:##xm".
clock_at() {
  snap_row "$1"
  CLOCK_TEXT=${REPLY:$(($2 - 1)):10}
  [[ "$CLOCK_TEXT" =~ ^${CLOCK_PATTERN}$ ]]
}
expect_clock() {
  local r=$1 c=$2 text
  until_snapshot clock_at "$r" "$c" || true
  text=$CLOCK_TEXT
  if [[ "$text" =~ ^${CLOCK_PATTERN}$ ]]; then
    pass "clock at row $r col $c: $text"
  else
    fail "clock at row $r col $c: [$text]"
  fi
  if [ "$MONITOR" = Mono ]; then expect_colour "$r" "$c" 10 7/0 "clock"; else expect_colour "$r" "$c" 10 4/0 "clock"; fi
}

# Row R of the snapshot is exactly TEXT (whole row; trailing blanks do not count; "##:##:##xm"
# stands for a clock time). On a difference, the first column that differs is named.
row_is() {
  local r=$1 wanted=$2 got
  snap_row "$r"
  got=$REPLY
  if [[ "$wanted" == *"##:##:##xm"* ]]; then
    local before=${wanted%%"##:##:##xm"*}
    local at=${got:${#before}:10}
    if [[ "$at" =~ ^${CLOCK_PATTERN}$ ]]; then got="${got:0:${#before}}##:##:##xm${got:$((${#before} + 10))}"; fi
  fi
  ROW_GOT=$got
  [ "$got" = "$wanted" ]
}
expect_row() {
  local r=$1 wanted=$2 got
  wanted=${wanted%"${wanted##*[! ]}"}
  until_snapshot row_is "$r" "$wanted" || true
  got=$ROW_GOT
  if [ "$got" = "$wanted" ]; then
    pass "row $r: ${wanted:0:60}"
  else
    local column
    column=$(python3 -c 'import sys; a, b = sys.argv[1], sys.argv[2]; print(next((i + 1 for i in range(max(len(a), len(b))) if a[i:i + 1] != b[i:i + 1]), 0))' "$got" "$wanted")
    fail "row $r from column $column: wanted [$wanted] got [$got]"
  fi
}

# Rows FIRST.. of the snapshot are the lines read from standard input, one row each.
expect_rows() {
  local r=$1 line
  while IFS= read -r line; do
    expect_row "$r" "$line"
    r=$((r + 1))
  done
}

# Rows FIRST..LAST of the snapshot are blank.
expect_blank_rows() {
  local r
  for ((r = $1; r <= $2; r++)); do expect_row "$r" ""; done
}

# The colour pair of a role on the current MONITOR, as "fg/bg", in REPLY.
role_pair() {
  local colour mono
  case $1 in
    NormalText) colour=7/0 mono=7/0 ;;
    AccentText) colour=14/0 mono=7/0 ;;
    PromptBar) colour=0/4 mono=0/7 ;;
    TitleText) colour=4/0 mono=15/0 ;;
    SubduedText) colour=1/0 mono=7/0 ;;
    StatusBar) colour=0/1 mono=0/7 ;;
    SelectBar) colour=0/2 mono=0/7 ;;
    HintText) colour=2/0 mono=7/0 ;;
    *) colour=$1 mono=$1 ;;
  esac
  if [ "$MONITOR" = Mono ]; then REPLY=$mono; else REPLY=$colour; fi
}

# The W cells from row R, column C of the snapshot have the colours of ROLE (a role name or
# "fg/bg"); blank cells only need its background.
colours_are() {
  local r=$1 c=$2 w=$3 pair=$4 bg i cell
  bg=${pair#*/}
  COLOUR_BAD=""
  local -a cells
  read -ra cells <<<"${SNAP_CELL_ROWS[$((r - 1))]:-}"
  for ((i = c - 1; i < c - 1 + w; i++)); do
    cell=${cells[$i]:-_/0}
    if [ "${cell#*/}" != "$bg" ] || { [ "${cell%/*}" != "_" ] && [ "$cell" != "$pair" ]; }; then
      COLOUR_BAD="col $((i + 1)) is $cell"
      return 1
    fi
  done
  return 0
}
expect_colour() {
  local r=$1 c=$2 w=$3 pair bad
  role_pair "$4"
  pair=$REPLY
  until_snapshot colours_are "$r" "$c" "$w" "$pair" || true
  bad=$COLOUR_BAD
  if [ -z "$bad" ]; then pass "row $r col $c+$w in $4 ($pair) ${5:-}"; else fail "row $r col $c+$w wanted $4 ($pair) ${5:-}: $bad"; fi
}

# Waits for the text, then takes a snapshot; the optional further arguments are first sent as
# keys.
snap_when() {
  local wanted=$1
  shift
  [ $# -gt 0 ] && keys "$@"
  wait_for "$wanted" >/dev/null || fail "screen never showed [$wanted]"
  snap
}

# The acceptance databases in DIR: ACCEPT, 21 homes whose every field is known (home n costs
# 100000 + 5000 n, has 3 + n mod 3 bedrooms, 1500 + 10 n square feet, ...), SMALL, one home,
# and a SITETEXT.TXT giving every site text.
make_acceptance_databases() {
  local dir=$1 mkdb=$SAMPLES
  mkdir -p "$dir"
  python3 - "$dir/accept.csv" <<'PY'
import csv, sys
cols = ["price", "area", "streetNumber", "streetPrefix", "streetName", "city", "styleOfHome",
        "bedrooms", "baths", "squareFeet", "garageSize", "garageDescription", "yearBuilt",
        "lotArea", "lotSize", "numberOfAcres", "heatType", "heatingSystem", "heatingSystemFuel",
        "lotDescriptionA", "lotDescriptionB", "propertyZoning", "mapPage", "mapColumn", "mapRow",
        "notes1", "notes2", "notes3", "notes4", "livingRoomDescription", "masterBedDescription",
        "diningRoomDescription", "familyRoomDescription", "kitchenDescription",
        "roofDescription", "basementDescriptionA", "basementDescriptionB",
        "exteriorDescriptionA", "exteriorDescriptionB", "kitchenFeatures1", "kitchenFeatures2",
        "exteriorFeatures1", "exteriorFeatures2", "interiorFeatures1", "interiorFeatures2",
        "interiorFeatures3", "gradeSchool", "juniorHigh", "highSchool", "propertyTaxes",
        "financing1"]
with open(sys.argv[1], "w", newline="") as f:
    w = csv.writer(f)
    w.writerow(cols)
    for n in range(1, 22):
        w.writerow([100000 + n * 5000, "141", 100 + n, "NE", f"Alder Street {n}", "Portland",
                    "Ranch", 3 + n % 3, "2", 1500 + n * 10, 2, "Attach", 1950 + n, 6000,
                    "50 x 120", "0.14", "Gas", "Forced", "Gas", "Corner", "View", "R5", "612",
                    "C", str(n % 9 + 1), f"Notes one of home {n}", "Second line", "Third line",
                    "Fourth line", "Large", "Suite", "Formal", "Den", "Eatin", "Comp", "Full",
                    "Daylite", "Wood", "Brick", "DW", "Disp", "Deck", "Fence", "Fplc", "Hdwd",
                    "Vault", "Maple Grade Sch", "Oak Junior High", "Pine High Schoo", "2150.00",
                    "FHA"])
PY
  printf 'price,area,streetNumber,streetName,city,bedrooms,baths,squareFeet\n250000,142,9,Birch Road,Gresham,2,1,900\n' >"$dir/small.csv"
  "$mkdb" build "$dir/accept.csv" --name ACCEPT --description "Acceptance homes of Portland" \
    --requested-by "Test Operator" --out "$dir" >/dev/null
  "$mkdb" build "$dir/small.csv" --name SMALL --description "One small home" \
    --requested-by "Second Operator" --out "$dir" >/dev/null
  rm -f "$dir/accept.csv" "$dir/small.csv"
  cat >"$dir/SITETEXT.TXT" <<'TXT'
# Site texts of the acceptance tests
notice1=Acceptance notice one
notice2=Acceptance notice two
sponsorHeading=Sponsors of the acceptance homes
office1Address=First Office, 1 First Street
office1Phone=**** (503) 555-0001 ****
office1Agents1=Ann One | Bob Two
office1Agents2=Cy Three
office2Address=Second Office
office2Phone=**** (503) 555-0002 ****
office2Agents=Di Four
office3Address=Third Office
office3Phone=**** (503) 555-0003 ****
office3Agents=Ed Five
fillerOffline=   Acceptance filler off-line
fillerOnline=   Acceptance filler on-line
contactLine= Contact line of the acceptance board
signOffLine=Sign-off of the acceptance board
TXT
}

# Home n of the ACCEPT database as the short list shows it.
# With a second argument, that text stands in for the street name.
short_line() {
  local n=$1 street=${2:-Alder Street $1}
  printf '%4d %7d %6d %-20s %-20s %-7s %2d %5d' "$n" $((100000 + 5000 * n)) $((100 + n)) \
    "$street" Portland Ranch $((3 + n % 3)) $((1500 + 10 * n))
}

# The 20 lines of page 1 of home n, whole (with the blanks at their ends).
page1_lines() {
  local n=$1 street=${2:-Alder Street $1}
  printf '%s\n' "Page 1 of 2" " " \
    "NOTICE: This information NOT guaranteed accurate. Amounts,Numbers, & Sizes" \
    "are APROXIMATE. Please check with an agent to verify." \
    "$(printf '%63s' '')Thomas Bros Map" \
    "Price      Address                       City                  Page Column Row"
  printf '$%7d %6d %-2s %-20s  %-20s  %-3s  %s      %s\n' $((100000 + 5000 * n)) $((100 + n)) NE \
    "$street" Portland 612 C $((n % 9 + 1))
  printf '%s\n' " "
  printf 'Square Feet        - %5d          Lot Size            - %-20s\n' $((1500 + 10 * n)) "50 x 120"
  printf 'Style Of Home      - %-7s        # Of Acres          - %7s\n' Ranch 0.14
  printf '# Of Bedrooms      - %2d             Lot Description (A) - %-7s\n' $((3 + n % 3)) Corner
  printf '# Of Baths         - %3s            Lot Description (B) - %-7s\n' 2 View
  printf 'Garage Size        - %1d              Property Zoning     - %-8s\n' 2 R5
  printf 'Garage Description - %-7s        Heating System      - %-7s\n' Attach Forced
  printf 'Year Built         - %4d           Heating System Fuel - %-7s\n' $((1950 + n)) Gas
  printf '%s\n' " "
  printf 'Notes: %-72s\n' "Notes one of home $n" "Second line" "Third line" "Fourth line"
}

# The database menu's date text of a file: month/day/two-digit year of its modification time.
file_date() { date -r "$1" +%m/%d/%y; }
