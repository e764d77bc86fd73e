#!/usr/bin/env bash
# The suite's own temporary directory (every test's TMPDIR): `prepare DIR` empties it before a
# run, `check DIR` afterwards fails naming whatever a test left in it, or removes it when empty.
set -euo pipefail

what=$1 dir=$2
case $what in
prepare)
  rm -rf "$dir"
  mkdir -p "$dir"
  chmod 1777 "$dir" # as /tmp: a test's unprivileged user makes its own directories here too
  ;;
check)
  left=$(find "$dir" -mindepth 1 -maxdepth 2 -printf '%P\n' | sort)
  if [ -n "$left" ]; then
    echo "FAIL: the tests left these in their temporary directory $dir:"
    sed 's/^/    /' <<<"$left"
    exit 1
  fi
  rmdir "$dir"
  echo "ok: the tests left nothing in their temporary directory"
  ;;
*)
  echo "usage: test_tmpdir.sh prepare|check DIR" >&2
  exit 2
  ;;
esac
