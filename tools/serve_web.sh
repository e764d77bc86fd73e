#!/usr/bin/env bash
# `make web`: serves listing databases to a web browser with the build tree's kestrova-web (which
# finds the build's door and page itself) until ENTER or Ctrl-C.
# Usage: serve_web.sh KESTROVA_WEB DATABASE_DIR [ADDR:PORT]   (port 0: any free port)
set -euo pipefail
web="${1:?the kestrova-web program}"
databases="${2:?the database directory}"
listen="${3:-127.0.0.1:8080}"

if [ ! -x "$web" ]; then
  echo "$web was not built: it needs Boost and npm (make setup-web installs them)" >&2
  exit 1
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/kestrova-serve-web.XXXXXX")"
server=""
shower=""
stop() {
  trap - EXIT INT TERM
  if [ -n "$server" ]; then
    kill -TERM "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  if [ -n "$shower" ]; then kill "$shower" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap stop EXIT
trap 'echo; exit 0' INT TERM

"$web" --listen "$listen" --dir "$databases" --log "$work/web.log" &
server=$!
# A server that could not listen has said why; make web's own word for another address follows.
another() {
  echo "make web: another address or port: make web WEB_LISTEN=ADDR:PORT (such as WEB_LISTEN=127.0.0.1:8081; port 0: any free port)" >&2
  exit 1
}
address=""
for _ in $(seq 100); do
  address="$(sed -n 's|.* listening on \(http://[^ ]*\)$|\1|p' "$work/web.log" 2>/dev/null || true)"
  [ -n "$address" ] && break
  kill -0 "$server" 2>/dev/null || { wait "$server" || true; server=""; another; }
  sleep 0.1
done
if [ -z "$address" ]; then
  echo "kestrova-web did not start listening on $listen" >&2
  another
fi

echo "The databases of $databases are served at $address"
echo "Open it in a browser; press ENTER or Ctrl-C to stop."
# The calls as they come and go.
tail -n +2 -f "$work/web.log" &
shower=$!
# Until ENTER (or the end of the input), Ctrl-C or the server's own end. Not a `wait -n` on the
# server and a reader of ENTER aside: a Ctrl-C ends the server too, and when that end comes as
# bash goes into the wait, bash can be left waiting for the reader with its trap not run. A read
# of at most a second at a time sees each of the three at once or within that second.
while kill -0 "$server" 2>/dev/null; do
  status=0
  read -r -t 1 _ || status=$?
  ((status > 128)) || break
done
