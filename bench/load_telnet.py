#!/usr/bin/env python3
"""A thousand telnet callers at once: the telnet service's ExecStart= line under the real
systemd-socket-activate on a loopback port, and asyncio callers that all connect at once, each
doing a scripted call (colour question, opening and access screens, a database, three bedrooms
or more searched, the short list, both long-view pages) while at most TYPING of them type at
any moment; every caller stays connected until all are done, then hangs up.

Measures: callers completed, the time from each key sent to the first byte of the answer
(median, 99th percentile, worst; typing starts once every caller is connected), the doors' proportional set size (PSS, from
/proc/PID/smaps_rollup) while all callers are connected, the CPU time of every process of the
service, and the CPU the connected doors take and how often their threads wake (voluntary
context switches, per door per minute) while all callers sit idle (--hold seconds).
Bounded in time (--deadline) and loopback only.

  bench/load_telnet.py --kestrova build/kestrova --callers 1000 --typing 100
"""
import argparse, asyncio, json, multiprocessing, multiprocessing.connection, os, re, shutil, socket
import statistics, subprocess, sys, tempfile, time

from proc_stats import cpu_seconds as live_cpu_seconds

IAC = 255
SCRIPT = [
    # (keys sent, the text that ends the answer; None: the answer ends when the line is quiet)
    (b"Y", b"Press Any Key To Continue"),  # the opening screen
    (b"x", b"Press Any Key To Continue"),  # the access screen
    (b"x", b"This database requested by"),  # the database menu
    (b"\r\n", b"<B>ack to database menu"),  # the main menu
    (b"3", b"Accept & Goto Main Menu"),  # the bedrooms editor
    (b"R", None),
    (b"R", None),
    (b"R", None),  # three bedrooms or more
    (b"\r\n", b"<B>ack to database menu"),
    (b"\r\n", b"Press Any Key To Continue"),  # the search, to its end
    (b"x", None),
    (b"d", b"View Homes Found By Search"),
    (b"\r\n", None),  # the view menu
    (b"S", b"<Q>uit"),  # the short list
    (b"Q", None),
    (b"L", b"<P>rint <Q>uit"),  # the long view, page 1
    (b"O", None),  # page 2
]
QUIET_SECONDS = 0.05  # an answer without a known ending is over after this long without bytes


def screen_text(data):
    """The text of the screen: the bytes without the door's telnet negotiation (IAC
    sequences) and without escape sequences (cursor moves, colours)."""
    return re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", strip_telnet(data))


def strip_telnet(data):
    out, i = bytearray(), 0
    while i < len(data):
        if data[i] == IAC and i + 1 < len(data):
            verb = data[i + 1]
            i += 3 if verb in (251, 252, 253, 254) else 2
            continue
        out.append(data[i])
        i += 1
    return bytes(out)


class Caller:
    def __init__(self, number, port, typing, all_connected, all_done, stats):
        self.number, self.port, self.typing, self.stats = number, port, typing, stats
        self.all_connected, self.all_done = all_connected, all_done

    async def answer(self, reader, ending, sent_at, writer=None):
        """Reads until the ending text shows (or the line goes quiet); the key's latency. With
        a writer, the door's telnet offer is agreed to when it comes, as a client does."""
        seen, first = b"", None
        while True:
            timeout = 30 if (ending is not None or first is None) else QUIET_SECONDS
            try:
                data = await asyncio.wait_for(reader.read(65536), timeout)
            except asyncio.TimeoutError:
                if ending is None and first is not None:
                    return first
                raise
            if not data:
                raise ConnectionError("the door hung up")
            if first is None:
                first = time.perf_counter() - sent_at
            if writer is not None and bytes([IAC, 251, 1]) in data:
                writer.write(bytes([IAC, 253, 1, IAC, 253, 3]))  # DO ECHO, DO SUPPRESS-GO-AHEAD
                writer = None
            seen += data
            if ending is not None and ending in screen_text(seen):
                return first

    async def run(self):
        reader, writer = await asyncio.open_connection("127.0.0.1", self.port)
        try:
            await self.answer(reader, b"Do you have a color monitor", time.perf_counter(), writer)
            self.stats["connected"] += 1
            await self.all_connected.wait()
            async with self.typing:
                for keys, ending in SCRIPT:
                    sent = time.perf_counter()
                    writer.write(keys)
                    await writer.drain()
                    self.stats["latencies"].append(await self.answer(reader, ending, sent))
            self.stats["completed"] += 1
            await self.all_done.wait()
        finally:
            writer.close()


def pss_kib(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                total += int(re.search(r"^Pss:\s+(\d+) kB", f.read(), re.M).group(1))
        except (OSError, AttributeError):
            pass
    return total


def children(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


def voluntary_switches(pid):
    """Voluntary context switches of a running process's threads so far: each is one sleep, so
    the count is the number of times the process woke."""
    total = 0
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/status") as f:
                total += int(re.search(r"^voluntary_ctxt_switches:\s+(\d+)", f.read(), re.M).group(1))
    except (OSError, AttributeError):
        pass
    return total


def cpu_seconds(pid, field_from):
    """utime+stime (fields 14, 15) or cutime+cstime (16, 17) of a process, in seconds."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[field_from - 3]) + int(fields[field_from - 2])) / ticks


async def worker_async(port, callers, typing_slots, go, hang_up, report):
    """One client process's share of the callers: connects them all, reports, starts typing
    when every process has its callers connected (go), reports when all its scripts are done,
    then keeps every connection open until told to hang up."""
    stats = {"connected": 0, "completed": 0, "latencies": [], "errors": []}
    typing, all_connected, all_done = asyncio.Semaphore(typing_slots), asyncio.Event(), asyncio.Event()

    async def one(number):
        try:
            await Caller(number, port, typing, all_connected, all_done, stats).run()
        except Exception as e:  # noqa: BLE001 - every failure is counted and named
            stats["errors"].append(repr(e))

    tasks = [asyncio.create_task(one(n)) for n in range(callers)]
    while stats["connected"] + len(stats["errors"]) < callers:
        await asyncio.sleep(0.05)
    report.send(("connected", stats["connected"]))
    await asyncio.get_running_loop().run_in_executor(None, go.wait)
    all_connected.set()
    while stats["completed"] + len(stats["errors"]) < callers:
        await asyncio.sleep(0.05)
    report.send(("done", stats["completed"]))
    await asyncio.get_running_loop().run_in_executor(None, hang_up.wait)
    all_done.set()
    await asyncio.wait(tasks, timeout=30)
    report.send(("stats", stats))


def worker(port, callers, typing_slots, go, hang_up, report):
    asyncio.run(worker_async(port, callers, typing_slots, go, hang_up, report))


def wait_for_all(pipes, wanted, deadline):
    """Waits until every worker has sent the message `wanted` (or the deadline passes)."""
    waiting = list(pipes)
    while waiting and time.perf_counter() < deadline:
        for p in multiprocessing.connection.wait(waiting, timeout=1):
            kind, _ = p.recv()
            if kind == wanted:
                waiting.remove(p)
    return not waiting


def drive(args, port, activator):
    """Starts the client processes, waits until every script is done (or the deadline), takes
    the doors' PSS while all callers are still connected, then hangs them all up."""
    processes = min(args.processes, args.callers)
    go, hang_up = multiprocessing.Event(), multiprocessing.Event()
    pipes, workers = [], []
    started = time.perf_counter()
    for k in range(processes):
        share = args.callers // processes + (1 if k < args.callers % processes else 0)
        slots = max(1, args.typing // processes + (1 if k < args.typing % processes else 0))
        mine, theirs = multiprocessing.Pipe()
        w = multiprocessing.Process(target=worker, args=(port, share, slots, go, hang_up, theirs))
        w.start()
        pipes.append(mine)
        workers.append(w)
    deadline = started + args.deadline
    if args.type_while_connecting:
        go.set()
    wait_for_all(pipes, "connected", deadline)
    connect_seconds = time.perf_counter() - started
    go.set()
    typing_started = time.perf_counter()
    wait_for_all(pipes, "done", deadline)
    seconds = time.perf_counter() - typing_started
    doors = children(activator.pid)
    pss = pss_kib(doors)
    # Every caller connected and idle on the last screen (the clock ticking): what that costs.
    idle_before = sum(live_cpu_seconds(d) for d in doors)
    wakes_before = sum(voluntary_switches(d) for d in doors)
    time.sleep(args.hold)
    idle_cpu = sum(live_cpu_seconds(d) for d in doors) - idle_before
    idle_wakes = sum(voluntary_switches(d) for d in doors) - wakes_before
    hang_up.set()
    stats = {"connected": 0, "completed": 0, "latencies": [], "errors": []}
    for p in pipes:
        if p.poll(40):
            kind, part = p.recv()
            while kind != "stats" and p.poll(40):
                kind, part = p.recv()
            if kind == "stats":
                for key in ("connected", "completed"):
                    stats[key] += part[key]
                stats["latencies"] += part["latencies"]
                stats["errors"] += part["errors"]
    for w in workers:
        w.join(10)
        if w.is_alive():
            w.kill()
    stats.update(connect_seconds=connect_seconds, seconds=seconds, doors=len(doors), pss_kib=pss, idle_cpu=idle_cpu,
                 idle_wakes=idle_wakes)
    return stats


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--kestrova", required=True)
    ap.add_argument("--mkdb", help="kestrova-mkdb, to write the sample databases (default: beside kestrova)")
    ap.add_argument("--unit", help="the service unit whose ExecStart= is run (default: beside kestrova)")
    ap.add_argument("--callers", type=int, default=1000)
    ap.add_argument("--typing", type=int, default=100)
    ap.add_argument("--processes", type=int, default=8, help="client processes sharing the callers")
    ap.add_argument("--type-while-connecting", action="store_true",
                    help="callers type as soon as they are connected, while others still connect")
    ap.add_argument("--hold", type=float, default=5, help="seconds all callers stay connected and idle")
    ap.add_argument("--deadline", type=float, default=240, help="seconds before the run is given up")
    args = ap.parse_args()
    kestrova = os.path.abspath(args.kestrova)
    here = os.path.dirname(kestrova)
    mkdb = os.path.abspath(args.mkdb or os.path.join(here, "kestrova-mkdb"))
    unit = args.unit or os.path.join(here, "systemd", "kestrova-telnet@.service")

    work = tempfile.mkdtemp(prefix="kestrova-load.")
    try:
        databases = os.path.join(work, "var/lib/kestrova")
        subprocess.run([mkdb, "samples", databases], check=True, stdout=subprocess.DEVNULL)
        words = next(l for l in open(unit) if l.startswith("ExecStart=")).split("=", 1)[1].split()
        command = [kestrova] + [w.replace("/var/lib/kestrova", databases) for w in words[1:]]
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
        log = open(os.path.join(work, "service.err"), "w+")
        activator = subprocess.Popen(["systemd-socket-activate", "--inetd", "--accept",
                                      "--listen", f"127.0.0.1:{port}", "--"] + command,
                                     stderr=log, cwd="/")
        for _ in range(100):
            log.seek(0)
            if "Listening on" in log.read():
                break
            time.sleep(0.05)
        stats = drive(args, port, activator)
        # Every door has ended once its caller hung up; their CPU is the activator's children's.
        for _ in range(300):
            if not children(activator.pid):
                break
            time.sleep(0.1)
        stats["cpu_doors_s"] = cpu_seconds(activator.pid, 16)
        stats["cpu_activator_s"] = cpu_seconds(activator.pid, 14)
        activator.terminate()
        activator.wait()
        lat = sorted(stats.pop("latencies"))
        result = {
            "callers": args.callers, "typing": args.typing,
            "connected": stats["connected"], "completed": stats["completed"],
            "failures": args.callers - stats["completed"], "errors": sorted(set(stats["errors"]))[:5],
            "keys": len(lat),
            "latency_median_ms": round(1000 * statistics.median(lat), 2) if lat else None,
            "latency_p99_ms": round(1000 * lat[int(0.99 * (len(lat) - 1))], 2) if lat else None,
            "latency_max_ms": round(1000 * lat[-1], 2) if lat else None,
            "doors_at_peak": stats["doors"],
            "pss_per_door_kib": round(stats["pss_kib"] / stats["doors"]) if stats["doors"] else None,
            "cpu_doors_s": round(stats["cpu_doors_s"], 2),
            "idle_cpu_percent_of_a_core": round(100 * stats["idle_cpu"] / args.hold, 2),
            "idle_wakes_per_door_per_minute": round(60 * stats["idle_wakes"] / args.hold / stats["doors"], 1)
            if stats["doors"] else None,
            "cpu_activator_s": round(stats["cpu_activator_s"], 2),
            "connect_seconds": round(stats["connect_seconds"], 1),
            "typing_seconds": round(stats["seconds"], 1),
        }
        print(json.dumps(result))
        return 0 if result["completed"] == args.callers else 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
