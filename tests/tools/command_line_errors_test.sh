#!/usr/bin/env bash
# A command line the programs do not take, as a newcomer types it: one line naming the problem
# and one pointing at --help on standard error, nothing on standard output, status 2.
# Arguments: kestrova, kestrova-mkdb and (where it is built) kestrova-web.
set -euo pipefail

KESTROVA=$1 MKDB=$2 WEB=${3:-}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-cmdline.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
FAILURES=0
fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }
pass() { echo "ok: $*"; }
expect() { if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: wanted [$2] got [$3]"; fi; }

# run PROGRAM ARGS...: its standard error, then "status N" and the size of its standard output.
run() {
  local status=0
  "$@" </dev/null >"$WORK/out" 2>"$WORK/err" || status=$?
  cat "$WORK/err"
  echo "status $status, $(wc -c <"$WORK/out") bytes out"
}

# PROGRAM|ARGUMENTS (tab-separated words)|EXPECTED STANDARD ERROR (\n between lines)
CASES=(
  "kestrova|--bogus|kestrova: unknown option: --bogus\nTry 'kestrova --help'."
  "kestrova|-z|kestrova: unknown option: -z\nTry 'kestrova --help'."
  "kestrova|--charset\tebcdic|kestrova: --charset must be auto, cp437 or utf8, not \"ebcdic\"\nTry 'kestrova --help'."
  "kestrova|--esc-wait|kestrova: --esc-wait needs a value\nTry 'kestrova --help'."
  "kestrova|extra|kestrova: unexpected argument: extra\nTry 'kestrova --help'."
  "kestrova-mkdb|build\thomes.csv\t--nmae\tNORTH|kestrova-mkdb: unknown option: --nmae\nTry 'kestrova-mkdb --help'."
  "kestrova-mkdb|sample\t--name\tTEST\t--homes\t0\t--seed\t1|kestrova-mkdb: --homes must be a whole number from 1 to 32766\nTry 'kestrova-mkdb --help'."
  "kestrova-mkdb||kestrova-mkdb: no command\nTry 'kestrova-mkdb --help'."
  "kestrova-web|--bogus|kestrova-web: unknown option: --bogus\nTry 'kestrova-web --help'."
  "kestrova-web|--listen|kestrova-web: --listen needs a value\nTry 'kestrova-web --help'."
)

for row in "${CASES[@]}"; do
  IFS='|' read -r program words wanted <<<"$row"
  case $program in
  kestrova) path=$KESTROVA ;;
  kestrova-mkdb) path=$MKDB ;;
  kestrova-web) path=$WEB ;;
  esac
  if [ -z "$path" ]; then
    echo "skipped: $program is not built"
    continue
  fi
  arguments=()
  [ -z "$words" ] || IFS=$'\t' read -r -a arguments <<<"${words//\\t/$'\t'}"
  expect "$program ${arguments[*]}" "$(printf '%b' "$wanted")
status 2, 0 bytes out" "$(run "$path" "${arguments[@]}")"
done

[ "$FAILURES" -eq 0 ] || { echo "$FAILURES failure(s)"; exit 1; }
echo "all command-line error checks passed"
