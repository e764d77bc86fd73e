"""The calls of key_pace_test.sh: a caller on a telnet line who sends a screenful of typos and
then the quit key all at once, the door under strace: on a telnet line (--telnet, and a DOOR32.SYS
socket, quiet telnet) the door's reads of its line, with their times, never take more than the
burst and the steady rate allow, and the call ends by the quit key (nothing was dropped). A plain
line (standard input and output from a board) is read as it comes.
Usage: key_pace_test.py KESTROVA WORK (WORK/demo holds the sample databases)."""

import os
import re
import sys
import time

from board_lib import (WAIT_SECONDS, Board, Checks, door32_lines, exit_status, log_lines,
                       write_lines)

KESTROVA, WORK = sys.argv[1], sys.argv[2]
DEMO = os.path.join(WORK, "demo")
BURST, RATE = 1024, 256  # bytes, bytes a second
checks = Checks(WORK)
check, folder = checks.check, checks.folder


def reads(trace, fd):
    """(time it began, bytes) of every read of `fd` that returned data, in the trace's order; a
    read another thread's call cut in two is taken from its two lines."""
    found, begun = [], {}
    with open(trace, encoding="ascii", errors="replace") as f:
        for line in f:
            line = line.strip()
            whole = re.match(rf"(\d+) +(\d+\.\d+) read\({fd}, .*\) = (\d+)$", line)
            start = re.match(rf"(\d+) +(\d+\.\d+) read\({fd}, .*<unfinished \.\.\.>$", line)
            end = re.match(r"(\d+) +\d+\.\d+ <\.\.\. read resumed>.* = (\d+)$", line)
            if whole:
                found.append((float(whole.group(2)), int(whole.group(3))))
            elif start:
                begun[start.group(1)] = float(start.group(2))
            elif end and end.group(1) in begun:
                found.append((begun.pop(end.group(1)), int(end.group(2))))
    return [(at, count) for at, count in found if count > 0]


def over_pace(found):
    """The first read that took more than the pace allows since the first read, if any."""
    if not found:
        return None
    start, total = found[0][0], 0
    for at, count in found:
        total += count
        if total > BURST + RATE * (at - start) + 1:
            return at - start, total
    return None


# Colour question, opening and access screens, then typos in pairs (each "x" dismissed by the
# next) and "b", which leaves the database menu and ends the call: 3,000 bytes.
KEYS = b"yxx" + b"x" * 2996 + b"b"


def paced_call(who, args, paced, on_socket_fd=None):
    trace = os.path.join(WORK, f"{who}.trace")
    log = os.path.join(WORK, f"{who}.log")
    board = Board("strace", DEMO)
    # LeakSanitizer (in a sanitized build) cannot run under a tracer.
    strace = ["-f", "-qq", "-ttt", "-E", "ASAN_OPTIONS=detect_leaks=0", "-e", "signal=none",
              "-e", "trace=read", "-o", trace, KESTROVA]
    if on_socket_fd is None:
        caller, process = board.call(strace + args + ["--log", log])
        fd = 0
    else:
        door_file = os.path.join(folder(who), "DOOR32.SYS")
        handles = []

        def hand_over(handle):
            handles.append(handle)
            write_lines(door_file, door32_lines(handle, "Pat Pacer", 30, 42, 1))

        caller, process = board.call(strace + args + ["--door-file", door_file, "--log", log],
                                     on_socket=hand_over)
        fd = handles[0]
    if not caller.wait_anywhere("Do you have a color monitor Y or N", WAIT_SECONDS * 2):
        check(who, False, "no colour question")
        caller.sock.close()
        exit_status(process, WAIT_SECONDS)
        return
    caller.send(KEYS)
    deadline = time.monotonic() + 120
    while process.poll() is None and time.monotonic() < deadline:
        caller.pump(0.05)
    status = exit_status(process, 5)
    check(who, status == 0, f"the quit key ended the call, exit status {status}")
    ends = [line for line in log_lines(log) if " end (" in line]
    check(who, len(ends) == 1 and " end (quit) " in ends[0], f"log {ends}")
    found = reads(trace, fd)
    taken = sum(count for _, count in found)
    check(who, taken >= len(KEYS), f"the door read {taken} bytes of {len(KEYS)} keys and more")
    past = over_pace(found)
    if paced:
        check(who, past is None, f"read at the pace (first read past it: {past})")
    else:
        check(who, past is not None, "a plain line is read as fast as keys come")
    caller.sock.close()


paced_call("telnet", ["--telnet", "--dir", DEMO], paced=True)
paced_call("door32", ["--online", "--dir", DEMO], paced=True, on_socket_fd=True)
paced_call("plain", ["--online", "--dir", DEMO], paced=False)
checks.finish()
