#!/usr/bin/env bash
# curl_on_demand_test.sh MKDB: the builder loads libcurl (and the libraries it brings) only when
# a feed is fetched; every other command starts without it. Read off the dynamic linker's own
# account of the files it loads (LD_DEBUG=files).
set -euo pipefail

MKDB=$(readlink -f "$1")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-curl-load.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
FAILURES=0
fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }
pass() { echo "ok: $*"; }
cd "$WORK"

# loaded COMMAND...: the libraries the dynamic linker loaded for the command, one a line.
loaded() {
  LD_DEBUG=files LD_DEBUG_OUTPUT="$WORK/linker" "$MKDB" "$@" >/dev/null 2>&1 || true
  sed -n 's/.*file=\([^ ]*\) \[0\]; *generating link map.*/\1/p; s/.*file=\([^ ]*\) \[0\]; *dynamically loaded.*/\1/p' \
    "$WORK"/linker.* | sort -u
  rm -f "$WORK"/linker.*
}

mkdir db
for command in "--version" "samples db" "check PORTLAND --dir db" "export PORTLAND --dir db --out out.csv"; do
  # shellcheck disable=SC2086 # the command's words
  libraries=$(loaded $command)
  if printf '%s\n' "$libraries" | grep -q curl; then
    fail "kestrova-mkdb $command loads libcurl: $(printf '%s ' $libraries)"
  elif [ -z "$libraries" ]; then
    fail "kestrova-mkdb $command: the dynamic linker said nothing"
  else
    pass "kestrova-mkdb $command starts without libcurl"
  fi
done

# A fetch loads it (here from a port where nothing listens, so it ends at once with a message).
libraries=$(loaded fetch --url https://127.0.0.1:9/Property --name FEED --description Feed --out db)
if printf '%s\n' "$libraries" | grep -q 'libcurl\.so\.4'; then
  pass "a fetch loads libcurl"
else
  fail "a fetch did not load libcurl: $(printf '%s ' $libraries)"
fi
"$MKDB" fetch --url https://127.0.0.1:9/Property --name FEED --description Feed --out db \
  >out 2>&1 && fail "a fetch from nowhere succeeded" || true
if grep -q "127.0.0.1" out && ! grep -q "could not be loaded" out; then
  pass "the fetch through the loaded library names the place it could not reach"
else
  fail "the fetch from nowhere said: $(cat out)"
fi

[ "$FAILURES" -eq 0 ] || { echo "$FAILURES check(s) failed"; exit 1; }
echo "all checks passed"
