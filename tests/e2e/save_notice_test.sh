#!/usr/bin/env bash
# The long view's save shows its notice: under strace, the bytes the program sends to the
# terminal before it opens SAVEHOME.TXT already draw "Saving to SAVEHOME.TXT" on row 22, as the
# bytes before a print draw "Printing Please Wait"; afterwards the row is blank again and the
# file holds the home.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/long_view_lib.sh"

mkdir -p "$WORK/demo"
"$SAMPLES" samples "$WORK/demo" >/dev/null
TRACE="$WORK/trace"
PRINTED="$WORK/printed.txt"
# Every thread's writes and opens in the order they were made, each string whole and in hex
# (LeakSanitizer, in a sanitized build, cannot run under a tracer).
KESTROVA="strace -f -qq -E ASAN_OPTIONS=detect_leaks=0 -e signal=none -e trace=openat,write -xx -s 1000000 -o $TRACE $KESTROVA"
start_shell "$WORK/demo"
open_long_view "--printer 'tee $PRINTED'"

keys S
wait_until test -s "$WORK/demo/SAVEHOME.TXT" || fail "SAVEHOME.TXT not written"
expect_text 22 1 "                      "
keys P
wait_until test -s "$PRINTED" || fail "nothing printed"
leave_long_view

# Row 22 columns 1-22 as the terminal shows them just before the program opens FILE: the
# terminal's bytes up to that open, through a model of the renderer's cursor moves and clears.
row_before_open() {
  python3 - "$TRACE" "$1" "$E2E_DIR" <<'EOF'
import re, sys
sys.path.insert(0, sys.argv[3])
from board_lib import Screen

trace, name = sys.argv[1], sys.argv[2]
sent = bytearray()
for line in open(trace, encoding="ascii"):
    call = re.match(r'\d+ +(openat|write)\((.*)', line)
    if not call:
        continue
    strings = [bytes.fromhex(s.replace("\\x", "")) for s in re.findall(r'"((?:\\x[0-9a-f]{2})*)"', call.group(2))]
    if call.group(1) == "openat" and strings and strings[0].endswith(name.encode()):
        break
    if call.group(1) == "write" and call.group(2).startswith("1, ") and strings:
        sent += strings[0]
else:
    print("(never opened)")
    sys.exit(0)
screen = Screen()
# The terminal is UTF-8: one cell a character.
text = sent.decode("utf-8", "replace").encode("cp437", "replace")
screen.feed(text)
print(screen.text(22, 1, 22))
EOF
}

for what in "SAVEHOME.TXT:Saving to SAVEHOME.TXT" "printed.txt:Printing Please Wait  "; do
  file=${what%%:*} notice=${what#*:}
  got=$(row_before_open "$file")
  if [ "$got" = "$notice" ]; then
    pass "sent before $file was opened: [$got]"
  else
    fail "before $file was opened row 22 showed [$got], not [$notice]"
  fi
done

exit "$FAILURES"
