#!/usr/bin/env python3
"""Idle telnet callers, paired: N callers of each program given, each on a loopback TCP
connection of its own (the door started as the telnet service starts it, with the caller's
socket as standard input and output), all brought to the database menu (the clock shown) and
left there; then the CPU all of them take over --hold seconds (schedstat, to the nanosecond)
and their memory (PSS, from /proc/PID/smaps_rollup, a program's mean).
The programs take turns, round after round, so that each round's figures share the machine's
load; each program's median over the rounds is printed, then each program's ratio to the first.

  bench/pair_idle_telnet.py --callers 1000 --rounds 3 floor=build/bench/idle_floor \\
      old=../old/build/kestrova new=build/kestrova

A program named floor is taken as the idle floor (bench/idle_floor.cpp): it gets no keys.
"""
import argparse, os, resource, selectors, shutil, socket, statistics, subprocess, sys, tempfile
import threading, time

from proc_stats import cpu_seconds

KEYS = [(b"Y", 2.0), (b"x", 1.5), (b"x", 2.0)]  # colour question, opening and access screens


def pss_kib(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def load_average():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


class Drain(threading.Thread):
    """Reads and drops everything the programs send, so that no line fills up; counts bytes."""

    def __init__(self):
        super().__init__(daemon=True)
        self.selector, self.bytes, self.stop = selectors.DefaultSelector(), 0, False

    def add(self, sock):
        sock.setblocking(False)
        self.selector.register(sock, selectors.EVENT_READ)

    def run(self):
        while not self.stop:
            if not self.selector.get_map():
                time.sleep(0.05)
                continue
            for key, _ in self.selector.select(0.2):
                try:
                    data = key.fileobj.recv(65536)
                except OSError:
                    data = b""
                if not data:
                    self.selector.unregister(key.fileobj)
                self.bytes += len(data)


def one_round(name, command, callers, hold, databases):
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1024)
    drain = Drain()
    drain.start()
    callers_sockets, processes = [], []
    for _ in range(callers):
        caller = socket.create_connection(listener.getsockname())
        door, _ = listener.accept()
        processes.append(subprocess.Popen(command, stdin=door, stdout=door, stderr=subprocess.DEVNULL,
                                          cwd=databases, close_fds=True))
        door.close()
        callers_sockets.append(caller)
    for caller in callers_sockets:
        drain.add(caller)
    if name != "floor":
        for key, pause in KEYS:
            time.sleep(pause)
            for caller in callers_sockets:
                try:
                    caller.send(key)
                except OSError:
                    pass
    time.sleep(2)
    alive = [p for p in processes if p.poll() is None]
    before = sum(cpu_seconds(p.pid) for p in alive)
    bytes_before = drain.bytes
    load = load_average()
    time.sleep(hold)
    cpu = sum(cpu_seconds(p.pid) for p in alive) - before
    sent = drain.bytes - bytes_before
    pss = statistics.mean(pss_kib(p.pid) for p in alive) if alive else 0
    for p in processes:
        p.terminate()
    for p in processes:
        try:
            p.wait(10)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()
    drain.stop = True
    for caller in callers_sockets:
        caller.close()
    listener.close()
    return {"percent": 100 * cpu / hold, "alive": len(alive), "load": load, "pss": pss,
            "bytes_per_caller_second": sent / hold / max(1, len(alive))}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--callers", type=int, default=1000)
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--hold", type=float, default=20)
    ap.add_argument("--mkdb", help="kestrova-mkdb for the sample databases (default: beside the first door)")
    ap.add_argument("programs", nargs="+", help="NAME=PROGRAM, the first the reference of the ratios")
    args = ap.parse_args()
    programs = [p.split("=", 1) for p in args.programs]
    doors = [path for name, path in programs if name != "floor"]
    mkdb = args.mkdb or os.path.join(os.path.dirname(os.path.abspath(doors[0])), "kestrova-mkdb")
    limit = resource.getrlimit(resource.RLIMIT_NOFILE)[1]
    resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit))
    work = tempfile.mkdtemp(prefix="kestrova-idle-pair.")
    try:
        subprocess.run([mkdb, "samples", work], check=True, stdout=subprocess.DEVNULL)
        results = {name: [] for name, _ in programs}
        for round_number in range(args.rounds):
            for name, path in programs:
                path = os.path.abspath(path)
                command = [path] if name == "floor" else [
                    path, "--telnet", "--dir", work, "--log", "/dev/null", "--idle-minutes", "10"]
                r = one_round(name, command, args.callers, args.hold, work)
                results[name].append(r)
                print(f"round {round_number + 1} {name}: {r['percent']:.2f} % of a core, "
                      f"{r['alive']} running, {r['bytes_per_caller_second']:.1f} B a caller a second, "
                      f"PSS {r['pss']:.0f} KiB a process, "
                      f"load average {r['load']}", flush=True)
        reference = programs[0][0]
        medians = {name: statistics.median(r["percent"] for r in rs) for name, rs in results.items()}
        memory = {name: statistics.median(r["pss"] for r in rs) for name, rs in results.items()}
        for name, _ in programs:
            per = 1e4 * medians[name] / args.callers
            print(f"{args.callers} idle callers, {name}: median {medians[name]:.2f} % of a core "
                  f"({per:.1f} us a caller a second)")
        for name, _ in programs[1:]:
            print(f"idle telnet callers, CPU: {name} / {reference} = {medians[name] / medians[reference]:.2f}")
        for name, _ in programs:
            print(f"idle door memory, {name}: {memory[name]:.0f} KiB PSS a process")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
