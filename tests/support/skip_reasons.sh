#!/usr/bin/env bash
# skip_reasons.sh BUILD: after ctest in BUILD, the tests it skipped with the reason each gave
# (its "skipped: REASON" line), under ctest's own list of the tests that did not run.
set -euo pipefail

log=$1/Testing/Temporary/LastTest.log
[ -f "$log" ] || exit 0
reasons=$(awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 }
  /^skipped: / { sub(/^skipped: /, ""); print "    " name ": " $0 }' "$log")
[ -z "$reasons" ] || printf 'Skipped, and why:\n%s\n' "$reasons"
