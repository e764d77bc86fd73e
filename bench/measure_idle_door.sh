#!/usr/bin/env bash
# measure_idle_door.sh KESTROVA MKDB [SECONDS] [pty|telnet]: one door idle on the database menu
# (the clock shown), in a tmux pane of its own (pty, the default) or as a telnet caller's door on
# a loopback socket under systemd-socket-activate (telnet): each thread's wake-ups (voluntary
# context switches) and CPU (schedstat) a second over SECONDS (default 60), then its system calls
# over as long again with `strace -c -f` (when strace is there; strace's own stops add context
# switches, so the wake-ups are counted without it first).
set -euo pipefail

KESTROVA=$(readlink -f "${1:?usage: measure_idle_door.sh KESTROVA MKDB [SECONDS]}")
MKDB=$(readlink -f "${2:?usage: measure_idle_door.sh KESTROVA MKDB [SECONDS]}")
SECONDS_IDLE=${3:-60}
LINE=${4:-pty}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-idle.XXXXXX")
SOCKET="kestrova-idle-$$"
export TMUX_TMPDIR=$WORK
cleanup() {
  tmux -L "$SOCKET" kill-server >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT

"$MKDB" samples "$WORK" >/dev/null
if [ "$LINE" = telnet ]; then
  PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  systemd-socket-activate --inetd --accept --listen "127.0.0.1:$PORT" -- \
    "$KESTROVA" --telnet --dir "$WORK" --log - 2>"$WORK/activator.err" &
  ACTIVATOR=$!
  trap 'kill $ACTIVATOR 2>/dev/null || true; exec 3>&- || true; cleanup' EXIT
  for _ in $(seq 100); do grep -q "Listening on" "$WORK/activator.err" && break; sleep 0.05; done
  exec 3<>"/dev/tcp/127.0.0.1/$PORT"
  cat <&3 >"$WORK/caller.out" &
  # The colour question, the opening and the access screens, then the database menu.
  for key in Y x x; do sleep 1; printf %s "$key" >&3; done
  sleep 2
  grep -q "Description Of Database" "$WORK/caller.out" || {
    echo "measure_idle_door: the telnet caller did not reach the database menu" >&2
    exit 1
  }
  PID=$(pgrep -P "$ACTIVATOR" -x kestrova)
else
  tmux -L "$SOCKET" -f /dev/null new-session -d -x 80 -y 30 \
    "cd '$WORK' && TERM=xterm-256color exec '$KESTROVA' --dir '$WORK'"
  screen_has() { tmux -L "$SOCKET" capture-pane -p | grep -q "$1"; }
  wait_for() {
    for _ in $(seq 200); do screen_has "$1" && return 0; sleep 0.05; done
    echo "measure_idle_door: no \"$1\" on the screen" >&2
    exit 1
  }
  wait_for "Press Any Key To Continue"
  tmux -L "$SOCKET" send-keys x
  wait_for "Description Of Database"
  sleep 1
  PID=$(tmux -L "$SOCKET" display-message -p '#{pane_pid}')
fi

# task TID: its CPU in ns (schedstat) and its voluntary context switches.
task() {
  echo "$(cut -d ' ' -f 1 "/proc/$PID/task/$1/schedstat")" \
    "$(awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$PID/task/$1/status")"
}
declare -A cpu0 wakes0
TASKS=$(ls "/proc/$PID/task")
for tid in $TASKS; do read -r "cpu0[$tid]" "wakes0[$tid]" < <(task "$tid"); done
sleep "$SECONDS_IDLE"
for tid in $TASKS; do
  read -r cpu wakes < <(task "$tid")
  name=$([ "$tid" = "$PID" ] && echo "main thread" || echo "tick thread")
  awk -v n="$name" -v c=$((cpu - cpu0[$tid])) -v w=$((wakes - wakes0[$tid])) -v s="$SECONDS_IDLE" \
    'BEGIN { printf "%s: %.2f wake-ups and %.1f us of CPU a second\n", n, w / s, c / 1000 / s }'
done
if command -v strace >/dev/null; then
  echo "system calls in $SECONDS_IDLE s:"
  timeout -s INT "$SECONDS_IDLE" strace -c -f -p "$PID" -o "$WORK/strace.txt" 2>/dev/null || true
  cat "$WORK/strace.txt"
fi
