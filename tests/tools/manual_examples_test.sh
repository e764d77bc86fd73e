#!/usr/bin/env bash
# manual_examples_test.sh MKDB: the example spreadsheets of the manual's "Making a listing
# database" are the files of docs/examples/ (each the same as the manual shows it), and the
# manual's commands build them with kestrova-mkdb, saying what the manual says they say.
set -euo pipefail

TOP=$(cd "$(dirname "$0")/../.." && pwd)
MKDB=$(readlink -f "$1")
MANUAL=$TOP/docs/MANUAL.md
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-examples.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
FAILURES=0
fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }
pass() { echo "ok: $*"; }
expect() { if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: wanted [$2] got [$3]"; fi; }

# The manual's first fenced block after the first line holding MARKER.
block_after() {
  awk -v marker="$1" 'found == 0 && index($0, marker) { found = 1; next }
    found == 1 && /^```/ { found = 2; next }
    found == 2 && /^```/ { exit }
    found == 2 { print }' "$MANUAL"
}

while IFS='|' read -r file marker; do
  expect "docs/examples/$file is the manual's" "$(block_after "$marker")" "$(cat "$TOP/docs/examples/$file")"
done <<'FILES'
homes.csv|`homes.csv`, with three homes:
listings.csv|**The example.** `listings.csv`, as an office exported it:
listings.map|`listings.map`:
areas.txt|**Areas: `--areas FILE`.**
FILES
expect "the manual points to the files" 1 \
  "$(grep -c "The example files of this chapter are in \`docs/examples/\`" "$MANUAL")"

# The manual's commands in a copy of the folder, with what it shows them saying.
cp "$TOP"/docs/examples/* "$WORK/"
cd "$WORK"
while IFS='|' read -r command said; do
  expect "\$ $command" "$(printf '%b' "$said")" "$(eval "\"\$MKDB\" ${command#kestrova-mkdb }" 2>&1)"
  expect "... as the manual shows it" 1 "$(grep -cxF "\$ $command" "$MANUAL")"
  while IFS= read -r line; do
    grep -qxF "$line" "$MANUAL" || fail "the manual does not show what it says: $line"
  done < <(printf '%b\n' "$said")
done <<'COMMANDS'
kestrova-mkdb build homes.csv --name HOMES3 --description "Three homes from a spreadsheet"|HOMES3: 3 homes written to HOMES3.HMS and HOMES3.DAT
kestrova-mkdb build listings.csv --name OFFICE --description "From the office" --columns listings.map --areas areas.txt|1 home had a heating text that matched no heat label: 'Radiant' 1\n1 home had a lot feature that matched no lot-description label: 'Greenbelt' 1\nOFFICE: 3 homes written to OFFICE.HMS and OFFICE.DAT
COMMANDS
expect "the databases check" "HOMES3: no findings
OFFICE: no findings" "$("$MKDB" check HOMES3 | tail -n 1; "$MKDB" check OFFICE | tail -n 1)"

[ "$FAILURES" -eq 0 ] && echo "all checks passed" || { echo "$FAILURES check(s) failed"; exit 1; }
