#!/usr/bin/env bash
# Measures the program frame as a whole process: CPU while idle on the database menu with the
# clock ticking, start-to-exit time with 15 databases and the keys typed ahead (pipe and
# socket input), and the bytes the terminal receives per clock tick.
# Usage: bench/measure_frame.sh build/kestrova build/kestrova-mkdb
set -euo pipefail
KESTROVA=$(readlink -f "$1")
SAMPLES=$(readlink -f "$2")
WORK=$(mktemp -d)
SOCKET="kestrova-measure-$$"
trap 'tmux -L "$SOCKET" kill-server >/dev/null 2>&1 || true; rm -rf "$WORK"' EXIT

# Fifteen databases: copies of the smallest sample under fifteen names.
"$SAMPLES" samples "$WORK/samples" >/dev/null
mkdir -p "$WORK/fifteen"
for i in $(seq -w 1 15); do
  cp "$WORK/samples/PORTLAND.HMS" "$WORK/fifteen/DB$i.HMS"
  cp "$WORK/samples/PORTLAND.DAT" "$WORK/fifteen/DB$i.DAT"
done

# Start to exit, timed inside one python process so that only the program's run is counted.
python3 - "$KESTROVA" "$WORK/fifteen" <<'PY'
import socket, subprocess, sys, time
program, directory = sys.argv[1], sys.argv[2]
runs = 50

def run_pipe():
    p = subprocess.run([program], input=b"xB", stdout=subprocess.PIPE, cwd=directory)
    return p.returncode, p.stdout

def run_socket():
    a, b = socket.socketpair()
    a.sendall(b"xB")
    a.shutdown(socket.SHUT_WR)
    p = subprocess.run([program], stdin=b, stdout=subprocess.PIPE, cwd=directory)
    a.close(); b.close()
    return p.returncode, p.stdout

for name, run in (("pipe", run_pipe), ("socket", run_socket)):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        status, output = run()
        times.append((time.perf_counter() - start) * 1000)
        assert status == 0, status
        assert "Description Of Database".encode() in output, "menu not reached"
        assert "DB15.HMS".encode() in output
    times.sort()
    print(f"start to exit, 15 databases, keys typed ahead ({name} input): "
          f"median {times[runs // 2]:.1f} ms, best {times[0]:.1f} ms, worst {times[-1]:.1f} ms over {runs} runs")
PY

# Idle on the database menu in a real terminal (tmux), the clock ticking.
tmux -L "$SOCKET" -f /dev/null new-session -d -s m -x 80 -y 25 \
  "cd '$WORK/samples' && TERM=xterm-256color '$KESTROVA'"
tmux -L "$SOCKET" pipe-pane -t m -o "cat >> '$WORK/output.bin'"
sleep 0.5
tmux -L "$SOCKET" send-keys -t m x
sleep 1
pid=$(pgrep -n -f "^$KESTROVA\$")
ticks=$(getconf CLK_TCK)
cpu_of() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
before=$(cpu_of "$pid")
bytes_before=$(stat -c %s "$WORK/output.bin")
sleep 10
after=$(cpu_of "$pid")
bytes_after=$(stat -c %s "$WORK/output.bin")
used=$((after - before))
echo "idle on the database menu for 10 s: $used clock ticks of CPU at $ticks per second = $(awk -v u="$used" -v t="$ticks" 'BEGIN { printf "%.2f", 100 * u / t / 10 }')% of one core"
echo "terminal output while idle: $((bytes_after - bytes_before)) bytes in 10 s = $(( (bytes_after - bytes_before) / 10 )) bytes per clock second"
tmux -L "$SOCKET" send-keys -t m Escape
sleep 0.3
