#!/usr/bin/env bash
# Installs from Debian's packages what this machine lacks for one purpose: `run` (build and run
# the two programs), `web` (and the web page, make web), `deb` (build the Debian package) or
# `test` (everything the tests, fuzzers and benchmarks use as well).
# Does nothing when everything is there already.
set -euo pipefail

purpose="${1:-test}"

# Building and running Kestrova and its builder.
RUN_PACKAGES=(cmake g++ make)
# Serving the web page from the build tree (make web).
# python3-fonttools and python3-brotli build the page: the font cut down to WOFF2, the files
# precompressed with gzip and Brotli.
WEB_PACKAGES=(libboost-dev nodejs fonts-dejavu-core fonttools python3-brotli)
# The Debian package's build (make deb): its Build-Depends and the packaging tools.
DEB_PACKAGES=(
  build-essential debhelper   # dpkg-buildpackage and dh
  pkg-config                  # ... which asks systemd where its units go
  fakeroot lintian            # building the package as a user; checking it
  libboost-dev                # kestrova-web's HTTP and WebSocket side (Boost.Beast, Boost.Asio)
  fonts-dejavu-core           # the font kestrova-web's page serves
  fonttools python3-brotli    # ... cut down to WOFF2; the page's files precompressed (gzip, Brotli)
  rapidjson-dev libcurl4-openssl-dev  # kestrova-mkdb's listing feeds (JSON, HTTPS)
)
# Everything else the tests need, one package a line with what it is for.
TEST_PACKAGES=(
  tmux python3                # end-to-end tests drive the programs in tmux
  libvterm-dev                # a real terminal emulator checks what the renderer sends
  clang libclang-rt-dev       # the fuzzers (libFuzzer) and LeakSanitizer
  libgtest-dev libgmock-dev   # unit and screen tests
  libbenchmark-dev            # benchmarks
  libsqlite3-dev              # the benchmarks' SQL comparison only
  sqlite3                     # ... and the export's timing peer (bench/measure_mkdb.sh)
  openssl                     # the certificates of the fetch test's own listing service
  nodejs chromium             # kestrova-web's page in a real browser, its tests and load script
  man-db adduser              # the installed package's man pages; its postinst's adduser
  iproute2                    # ss shows the keep-alive timer of a caller's socket
  nftables                    # a dead link (every packet dropped) in a network namespace
  telnet                      # the socket-activated telnet service, called by Debian's client
  strace                      # the order of what the program sends and the files it writes
  systemd                     # systemd-socket-activate and systemd-analyze for the units
  systemd-container debootstrap  # a real systemd: the package in a Debian root, the telnet unit
  curl                        # the installed web service, called in the container
  openssh-server              # callers over SSH: the test runs its own sshd on loopback
  openssh-client              # ... and logs in with ssh -tt
  nginx openssl               # the manual's TLS proxy in front of kestrova-web, a test CA's certificate
)
# Servers on all interfaces that Debian enables and starts as their packages are installed: the
# package of the lists that brings one, the package that carries its units, the units. Where this
# run installs the carrier, its units are kept from starting during the installation (a
# policy-rc.d of this run's own, where the machine has none) and are left disabled and stopped;
# a unit the machine had already is left as it was.
SERVICE_UNITS=(
  "openssh-server openssh-server ssh.service ssh.socket"  # the SSH test runs its own sshd
  "nginx nginx-common nginx.service"                       # the TLS test runs its own nginx
  "chromium avahi-daemon avahi-daemon.service avahi-daemon.socket"  # mDNS, recommended by the
)                                                          # browser's printing dialogue
POLICY_RC_D=${KESTROVA_SETUP_POLICY_RC_D:-/usr/sbin/policy-rc.d}  # (tests/tools/setup_test.sh's)
# npm comes with some builds of nodejs; Debian's own is a package of its own.
if [ "$purpose" != run ] && ! command -v npm >/dev/null 2>&1; then DEB_PACKAGES+=(npm) WEB_PACKAGES+=(npm); fi

case "$purpose" in
run) wanted=("${RUN_PACKAGES[@]}") target=setup-run ;;
web) wanted=("${RUN_PACKAGES[@]}" "${WEB_PACKAGES[@]}") target=setup-web ;;
deb) wanted=("${RUN_PACKAGES[@]}" "${DEB_PACKAGES[@]}") target=setup-deb ;;
test) wanted=("${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${DEB_PACKAGES[@]}") target=setup ;;
*) echo "usage: tools/setup.sh run|web|deb|test" >&2; exit 2 ;;
esac

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q '^install ok installed$'; }

need=()
for package in "${wanted[@]}"; do installed "$package" || need+=("$package"); done
if [ ${#need[@]} -eq 0 ]; then exit 0; fi
new_units=()
for entry in "${SERVICE_UNITS[@]}"; do
  read -r package carrier units <<<"$entry"
  if [[ " ${need[*]} " == *" $package "* ]] && ! installed "$carrier"; then
    read -ra units <<<"$units"
    new_units+=("${units[@]}")
  fi
done

# apt-get waits for the package lock when another installation is running; debconf asks
# nothing (the non-interactive setting goes through sudo by env, which sudo always lets by).
APT=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
line="apt-get update && apt-get install -y ${need[*]}"
if [ ${#new_units[@]} -gt 0 ]; then line+=" && systemctl disable --now ${new_units[*]}"; fi

cannot_install() {
  cat >&2 <<MESSAGE

Kestrova needs these Debian packages, and this account cannot install them ($1):
    ${need[*]}
Install them as root, then run make again:

    su -c '$line'

(or, from the top of this repository: su -c 'make $target')
MESSAGE
  exit 1
}

# apt-get and dpkg work quietly: their lines are shown only when they fail.
quietly() {
  local output
  output=$("$@" 2>&1) || { printf '%s\n' "$output" >&2; return 1; }
}

echo "This machine lacks these Debian packages: ${need[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || cannot_install "sudo is not installed"
  sudo -n true 2>/dev/null || sudo -v || cannot_install "sudo refused"
  as_root=(sudo)
fi
echo "Installing them from Debian's packages (a few minutes the first time) ..."
quietly "${as_root[@]}" "${APT[@]}" update -qq || cannot_install "apt-get update failed"
# The policy says "do not start" (101) for the new units, by unit and by init script name.
if [ ${#new_units[@]} -gt 0 ] && [ ! -e "$POLICY_RC_D" ]; then
  names=$(printf '%s|' "${new_units[@]}" "${new_units[@]%.*}")
  printf '#!/bin/sh\n# Made by Kestrova'"'"'s tools/setup.sh for one installation, removed after it.\ncase "$1" in %s) exit 101 ;; esac\nexit 0\n' \
    "${names%|}" | "${as_root[@]}" tee "$POLICY_RC_D" >/dev/null
  "${as_root[@]}" chmod 755 "$POLICY_RC_D"
  trap '"${as_root[@]}" rm -f "$POLICY_RC_D"' EXIT
fi
quietly "${as_root[@]}" "${APT[@]}" install -y -qq "${need[@]}" ||
  cannot_install "apt-get install failed"
echo "Installed: ${need[*]}"
# (Only the units whose carrier came: apt may have been told to leave out what is recommended.)
installed_units=()
for entry in "${SERVICE_UNITS[@]}"; do
  read -r package carrier units <<<"$entry"
  read -ra units <<<"$units"
  for unit in "${units[@]}"; do
    [[ " ${new_units[*]} " == *" $unit "* ]] && installed "$carrier" && installed_units+=("$unit")
  done
done
new_units=("${installed_units[@]}")
if [ ${#new_units[@]} -gt 0 ]; then
  quietly "${as_root[@]}" systemctl disable "${new_units[@]}"
  # Stopped where systemd runs (a machine without it started none).
  if [ -d /run/systemd/system ]; then quietly "${as_root[@]}" systemctl stop "${new_units[@]}"; fi
  echo "Left disabled and stopped (the tests run their own, on loopback): ${new_units[*]}"
fi
