#!/usr/bin/env python3
"""What a search costs per home as a user meets it: the time from ENTER on "Search Database For
Matches" to "Search Complete" arriving on a pseudo-terminal, for a database of 32,766 homes and
one of 1,000, four items set (as bench/measure_search.sh sets them). The two programs run side
by side and their searches alternate, so both see the same machine; the cost per home is the
difference of the medians over the difference of the homes.
With FLOOR (bench/scan_floor), the floor is measured in turn with the searches, the same way
(one cold pass over each index file in 64 KiB reads, in a process of its own), and the ratio of
the two costs per home is printed. With OTHER (the build before, say; or several), each searches in
turn as well, so that all the programs and the floor share the machine's load; their ratios follow.
Usage: bench/measure_scan.py build/kestrova build/kestrova-mkdb [SEARCHES [FLOOR [OTHER...]]]"""
import fcntl, os, pty, select, shutil, statistics, struct, subprocess, sys, tempfile, termios, time

program, mkdb = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
SEARCHES = int(sys.argv[3]) if len(sys.argv) > 3 else 40
FLOOR = os.path.abspath(sys.argv[4]) if len(sys.argv) > 4 else None
OTHERS = [os.path.abspath(path) for path in sys.argv[5:]]
SIZES = (32766, 1000)
# 3 or more bedrooms, 2.0 or more baths, a garage for one car or more, a heat type.
ITEM_KEYS = ["3", "R", "R", "R", "\r", "4", "R", "R", "R", "\r", "6", "R", "\r", "H", "R", "\r"]


class Program:
    """Kestrova on a pseudo-terminal of 80x25 in a directory holding one database."""

    def __init__(self, directory, path):
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(directory)
            os.environ.update(TERM="xterm-256color", LC_ALL="C.UTF-8", TZ="UTC")
            os.execv(path, [path])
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

    def cpu(self):
        """The program's CPU time so far, every thread's, in seconds (schedstat)."""
        total = 0
        for task in os.listdir(f"/proc/{self.pid}/task"):
            with open(f"/proc/{self.pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        return total / 1e9

    def search(self):
        """One search from the main menu: the seconds from ENTER to "Search Complete", and the
        CPU seconds the program took for it (which a busy machine's waits do not lengthen)."""
        self.quiet(0.05)
        cpu_before = self.cpu()
        start = time.perf_counter()
        self.send("\r")
        self.read_until(b"Complete")
        elapsed = time.perf_counter() - start
        self.quiet(0.02)
        cpu = self.cpu() - cpu_before
        self.send("x")
        self.quiet()
        return elapsed, cpu

    def end(self):
        os.kill(self.pid, 9)
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def per_home(medians):
    big, small = SIZES
    return (medians[big] - medians[small]) / (big - small) * 1e9


work = tempfile.mkdtemp(prefix="kestrova-measure-scan.")
paths = [program] + OTHERS
programs = {path: [] for path in paths}
try:
    for homes in SIZES:
        directory = os.path.join(work, str(homes))
        os.mkdir(directory)
        subprocess.run([mkdb, "sample", "--name", "BIG", "--homes", str(homes), "--seed", "1",
                        "--out", directory], check=True, stdout=subprocess.DEVNULL)
        for path in paths:
            p = Program(directory, path)
            programs[path].append(p)
            p.read_until(b"Press Any Key To Continue")
            p.send("x")
            p.read_until(b"Description Of Database")
            p.send("\r")
            p.read_until(b"Search Database For Matches")
            p.quiet()
            for key in ITEM_KEYS:
                p.send(key)
                p.quiet(0.1)
    times = {path: {homes: [] for homes in SIZES} for path in paths}
    cpu_times = {path: {homes: [] for homes in SIZES} for path in paths}
    floor_times = {homes: [] for homes in SIZES}
    for _ in range(SEARCHES):
        for homes_index, homes in enumerate(SIZES):
            for path in paths:
                elapsed, cpu = programs[path][homes_index].search()
                times[path][homes].append(elapsed)
                cpu_times[path][homes].append(cpu)
            if FLOOR:
                index = os.path.join(work, str(homes), "BIG.DAT")
                out = subprocess.run([FLOOR, index], check=True, capture_output=True, text=True).stdout
                floor_times[homes].append(int(out.split()[0]) / 1e9)
    floor_per_home = None
    if FLOOR:
        floor_per_home = per_home({homes: statistics.median(t) for homes, t in floor_times.items()})
        print(f"floor, one cold pass in 64 KiB reads, per home: {floor_per_home:.2f} ns")
    for path in paths:
        medians = {homes: statistics.median(t) for homes, t in times[path].items()}
        cpu_medians = {homes: statistics.median(t) for homes, t in cpu_times[path].items()}
        print(f"{path}:")
        for homes in SIZES:
            t = sorted(times[path][homes])
            print(f"  {homes} homes: ENTER to \"Search Complete\" median {medians[homes] * 1e3:.3f} ms "
                  f"(best {t[0] * 1e3:.3f}, worst {t[-1] * 1e3:.3f}), the search's CPU median "
                  f"{cpu_medians[homes] * 1e3:.3f} ms, over {SEARCHES} searches")
        wall, cpu = per_home(medians), per_home(cpu_medians)
        print(f"  per home, {SIZES[0]:,} against {SIZES[1]:,} homes: {wall:.2f} ns (CPU {cpu:.2f} ns)")
        if floor_per_home:
            print(f"  search per home / cold pass per home = {wall / floor_per_home:.2f} "
                  f"(CPU {cpu / floor_per_home:.2f}) for {path}")
    print(f"load average {open('/proc/loadavg').read().split()[0]}")
finally:
    for ps in programs.values():
        for p in ps:
            p.end()
    shutil.rmtree(work, ignore_errors=True)
