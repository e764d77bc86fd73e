#!/usr/bin/env python3
"""What a search costs per home as a user meets it: the time from ENTER on "Search Database For
Matches" to "Search Complete" arriving on a pseudo-terminal, for a database of 32,766 homes and
one of 1,000, four items set (as bench/measure_search.sh sets them). The two programs run side
by side and their searches alternate, so both see the same machine; the cost per home is the
difference of the medians over the difference of the homes.
Usage: bench/measure_scan.py build/kestrova build/kestrova-mkdb [SEARCHES]"""
import fcntl, os, pty, select, shutil, statistics, struct, subprocess, sys, tempfile, termios, time

program, mkdb = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
SEARCHES = int(sys.argv[3]) if len(sys.argv) > 3 else 40
SIZES = (32766, 1000)
# 3 or more bedrooms, 2.0 or more baths, a garage for one car or more, a heat type.
ITEM_KEYS = ["3", "R", "R", "R", "\r", "4", "R", "R", "R", "\r", "6", "R", "\r", "H", "R", "\r"]


class Program:
    """Kestrova on a pseudo-terminal of 80x25 in a directory holding one database."""

    def __init__(self, directory):
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(directory)
            os.environ.update(TERM="xterm-256color", LC_ALL="C.UTF-8", TZ="UTC")
            os.execv(program, [program])
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.pid, self.fd = pid, fd

    def read_until(self, text, limit=20.0):
        seen, end = b"", time.monotonic() + limit
        while text not in seen:
            ready, _, _ = select.select([self.fd], [], [], max(0.0, end - time.monotonic()))
            if not ready:
                raise SystemExit(f"timed out waiting for {text!r}")
            seen += os.read(self.fd, 65536)
            seen = seen[-4096:]

    def quiet(self, seconds=0.15):
        """Reads until nothing has come for `seconds`."""
        while select.select([self.fd], [], [], seconds)[0]:
            os.read(self.fd, 65536)

    def send(self, keys):
        os.write(self.fd, keys.encode())

    def search(self):
        """One search from the main menu; the seconds from ENTER to "Search Complete"."""
        self.quiet(0.05)
        start = time.perf_counter()
        self.send("\r")
        self.read_until(b"Complete")
        elapsed = time.perf_counter() - start
        self.send("x")
        self.quiet()
        return elapsed

    def end(self):
        os.kill(self.pid, 9)
        os.waitpid(self.pid, 0)
        os.close(self.fd)


work = tempfile.mkdtemp(prefix="kestrova-measure-scan.")
programs = []
try:
    for homes in SIZES:
        directory = os.path.join(work, str(homes))
        os.mkdir(directory)
        subprocess.run([mkdb, "sample", "--name", "BIG", "--homes", str(homes), "--seed", "1",
                        "--out", directory], check=True, stdout=subprocess.DEVNULL)
        p = Program(directory)
        programs.append(p)
        p.read_until(b"Press Any Key To Continue")
        p.send("x")
        p.read_until(b"Description Of Database")
        p.send("\r")
        p.read_until(b"Search Database For Matches")
        p.quiet()
        for key in ITEM_KEYS:
            p.send(key)
            p.quiet(0.1)
    times = {homes: [] for homes in SIZES}
    for _ in range(SEARCHES):
        for homes, p in zip(SIZES, programs):
            times[homes].append(p.search())
    medians = {homes: statistics.median(t) for homes, t in times.items()}
    for homes in SIZES:
        t = sorted(times[homes])
        print(f"{homes} homes: ENTER to \"Search Complete\" median {medians[homes] * 1e3:.3f} ms "
              f"(best {t[0] * 1e3:.3f}, worst {t[-1] * 1e3:.3f}) over {SEARCHES} searches")
    big, small = SIZES
    per_home = (medians[big] - medians[small]) / (big - small) * 1e9
    print(f"per home, {big:,} against {small:,} homes: {per_home:.1f} ns")
finally:
    for p in programs:
        p.end()
    shutil.rmtree(work, ignore_errors=True)
