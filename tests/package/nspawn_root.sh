#!/usr/bin/env bash
# nspawn_root.sh BUILD: a Debian 12 root with systemd for systemd-nspawn at BUILD/nspawn-root,
# made once by debootstrap (from Debian's mirror) and reused while its list of packages stays.
set -euo pipefail

BUILD=$(mkdir -p "$1" && cd "$1" && pwd)
ROOT=$BUILD/nspawn-root
# systemd as PID 1, and the clients the package test calls the services with.
PACKAGES=systemd,systemd-sysv,dbus,adduser,procps,telnet,curl
STAMP="bookworm minbase $PACKAGES"

if [ "$(cat "$ROOT/.kestrova-root" 2>/dev/null)" = "$STAMP" ]; then
  echo "ok: container root $ROOT is there"
  exit 0
fi
# Not root: skipped (status 77), with the tests that boot it.
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: making the container root with debootstrap needs root"
  exit 77
fi
command -v debootstrap >/dev/null || {
  echo "FAIL: debootstrap is missing (tools/setup.sh test installs it)"
  exit 1
}

NEW=$(mktemp -d "$BUILD/nspawn-root.new.XXXXXX")
trap 'rm -rf "$NEW"' EXIT
if ! debootstrap --variant=minbase --include="$PACKAGES" bookworm "$NEW" >"$BUILD/nspawn-root.log" 2>&1; then
  tail -n 20 "$BUILD/nspawn-root.log"
  echo "FAIL: debootstrap could not make the container root (whole log: $BUILD/nspawn-root.log)"
  exit 1
fi
echo "$STAMP" >"$NEW/.kestrova-root"
rm -rf "$ROOT"
mv "$NEW" "$ROOT"
echo "ok: container root made at $ROOT"
