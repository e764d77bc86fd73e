#!/usr/bin/env bash
# The road of a user without sudo on a copy of these sources: `make install` before anything is
# built says so and how; the user's `make demo` builds (what `make run` does before starting the
# program); root's `make install` installs that build and leaves nothing in build/ the user does
# not own; the user's `make run` then builds again and starts Kestrova in a terminal (tmux).
# Needs root (to make the throw-away user and to be the installing root); skipped otherwise.
set -euo pipefail

TOP=$(cd "$(dirname "$0")/../.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: making a throw-away user needs root"
  exit 77
fi
# The e2e harness gives the tmux pane, wait_for and the checks; no program of its own here.
set -- /dev/null /dev/null
source "$TOP/tests/e2e/lib.sh"

# The makes below are the copy's own, not a sub-make of the one that runs the tests.
unset MAKEFLAGS MFLAGS MAKELEVEL MAKEOVERRIDES
USER_NAME="kestrova-t$$"
BUILD_ARGS=(JOBS=4 "CMAKE_ARGS=-DCMAKE_BUILD_TYPE=Release -DKESTROVA_WEB=OFF -DKESTROVA_BENCHMARKS=OFF")
remove_user() { userdel --force "$USER_NAME" 2>/dev/null || true; }
trap 'tm kill-server >/dev/null 2>&1 || true; remove_user; rm -rf "$WORK"' EXIT

chmod 755 "$WORK"
useradd --no-create-home --home-dir "$WORK/home" --shell /bin/bash --no-user-group \
  --gid nogroup "$USER_NAME"
SRC=$WORK/home/kestrova
mkdir -p "$SRC"
tar -C "$TOP" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$SRC" -xf -
chown -R "$USER_NAME:nogroup" "$WORK/home"

expect_equal() { if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: wanted [$2] got [$3]"; fi; }

# as_user COMMAND...: runs it as the throw-away user with a clean environment.
as_user() {
  runuser -u "$USER_NAME" -- env -i HOME="$WORK/home" PATH=/usr/local/bin:/usr/bin:/bin \
    LC_ALL=C.UTF-8 "$@"
}

echo "== make install before anything is built"
status=0
make -s -C "$SRC" install >"$WORK/out" 2>&1 || status=$?
expect_equal "the message" "make install: nothing is built in build/ yet. Build it first as yourself:
    make build-programs    (or make run)
then install it (as root: su -c 'make install')." "$(head -n 3 "$WORK/out")"
expect_equal "make install fails" "2" "$status"

echo "== the user builds"
if as_user make -s -C "$SRC" demo "${BUILD_ARGS[@]}" >"$WORK/build.log" 2>&1; then
  pass "make demo as the user"
else
  fail "make demo as the user: $(tail -n 20 "$WORK/build.log")"
fi

echo "== root installs"
STAGE=$WORK/stage
if make -s -C "$SRC" install DESTDIR="$STAGE" "${BUILD_ARGS[@]}" >"$WORK/install.log" 2>&1; then
  pass "make install as root"
else
  fail "make install as root: $(tail -n 20 "$WORK/install.log")"
fi
expect_equal "installed programs and pages" "bin/kestrova
bin/kestrova-mkdb
share/man/man1/kestrova-mkdb.1
share/man/man1/kestrova.1" \
  "$(cd "$STAGE/usr/local" && find bin share/man -type f | sort)"
expect_equal "the installed program runs" "Kestrova 2.11" "$("$STAGE/usr/local/bin/kestrova" --version)"
expect_equal "files in build/ not the user's" "" \
  "$(find "$SRC/build" ! -user "$USER_NAME" -printf '%P %u\n' | head -n 5)"

echo "== the user's make run again"
tm -f /dev/null new-session -d -s e2e -x 80 -y 30 \
  "runuser -u $USER_NAME -- env -i HOME=$WORK/home PATH=/usr/local/bin:/usr/bin:/bin LC_ALL=C.UTF-8 TERM=xterm-256color PS1='$ ' bash --norc --noprofile"
tm set-option -t e2e status off >/dev/null
wait_for "user-$USER_NAME" 'echo user-$(id -un)' || fail "no shell as the user"
type_line "make -s -C $SRC run JOBS=4 '${BUILD_ARGS[1]}'; echo make-ended"
E2E_WAIT=300 wait_for "Press Any Key To Continue" && pass "make run starts Kestrova" ||
  fail "make run did not start Kestrova"
keys x
wait_for "Description Of Database" && pass "the database menu"
keys Escape
wait_for "make-ended"
expect_equal "no failure from make" "" "$(screen_text | grep -E 'Error|Permission denied' || true)"

[ "$FAILURES" -eq 0 ] || { echo "$FAILURES failure(s)"; exit 1; }
echo "all make install checks passed"
