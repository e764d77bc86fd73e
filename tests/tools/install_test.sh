#!/usr/bin/env bash
# `cmake --install` of this build under a DESTDIR (what `make install` runs): every file where
# it belongs, the version written into both man pages, the help and man pages naming the
# installed manual, the units pointing at the installed program.
set -euo pipefail

BUILD=$(readlink -f "$1")
PREFIX=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$BUILD/CMakeCache.txt")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-install.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
FAILURES=0
fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }
pass() { echo "ok: $*"; }
expect() { if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: wanted [$2] got [$3]"; fi; }

DESTDIR=$WORK/stage cmake --install "$BUILD" >/dev/null
STAGE=$WORK/stage$PREFIX

expect "installed files" "bin/kestrova
bin/kestrova-mkdb
bin/kestrova-web
etc/kestrova/refresh.conf
lib/systemd/system/kestrova-refresh.service
lib/systemd/system/kestrova-refresh.timer
lib/systemd/system/kestrova-telnet.socket
lib/systemd/system/kestrova-telnet@.service
lib/systemd/system/kestrova-web.service
libexec/kestrova/kestrova-refresh
share/doc/kestrova/MANUAL.md
share/doc/kestrova/examples/areas.txt
share/doc/kestrova/examples/homes.csv
share/doc/kestrova/examples/listings.csv
share/doc/kestrova/examples/listings.map
share/doc/kestrova/pictures/access-screen.png
share/doc/kestrova/pictures/database-menu.png
share/doc/kestrova/pictures/long-view-page1.png
share/doc/kestrova/pictures/long-view-page2.png
share/doc/kestrova/pictures/main-screen.png
share/doc/kestrova/pictures/search-complete.png
share/doc/kestrova/pictures/short-list.png
share/doc/kestrova/pictures/web-long-view.png
share/doc/kestrova/pictures/web-phone.png
share/kestrova-web/DejaVuSansMono.woff2
share/kestrova-web/favicon.svg
share/kestrova-web/favicon.svg.br
share/kestrova-web/favicon.svg.gz
share/kestrova-web/index.html
share/kestrova-web/index.html.br
share/kestrova-web/index.html.gz
share/kestrova-web/kestrova-web.css
share/kestrova-web/kestrova-web.css.br
share/kestrova-web/kestrova-web.css.gz
share/kestrova-web/kestrova-web.js
share/kestrova-web/kestrova-web.js.br
share/kestrova-web/kestrova-web.js.gz
share/kestrova-web/xterm.css
share/kestrova-web/xterm.css.br
share/kestrova-web/xterm.css.gz
share/kestrova-web/xterm.js
share/kestrova-web/xterm.js.br
share/kestrova-web/xterm.js.gz
share/man/man1/kestrova-mkdb.1
share/man/man1/kestrova-web.1
share/man/man1/kestrova.1" "$(cd "$STAGE" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)"

expect "version of the programs" "Kestrova 2.11
kestrova-mkdb 2.11" "$("$STAGE/bin/kestrova" --version; "$STAGE/bin/kestrova-mkdb" --version)"
expect "version of the man pages" '.TH KESTROVA 1 "2026" "Kestrova 2.11" "User Commands"
.TH KESTROVA-MKDB 1 "2026" "Kestrova 2.11" "User Commands"' \
  "$(grep -h '^\.TH' "$STAGE/share/man/man1/kestrova.1" "$STAGE/share/man/man1/kestrova-mkdb.1")"
expect "the man pages render without warnings" "" \
  "$(for page in kestrova kestrova-mkdb; do MANWIDTH=80 man --warnings -l "$STAGE/share/man/man1/$page.1" 2>&1 >/dev/null; done)"
expect "the help names the installed manual" \
  "describes every screen and its keys: $PREFIX/share/doc/kestrova/MANUAL.md" \
  "$("$STAGE/bin/kestrova" --help | tail -n 1)"
expect "the man pages name the installed manual" ".IR $PREFIX/share/doc/kestrova/MANUAL.md ,
.IR $PREFIX/share/doc/kestrova/MANUAL.md ," \
  "$(grep -h 'MANUAL' "$STAGE/share/man/man1/kestrova.1" "$STAGE/share/man/man1/kestrova-mkdb.1")"
expect "the service runs the installed program" \
  "ExecStart=$PREFIX/bin/kestrova --telnet --dir /var/lib/kestrova --log - --idle-minutes 10 --call-minutes 119" \
  "$(grep '^ExecStart=' "$STAGE/lib/systemd/system/kestrova-telnet@.service")"

# The nightly refresh reads the refresh.conf of this install, the one the manual names for it, and
# the example installed there names nothing: the refresh says so, naming the file.
expect "the refresh reads this install's refresh.conf" \
  "ExecStart=$PREFIX/libexec/kestrova/kestrova-refresh $PREFIX/etc/kestrova/refresh.conf /var/lib/kestrova" \
  "$(grep '^ExecStart=' "$STAGE/lib/systemd/system/kestrova-refresh.service")"
TOP=$(cd "$(dirname "$0")/../.." && pwd)
expect "the manual names both installs' refresh.conf" \
  "is \`/etc/kestrova/refresh.conf\`; \`make install\`'s is \`PREFIX/etc/kestrova/refresh.conf\`,
that is \`/usr/local/etc/kestrova/refresh.conf\` for the default prefix (\`systemctl cat" \
  "$(grep -o -e 'is `/etc/kestrova/refresh.conf`.*' -e 'that is `/usr/local/etc/kestrova/refresh.conf`.*' "$TOP/docs/MANUAL.md")"
expect "the installed example names nothing, and the refresh says where it looked" \
  "kestrova-refresh: warning: $STAGE/etc/kestrova/refresh.conf names no database, so nothing was built; name them there, one a line (see the manual)
status 0" "$(status=0; bash "$STAGE/libexec/kestrova/kestrova-refresh" "$STAGE/etc/kestrova/refresh.conf" "$WORK" 2>&1 || status=$?; echo "status $status")"

[ "$FAILURES" -eq 0 ] || { echo "$FAILURES failure(s)"; exit 1; }
echo "all install checks passed"
