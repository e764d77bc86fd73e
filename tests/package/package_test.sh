#!/usr/bin/env bash
# The Debian package, built from these sources by debhelper (or taken from KESTROVA_DEB, the
# package or the folder `make deb` wrote it to), checked by lintian, then really installed: as root, dpkg
# installs it into a throwaway copy of this machine (an overlay over / in a private mount
# namespace, so nothing reaches the machine itself), where its postinst makes the service's
# user and /var/lib/kestrova, and the installed programs, man pages and units are tried.
# Without root, the package is unpacked with dpkg-deb -x and its programs run from there.
set -euo pipefail

TOP=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-package.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
FAILURES=0
fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }
pass() { echo "ok: $*"; }
# expect NAME WANTED GOT
expect() { if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: wanted [$2] got [$3]"; fi; }

if [ -d "${KESTROVA_DEB:-}" ]; then
  DEB=$(ls "$KESTROVA_DEB"/kestrova_*.deb)
elif [ -n "${KESTROVA_DEB:-}" ]; then
  DEB=$(readlink -f "$KESTROVA_DEB")
else
  DEB=$(bash "$TOP/tools/make_deb.sh" "$WORK/deb" | tail -n 1)
fi
pass "package built: $(basename "$DEB")"

# One version: the package's is the project's.
project_version=$(sed -n 's/^project(kestrova VERSION \([0-9.]*\) .*/\1/p' "$TOP/CMakeLists.txt")
expect "package version is the project's" "$project_version" "$(dpkg-deb -f "$DEB" Version)"

# lintian leaves its ELF caches in TMPDIR: here in the work directory, removed with it.
mkdir -p "$WORK/lintian-tmp"
lintian_tags=$(TMPDIR=$WORK/lintian-tmp lintian "$DEB" 2>/dev/null || true)
expect "lintian reports no errors" "" "$(grep '^E:' <<<"$lintian_tags" || true)"
# The web page's font is its own cut-down one, no copy of a file another package ships.
expect "lintian finds no font file of another package" "" \
  "$(grep 'duplicate-font-file' <<<"$lintian_tags" || true)"

# The build's hardening beyond dpkg's own on Debian 12: every compile unit of the programs was
# built with stack-clash probes and, on amd64, control-flow protection, as the debug symbols'
# producer lines (one per set of flags, in the package's common debug file or its own) say.
DBGSYM=$(ls "$(dirname "$DEB")"/kestrova-dbgsym_*.deb 2>/dev/null | head -n 1 || true)
if [ -n "$DBGSYM" ]; then
  mkdir -p "$WORK/dbgsym"
  dpkg-deb -x "$DBGSYM" "$WORK/dbgsym"
  producers=$(find "$WORK/dbgsym/usr/lib/debug" -type f -name '*.debug' -exec readelf -z -p .debug_str {} \; 2>/dev/null |
    sed -n 's/^ *\[ *[0-9a-f]*\] *\(GNU C.*\)$/\1/p' | sort -u)
  wanted_flags=(-fstack-clash-protection)
  [ "$(dpkg-deb -f "$DEB" Architecture)" = amd64 ] && wanted_flags+=(-fcf-protection=full)
  without=$(for flag in "${wanted_flags[@]}"; do
    grep -v -e " $flag\( \|$\)" <<<"$producers" || true
  done | sort -u)
  if [ -n "$producers" ]; then
    expect "every compile unit hardened (${wanted_flags[*]})" "" "$without"
  else
    fail "no producer lines in the debug symbols of $(basename "$DBGSYM")"
  fi
else
  fail "no debug symbols package beside $DEB"
fi

expect "files in the package" "./etc/kestrova/refresh.conf
./lib/systemd/system/kestrova-refresh.service
./lib/systemd/system/kestrova-refresh.timer
./lib/systemd/system/kestrova-telnet.socket
./lib/systemd/system/kestrova-telnet@.service
./lib/systemd/system/kestrova-web.service
./usr/bin/kestrova
./usr/bin/kestrova-mkdb
./usr/bin/kestrova-web
./usr/libexec/kestrova/kestrova-refresh
./usr/share/doc/kestrova/MANUAL.md
./usr/share/doc/kestrova/changelog.gz
./usr/share/doc/kestrova/copyright
./usr/share/doc/kestrova/examples/areas.txt
./usr/share/doc/kestrova/examples/homes.csv
./usr/share/doc/kestrova/examples/listings.csv
./usr/share/doc/kestrova/examples/listings.map
./usr/share/doc/kestrova/pictures/access-screen.png
./usr/share/doc/kestrova/pictures/database-menu.png
./usr/share/doc/kestrova/pictures/long-view-page1.png
./usr/share/doc/kestrova/pictures/long-view-page2.png
./usr/share/doc/kestrova/pictures/main-screen.png
./usr/share/doc/kestrova/pictures/search-complete.png
./usr/share/doc/kestrova/pictures/short-list.png
./usr/share/doc/kestrova/pictures/web-long-view.png
./usr/share/doc/kestrova/pictures/web-phone.png
./usr/share/kestrova-web/DejaVuSansMono.woff2
./usr/share/kestrova-web/favicon.svg
./usr/share/kestrova-web/favicon.svg.br
./usr/share/kestrova-web/favicon.svg.gz
./usr/share/kestrova-web/index.html
./usr/share/kestrova-web/index.html.br
./usr/share/kestrova-web/index.html.gz
./usr/share/kestrova-web/kestrova-web.css
./usr/share/kestrova-web/kestrova-web.css.br
./usr/share/kestrova-web/kestrova-web.css.gz
./usr/share/kestrova-web/kestrova-web.js
./usr/share/kestrova-web/kestrova-web.js.br
./usr/share/kestrova-web/kestrova-web.js.gz
./usr/share/kestrova-web/xterm.css
./usr/share/kestrova-web/xterm.css.br
./usr/share/kestrova-web/xterm.css.gz
./usr/share/kestrova-web/xterm.js
./usr/share/kestrova-web/xterm.js.br
./usr/share/kestrova-web/xterm.js.gz
./usr/share/man/man1/kestrova-mkdb.1.gz
./usr/share/man/man1/kestrova-web.1.gz
./usr/share/man/man1/kestrova.1.gz" "$(dpkg-deb -c "$DEB" | awk '$1 !~ /^d/ {print $6}' | LC_ALL=C sort)"

SAMPLES_OUTPUT="PORTLAND: 200 homes written to /var/lib/kestrova/PORTLAND.HMS and /var/lib/kestrova/PORTLAND.DAT
METRO: 2000 homes written to /var/lib/kestrova/METRO.HMS and /var/lib/kestrova/METRO.DAT
OREGON: 20000 homes written to /var/lib/kestrova/OREGON.HMS and /var/lib/kestrova/OREGON.DAT"

# The commands run inside the copy of the machine after `dpkg -i`; each answer is one block.
INSIDE='
set -u
block() { echo "== $1"; }
block install;  dpkg -i /var/tmp/kestrova.deb >/var/tmp/dpkg.log 2>&1; echo "status $?"
block status;   dpkg-query -W -f="\${Status} \${Version}\n" kestrova
block user;     getent passwd kestrova | awk -F: "{print \$1, (\$3 < 1000 ? \"system\" : \"normal\"), \$6, \$7}"
block dir;      stat -c "%U %G %a" /var/lib/kestrova
block version;  kestrova --version; kestrova-mkdb --version; kestrova-web --version
block samples;  kestrova-mkdb samples /var/lib/kestrova
block check;    kestrova-mkdb check PORTLAND --dir /var/lib/kestrova >/dev/null; echo "status $?"
block man;      man -w kestrova kestrova-mkdb kestrova-web
block verify;   systemd-analyze verify /lib/systemd/system/kestrova-telnet.socket \
                  /lib/systemd/system/kestrova-telnet@.service \
                  /lib/systemd/system/kestrova-web.service \
                  /lib/systemd/system/kestrova-refresh.service \
                  /lib/systemd/system/kestrova-refresh.timer 2>&1; echo "status $?"
block security; for unit in kestrova-telnet@.service kestrova-web.service kestrova-refresh.service; do
                  systemd-analyze security --offline=yes --no-pager "/lib/systemd/system/$unit" 2>&1 |
                    sed -n "s/.*Overall exposure level for \(.*\) [^ ]*\$/\1/p"
                done
block enabled;  ls /etc/systemd/system/sockets.target.wants/ /etc/systemd/system/multi-user.target.wants/ 2>/dev/null | grep -c kestrova
block web;      kestrova-web --listen 127.0.0.1:0 --dir /var/lib/kestrova 2>/tmp/web.log & web=$!
                for _ in $(seq 100); do grep -q "listening on" /tmp/web.log && break; sleep 0.1; done
                port=$(sed -n "s|.*listening on http://127.0.0.1:\([0-9]*\)/.*|\1|p" /tmp/web.log)
                exec 3<>"/dev/tcp/127.0.0.1/$port"
                printf "GET /xterm.js HTTP/1.1\r\nHost: 127.0.0.1:$port\r\nConnection: close\r\n\r\n" >&3
                head -1 <&3 | tr -d "\r"; exec 3<&-
                kill -TERM "$web"; wait "$web"; echo "status $?"
block purge;    dpkg --purge kestrova >/dev/null 2>&1; echo "status $?"
                ls /usr/bin/kestrova 2>&1 | sed "s/^ls: //"; ls /var/lib/kestrova | wc -l
'

# The answer block NAME of the run inside.
answer() { awk -v want="== $1" '$0 == want {on = 1; next} /^== / {on = 0} on' "$WORK/inside.txt"; }

installed_for_real() {
  unshare --mount --propagation private true 2>/dev/null || return 1
  mkdir -p "$WORK/layers"
  # shellcheck disable=SC2016
  unshare --mount --propagation private bash -euc '
    layers=$1 deb=$2 inside=$3
    mount -t tmpfs kestrova-test "$layers"
    mkdir "$layers/upper" "$layers/work" "$layers/root"
    mount -t overlay overlay -o "lowerdir=/,upperdir=$layers/upper,workdir=$layers/work" "$layers/root"
    mount --rbind /dev "$layers/root/dev"
    mount -t proc proc "$layers/root/proc"
    mount -t tmpfs tmp "$layers/root/tmp"
    cp "$deb" "$layers/root/var/tmp/kestrova.deb"
    chroot "$layers/root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 bash -c "$inside"
  ' _ "$WORK/layers" "$DEB" "$INSIDE" >"$WORK/inside.txt" 2>&1
}

if [ "$(id -u)" -eq 0 ] && installed_for_real; then
  pass "installed with dpkg into a copy of this machine"
  expect "dpkg -i" "status 0" "$(answer install)"
  [ "$(answer install)" = "status 0" ] || cat "$WORK/inside.txt"
  expect "package installed" "install ok installed $project_version" "$(answer status)"
  expect "postinst made the system user" "kestrova system /var/lib/kestrova /usr/sbin/nologin" "$(answer user)"
  expect "postinst made the databases' directory, the refresh's to write" "kestrova-refresh kestrova-refresh 755" "$(answer dir)"
  expect "installed --version" "Kestrova $project_version
kestrova-mkdb $project_version
kestrova-web $project_version" "$(answer version)"
  expect "installed kestrova-mkdb samples" "$SAMPLES_OUTPUT" "$(answer samples)"
  expect "installed kestrova-mkdb check" "status 0" "$(answer check)"
  expect "man pages found by man" "/usr/share/man/man1/kestrova.1.gz
/usr/share/man/man1/kestrova-mkdb.1.gz
/usr/share/man/man1/kestrova-web.1.gz" "$(answer man)"
  expect "systemd-analyze verify of the installed units" "status 0" "$(answer verify)"
  expect "systemd-analyze security of the installed services" "kestrova-telnet@i.service: 0.2 SAFE
kestrova-web.service: 0.9 SAFE
kestrova-refresh.service: 1.2 OK" "$(answer security)"
  expect "the socket and the web service are not enabled by installing" "0" "$(answer enabled)"
  expect "the installed kestrova-web serves its installed page" "HTTP/1.1 200 OK
status 0" "$(answer web)"
  expect "purge removes the programs, keeps the databases" "status 0
cannot access '/usr/bin/kestrova': No such file or directory
6" "$(answer purge)"
else
  pass "not root or no mount namespace here: unpacking with dpkg-deb -x instead"
  dpkg-deb -x "$DEB" "$WORK/root"
  expect "unpacked --version" "Kestrova $project_version
kestrova-mkdb $project_version" "$("$WORK/root/usr/bin/kestrova" --version; "$WORK/root/usr/bin/kestrova-mkdb" --version)"
  mkdir -p "$WORK/var/lib"
  got=$(cd "$WORK" && "$WORK/root/usr/bin/kestrova-mkdb" samples var/lib/kestrova)
  expect "unpacked kestrova-mkdb samples" "${SAMPLES_OUTPUT//\/var\/lib/var/lib}" "$got"
fi

[ "$FAILURES" -eq 0 ] || { echo "$FAILURES failure(s)"; exit 1; }
echo "all package checks passed"
