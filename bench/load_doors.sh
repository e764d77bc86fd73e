#!/usr/bin/env bash
# Load: fifty door sessions at once on loopback. Each caller connects to a listening socket, the
# program is started on the accepted connection (as a board or inetd would), and the caller
# answers the colour question, passes the opening and access screens, opens the first
# database, sets one item, searches, goes to the long view and turns to page 2, then backs out
# to the end. Every screen is waited for by its text. Reports how many sessions completed with
# the right screens and status 0, the wall time, the peak resident memory of each process
# (VmHWM from /proc, read on the last screen, after the search and the long view; the rusage
# of a reaped child would count the forking Python process too) and the CPU time of all of
# them together (from the rusage of each reaped process).
# Usage: bench/load_doors.sh build/kestrova build/kestrova-mkdb [sessions]
set -euo pipefail
KESTROVA=$(readlink -f "$1")
SAMPLES=$(readlink -f "$2")
SESSIONS=${3:-50}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-load.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

mkdir -p "$WORK/demo"
"$SAMPLES" samples "$WORK/demo" >/dev/null

exec python3 - "$KESTROVA" "$WORK" "$SESSIONS" <<'PYTHON'
import hashlib, os, resource, select, socket, subprocess, sys, threading, time

KESTROVA, WORK, SESSIONS = sys.argv[1], sys.argv[2], int(sys.argv[3])
DEMO = os.path.join(WORK, "demo")
WAIT_SECONDS = 60  # per screen, generous: fifty processes share the machine's cores
lock = threading.Lock()
problems = []


class Screen:
    """Just enough of a terminal: cursor moves, clears, code page 437 text."""

    def __init__(self):
        self.rows = [[" "] * 80 for _ in range(25)]
        self.row = self.col = 0
        self.pending = b""

    def feed(self, data):
        data, self.pending, i = self.pending + data, b"", 0
        while i < len(data):
            if data[i] == 0x1B:
                j = i + 2
                while j < len(data) and not (0x40 <= data[j] <= 0x7E):
                    j += 1
                if j >= len(data):
                    self.pending = data[i:]
                    return
                final, params = chr(data[j]), data[i + 2:j].decode("ascii", "replace")
                if final == "H":
                    r, c = (params.split(";") + ["1", "1"])[:2]
                    self.row, self.col = int(r or 1) - 1, int(c or 1) - 1
                elif final == "J":
                    self.rows = [[" "] * 80 for _ in range(25)]
                i = j + 1
                continue
            if self.row < 25 and self.col < 80:
                self.rows[self.row][self.col] = bytes([data[i]]).decode("cp437")
                self.col += 1
            i += 1

    def contains(self, text):
        return any(text in "".join(r) for r in self.rows)


class Session:
    def __init__(self, index, listener, port):
        self.index = index
        self.who = f"session{index:02d}"
        self.client = socket.create_connection(("127.0.0.1", port), timeout=WAIT_SECONDS)
        conn, _ = listener.accept()
        folder = os.path.join(WORK, self.who)
        os.makedirs(folder)
        door_file = os.path.join(folder, "DORINFO1.DEF")
        level = 30 if index % 2 else 10
        lines = ["LOAD BOARD", "SYSOP", "NAME", "COM0", "0 BAUD,N,8,1", "0", "CALLER",
                 str(index), "PORTLAND, OR", "1", str(level), "60", "-1"]
        with open(door_file, "wb") as f:
            f.write(("\r\n".join(lines) + "\r\n").encode("ascii"))
        self.process = subprocess.Popen(
            [KESTROVA, "--online", "--door-file", door_file], cwd=DEMO, stdin=conn,
            stdout=conn, stderr=open(os.path.join(folder, "stderr.txt"), "wb"), close_fds=True)
        conn.close()
        self.screen = Screen()
        self.completed = False
        self.rusage = None
        self.status = None
        self.peak_kib = None

    def wait(self, text):
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            if self.screen.contains(text):
                return True
            ready, _, _ = select.select([self.client], [], [], 0.1)
            if ready:
                data = self.client.recv(65536)
                if not data:
                    break
                self.screen.feed(data)
        raise RuntimeError(f"never saw [{text}]")

    def key(self, text):
        self.client.sendall(text.encode("latin-1"))

    def vm_hwm(self):
        with open(f"/proc/{self.process.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return None

    def run(self):
        try:
            steps = [("Do you have a color monitor Y or N", "y"),
                     ("Press Any Key To Continue", "x"),
                     (" Security Level, Time Limits, And Property Addresses ", "x"),
                     ("Description Of Database", "\r"),
                     ("Search Database For Matches", "3"),
                     ("1 Bedroom", "r"), (None, "\r"), (None, "\r"),
                     ("Search Complete", "x"),
                     ("Search Database For Matches", "d"), (None, "\r"),
                     (">ong or <", "l"),
                     ("Price      Address", "o"),
                     ("Living Room Description", "q"),
                     (">ong or <", "q"),
                     ("Search Database For Matches", "b"),
                     ("Description Of Database", "b")]
            for number, (wanted, key) in enumerate(steps):
                if wanted is None:
                    time.sleep(0.2)
                else:
                    self.wait(wanted)
                if wanted == "Search Complete":
                    self.total = next((r for r in map("".join, self.screen.rows)
                                       if "Total Homes On-line" in r), "").split("-")[-1].strip()
                if number == len(steps) - 1:
                    self.peak_kib = self.vm_hwm()
                self.key(key)
            _, status, self.rusage = os.wait4(self.process.pid, 0)
            self.status = os.waitstatus_to_exitcode(status)
            self.completed = self.status == 0
            if not self.completed:
                raise RuntimeError(f"exit status {self.status}")
        except Exception as error:
            with lock:
                problems.append(f"{self.who}: {error}")
            self.process.kill()
            _, _, self.rusage = os.wait4(self.process.pid, 0)
        finally:
            self.client.close()


def listing_sums():
    sums = {}
    for name in sorted(os.listdir(DEMO)):
        if name.upper().endswith((".HMS", ".DAT")):
            with open(os.path.join(DEMO, name), "rb") as f:
                sums[name] = hashlib.sha256(f.read()).hexdigest()
    return sums


before = listing_sums()
listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.bind(("127.0.0.1", 0))
listener.listen(SESSIONS)
port = listener.getsockname()[1]

started = time.monotonic()
sessions = [Session(i, listener, port) for i in range(SESSIONS)]
threads = [threading.Thread(target=s.run) for s in sessions]
for t in threads:
    t.start()
for t in threads:
    t.join()
wall = time.monotonic() - started

done = [s for s in sessions if s.completed]
peaks = sorted(s.peak_kib for s in sessions if s.peak_kib is not None) or [0]
cpu = sum(s.rusage.ru_utime + s.rusage.ru_stime for s in sessions if s.rusage is not None)
print(f"sessions at once:          {SESSIONS}")
print(f"completed (right screens, status 0): {len(done)}")
print(f"homes in the database searched: {getattr(sessions[0], 'total', '?')}")
print(f"wall time:                 {wall:.1f} s")
print(f"peak memory per process (VmHWM): min {peaks[0]} KiB, median {peaks[len(peaks) // 2]} KiB, "
      f"max {peaks[-1]} KiB")
print(f"CPU of all processes:      {cpu:.2f} s (user + system), {cpu / SESSIONS * 1000:.0f} ms per session")
print(f"listing files unchanged:   {listing_sums() == before}")
for problem in problems:
    print(f"problem: {problem}")
sys.exit(0 if len(done) == SESSIONS and listing_sums() == before else 1)
PYTHON
