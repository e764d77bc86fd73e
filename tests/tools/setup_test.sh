#!/usr/bin/env bash
# tools/setup.sh as a user who is not root meets it, on a machine where nothing is installed
# yet: stand-ins for id, dpkg-query, sudo and apt-get record what the script runs. Without
# sudo, or with sudo refusing, it prints the exact line to run as root; through sudo it keeps
# the non-interactive setting; `run` asks only for what running needs.
set -euo pipefail

SETUP=$(cd "$(dirname "$0")/../.." && pwd)/tools/setup.sh
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-setup.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
FAILURES=0
fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }
pass() { echo "ok: $*"; }
expect() { if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: wanted [$2] got [$3]"; fi; }

# A bin directory holding only the commands the script may use, and the stand-ins.
make_bin() {
  local bin=$WORK/bin-$1 sudo_kind=$1
  rm -rf "$bin" && mkdir -p "$bin"
  for tool in grep cat env; do ln -s "$(command -v $tool)" "$bin/$tool"; done
  printf '#!/bin/bash\n[ "$1" = -u ] && echo 1000 || echo "uid=1000(user)"\n' >"$bin/id"
  printf '#!/bin/bash\nexit 1\n' >"$bin/dpkg-query"
  printf '#!/bin/bash\necho "apt-get $* (DEBIAN_FRONTEND=$DEBIAN_FRONTEND)" >>%s/log\n' "$WORK" >"$bin/apt-get"
  case $sudo_kind in
  refusing) printf '#!/bin/bash\necho "user is not in the sudoers file." >&2\nexit 1\n' >"$bin/sudo" ;;
  working) printf '#!/bin/bash\necho "sudo $*" >>%s/log\n[ "$1" = -n ] && exit 0\nexec "$@"\n' "$WORK" >"$bin/sudo" ;;
  esac
  chmod +x "$bin"/*
  echo "$bin"
}

# run_setup SUDO-KIND PURPOSE: the script's standard error and its exit status on the last line
# (its standard output is left in $WORK/out).
run_setup() {
  local bin status=0
  bin=$(make_bin "$1")
  rm -f "$WORK/log"
  PATH=$bin /bin/bash "$SETUP" "$2" 2>"$WORK/err" >"$WORK/out" || status=$?
  cat "$WORK/err"
  echo "status $status"
}

expect "no sudo: the line to run as root" "
Kestrova needs these Debian packages, and this account cannot install them (sudo is not installed):
    cmake g++ make
Install them as root, then run make again:

    su -c 'apt-get update && apt-get install -y cmake g++ make'

(or, from the top of this repository: su -c 'make setup-run')
status 1" "$(run_setup none run)"

expect "no sudo: what is missing first, no word of installing" \
  "This machine lacks these Debian packages: cmake g++ make" "$(cat "$WORK/out")"

got=$(run_setup refusing run)
expect "sudo refusing: the same help" "user is not in the sudoers file.

Kestrova needs these Debian packages, and this account cannot install them (sudo refused):
    cmake g++ make
Install them as root, then run make again:

    su -c 'apt-get update && apt-get install -y cmake g++ make'

(or, from the top of this repository: su -c 'make setup-run')
status 1" "$got"

# The test list grows with the tests; whatever it holds, the su line names the same packages.
got=$(run_setup none test)
listed=$(sed -n 3p <<<"$got" | sed 's/^    //')
expect "test purpose: the su line installs what is listed" \
  "    su -c 'apt-get update && apt-get install -y $listed'" "$(sed -n 6p <<<"$got")"
expect "test purpose: run's packages first, then the tests' (tmux first)" "cmake g++ make tmux" \
  "$(cut -d' ' -f1-4 <<<"$listed")"
expect "test purpose: make setup" "(or, from the top of this repository: su -c 'make setup')" \
  "$(sed -n 8p <<<"$got")"

expect "deb purpose: the packaging tools and the package's build needs, no browser" \
  "    cmake g++ make build-essential debhelper pkg-config fakeroot lintian libboost-dev fonts-dejavu-core rapidjson-dev libcurl4-openssl-dev npm" \
  "$(run_setup none deb | sed -n 3p)"

expect "working sudo: installs without questions" "status 0" "$(run_setup working run)"
expect "working sudo: what is missing, then what it does" "This machine lacks these Debian packages: cmake g++ make
Installing them from Debian's packages (a few minutes the first time) ...
Installed: cmake g++ make" "$(cat "$WORK/out")"
expect "what went through sudo" "sudo -n true
sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq
apt-get -o DPkg::Lock::Timeout=600 update -qq (DEBIAN_FRONTEND=noninteractive)
sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq cmake g++ make
apt-get -o DPkg::Lock::Timeout=600 install -y -qq cmake g++ make (DEBIAN_FRONTEND=noninteractive)" "$(cat "$WORK/log")"

[ "$FAILURES" -eq 0 ] || { echo "$FAILURES failure(s)"; exit 1; }
echo "all setup checks passed"
