#!/usr/bin/env bash
# tools/setup.sh as a user who is not root meets it, on a machine where nothing is installed
# yet: stand-ins for id, dpkg-query, sudo and apt-get record what the script runs. Without
# sudo, or with sudo refusing, it prints the exact line to run as root; through sudo it keeps
# the non-interactive setting; `run` asks only for what running needs. The SSH server and nginx
# it installs are kept from starting and left disabled; ones the machine had are left alone.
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
  for tool in grep cat env tee chmod rm; do ln -s "$(command -v $tool)" "$bin/$tool"; done
  printf '#!/bin/bash\n[ "$1" = -u ] && echo 1000 || echo "uid=1000(user)"\n' >"$bin/id"
  # Installed: the packages listed in $WORK/installed.
  printf '#!/bin/bash\ngrep -qx -- "${@: -1}" %s/installed 2>/dev/null && printf "install ok installed"\n' \
    "$WORK" >"$bin/dpkg-query"
  # An installation asks the policy, as a package's scripts do, whether three services may start.
  cat >"$bin/apt-get" <<APT
#!/bin/bash
echo "apt-get \$* (DEBIAN_FRONTEND=\$DEBIAN_FRONTEND)" >>$WORK/log
if [[ " \$* " == *" install "* ]]; then cat $WORK/brings >>$WORK/installed 2>/dev/null; fi
if [[ " \$* " == *" install "* ]] && [ -x $WORK/policy-rc.d ]; then
  for name in ssh.service ssh nginx.service avahi-daemon.socket cron.service; do
    $WORK/policy-rc.d \$name start; echo "policy-rc.d \$name start: \$?" >>$WORK/log
  done
fi
APT
  printf '#!/bin/bash\necho "systemctl $*" >>%s/log\n' "$WORK" >"$bin/systemctl"
  case $sudo_kind in
  refusing) printf '#!/bin/bash\necho "user is not in the sudoers file." >&2\nexit 1\n' >"$bin/sudo" ;;
  working) printf '#!/bin/bash\necho "sudo $*" >>%s/log\n[ "$1" = -n ] && exit 0\nexec "$@"\n' "$WORK" >"$bin/sudo" ;;
  esac
  find "$bin" -type f -exec chmod +x {} +  # the stand-ins, not the commands linked to
  echo "$bin"
}

# run_setup SUDO-KIND PURPOSE: the script's standard error and its exit status on the last line
# (its standard output is left in $WORK/out).
run_setup() {
  local bin status=0
  bin=$(make_bin "$1")
  rm -f "$WORK/log"
  PATH=$bin KESTROVA_SETUP_POLICY_RC_D=$WORK/policy-rc.d /bin/bash "$SETUP" "$2" 2>"$WORK/err" \
    >"$WORK/out" || status=$?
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
expect "test purpose: the su line installs what is listed, then disables the new servers" \
  "    su -c 'apt-get update && apt-get install -y $listed && systemctl disable --now ssh.service ssh.socket nginx.service avahi-daemon.service avahi-daemon.socket'" \
  "$(sed -n 6p <<<"$got")"
expect "test purpose: run's packages first, then the tests' (tmux first)" "cmake g++ make tmux" \
  "$(cut -d' ' -f1-4 <<<"$listed")"
expect "test purpose: make setup" "(or, from the top of this repository: su -c 'make setup')" \
  "$(sed -n 8p <<<"$got")"

expect "deb purpose: the packaging tools and the package's build needs, no browser" \
  "    cmake g++ make build-essential debhelper pkg-config fakeroot lintian libboost-dev fonts-dejavu-core fonttools python3-brotli rapidjson-dev libcurl4-openssl-dev npm" \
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

# The servers of the lists: kept from starting while installed, then disabled (and stopped, where
# systemd runs); the policy is gone after. One the machine has (its package installed) is left as
# it was, and so is a policy-rc.d the machine has. Columns: the case, the packages there before,
# the carriers the installation brings, whose policy-rc.d, what the policy said during the
# installation, the units disabled and stopped after.
servers_log() { grep -E '^(policy-rc.d|systemctl)' "$WORK/log" || true; }
while IFS='|' read -r case before brings policy_before said units; do
  printf '%s\n' $before >"$WORK/installed"
  printf '%s\n' $brings >"$WORK/brings"
  rm -f "$WORK/policy-rc.d"
  if [ "$policy_before" = machine ]; then printf '#!/bin/sh\nexit 0\n' >"$WORK/policy-rc.d" && chmod +x "$WORK/policy-rc.d"; fi
  wanted=$(printf '%b' "$said")
  if [ -n "$units" ]; then
    wanted+=$'\n'"systemctl disable $units"
    if [ -d /run/systemd/system ]; then wanted+=$'\n'"systemctl stop $units"; fi
  fi
  expect "$case: installed" "status 0" "$(run_setup working test | tail -n 1)"
  expect "$case: the services" "$wanted" "$(servers_log)"
  if [ "$policy_before" = machine ]; then
    expect "$case: the machine's policy-rc.d kept" "exit 0" "$(tail -n 1 "$WORK/policy-rc.d")"
  elif [ -e "$WORK/policy-rc.d" ]; then fail "$case: the policy-rc.d was left behind"; fi
done <<'TABLE'
nothing there|cmake|openssh-server nginx-common avahi-daemon|none|policy-rc.d ssh.service start: 101\npolicy-rc.d ssh start: 101\npolicy-rc.d nginx.service start: 101\npolicy-rc.d avahi-daemon.socket start: 101\npolicy-rc.d cron.service start: 0|ssh.service ssh.socket nginx.service avahi-daemon.service avahi-daemon.socket
recommends left out|cmake|openssh-server nginx-common|none|policy-rc.d ssh.service start: 101\npolicy-rc.d ssh start: 101\npolicy-rc.d nginx.service start: 101\npolicy-rc.d avahi-daemon.socket start: 101\npolicy-rc.d cron.service start: 0|ssh.service ssh.socket nginx.service
SSH server there|openssh-server avahi-daemon|nginx-common|none|policy-rc.d ssh.service start: 0\npolicy-rc.d ssh start: 0\npolicy-rc.d nginx.service start: 101\npolicy-rc.d avahi-daemon.socket start: 0\npolicy-rc.d cron.service start: 0|nginx.service
all there|openssh-server nginx-common nginx avahi-daemon chromium|||
the machine's own policy-rc.d|cmake|openssh-server nginx-common avahi-daemon|machine|policy-rc.d ssh.service start: 0\npolicy-rc.d ssh start: 0\npolicy-rc.d nginx.service start: 0\npolicy-rc.d avahi-daemon.socket start: 0\npolicy-rc.d cron.service start: 0|ssh.service ssh.socket nginx.service avahi-daemon.service avahi-daemon.socket
TABLE
expect "servers there: the su line installs only" "" \
  "$(printf '%s\n' openssh-server nginx-common nginx avahi-daemon >"$WORK/installed"; run_setup none test | grep -F 'systemctl' || true)"

[ "$FAILURES" -eq 0 ] || { echo "$FAILURES failure(s)"; exit 1; }
echo "all setup checks passed"
