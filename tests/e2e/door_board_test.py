"""The calls of door_board_test.sh: Kestrova under a board on 127.0.0.1 with each kind of door
file and DOOR32.SYS socket, TCP keep-alive, and the idle and time limits (the time limit also
with keys flooding in); the call log's lines.
Usage: door_board_test.py KESTROVA WORK (WORK/demo holds the sample databases)."""

import contextlib
import os
import socket
import subprocess
import sys
import threading
import time

from board_lib import (DO, IAC, WAIT_SECONDS, WILL, WONT, Board, Caller, Checks, door32_lines,
                       dorinfo_lines, doorsys_lines, exit_status, log_lines, write_lines)

KESTROVA, WORK = sys.argv[1], sys.argv[2]
DEMO = os.path.join(WORK, "demo")
checks = Checks(WORK)
check, folder = checks.check, checks.folder
board = Board(KESTROVA, DEMO)


def to_database_menu(who, caller, name_row=None, level_row=None):
    """The colour question, the opening and access screens; the rows of the access screen."""
    if not caller.wait_anywhere("Do you have a color monitor Y or N"):
        check(who, False, "no colour question")
        return False
    caller.key("y")
    caller.wait_anywhere("Press Any Key To Continue")
    caller.key("x")
    if not caller.wait_anywhere("Security Level, Time Limits"):
        check(who, False, "no access screen")
        return False
    caller.wait_anywhere("Press Any Key To Continue")
    for row, wanted in ((3, name_row), (5, level_row)):
        if wanted is not None:
            good = caller.wait_row(row, 1, wanted)
            check(who, good, f"access screen row {row}: [{caller.screen.text(row, 1, len(wanted))}]")
    caller.key("x")
    return caller.wait_anywhere("Description Of Database")


def keepalive_on(who, caller, port):
    """The door's end of the call (local port `port`, the caller's port as peer) shows the
    keep-alive timer once nothing is in flight (a retransmission timer is shown before it)."""
    peer = f"127.0.0.1:{caller.sock.getsockname()[1]}"
    deadline = time.monotonic() + WAIT_SECONDS
    door_side = []
    while time.monotonic() < deadline:
        caller.pump(0.1)
        out = subprocess.run(["ss", "-tnoH", "state", "established"], capture_output=True,
                             text=True).stdout
        door_side = [line for line in out.splitlines()
                     if line.split()[2:4] == [f"127.0.0.1:{port}", peer]]
        if door_side and "timer:(keepalive" in door_side[0]:
            break
    check(who, bool(door_side) and "timer:(keepalive" in door_side[0],
          f"keep-alive on the door's socket: {door_side}")


def leave(who, caller, process, log, wanted_lines):
    caller.key("b")
    status = exit_status(process, WAIT_SECONDS)
    check(who, status == 0, f"exit status {status}")
    got = log_lines(log)
    check(who, got == wanted_lines, f"log {got}")


# DOOR.SYS (lower case) on standard input and output: the caller's lines and the node.
who = "door.sys"
node3 = folder("node3")
write_lines(os.path.join(node3, "door.sys"), doorsys_lines(3, "Rick Greer", 110, 42))
log = os.path.join(WORK, "doorsys.log")
caller, process = board.call(["--online", "--door-file", os.path.join(node3, "DOOR.SYS"),
                              "--log", log])
if to_database_menu(who, caller, " User Name      - Rick Greer", " Security Level -  110"):
    keepalive_on("standard input and output", caller, board.port)
    leave(who, caller, process, log,
          ['node 3: start, caller "Rick Greer", level 110, minutes left 42',
           'node 3: end (quit) after D, caller "Rick Greer", level 110, databases none, searches 0'])

# --node with {node} in --door-file: node 2's file, not node 1's.
who = "--node"
for node, first in ((1, "ANN"), (2, "BOB")):
    write_lines(os.path.join(folder(f"node{node}"), f"DORINFO{node}.DEF"),
                dorinfo_lines(first, "CALLER", 20 + node, 30))
log = os.path.join(WORK, "node.log")
caller, process = board.call(["--online", "--node", "2", "--door-file",
                              os.path.join(WORK, "node{node}", "DORINFO{node}.DEF"), "--log", log])
if to_database_menu(who, caller, " User Name      - BOB CALLER", " Security Level -  22"):
    leave(who, caller, process, log,
          ['node 2: start, caller "BOB CALLER", level 22, minutes left 30',
           'node 2: end (quit) after D, caller "BOB CALLER", level 22, databases none, searches 0'])

# A door file of a name no board uses: one warning on standard error and in the log.
who = "unknown door file"
stranger = os.path.join(folder("stranger"), "CALLER.TXT")
write_lines(stranger, dorinfo_lines("CY", "CALLER", 31, 30))
log = os.path.join(WORK, "stranger.log")
errors_path = os.path.join(WORK, "stranger.err")
with open(errors_path, "wb") as errors:
    caller, process = board.call(["--online", "--door-file", stranger, "--log", log],
                                 stderr=errors)
    warning = (f"the door file {stranger} is not named DORINFO<n>.DEF, DOOR.SYS or DOOR32.SYS; "
               "it is read as a DORINFO1.DEF")
    if to_database_menu(who, caller, " User Name      - CY CALLER"):
        leave(who, caller, process, log,
              ['node 1: start, caller "CY CALLER", level 31, minutes left 30',
               f"node 1: warning: {warning}",
               'node 1: end (quit) after D, caller "CY CALLER", level 31, databases none, '
               'searches 0'])
with open(errors_path, encoding="latin-1") as f:
    text = f.read()
check(who, text == f"kestrova: warning: {warning}.\n", f"standard error [{text}]")


# A DOOR32.SYS naming a socket that is not there: refused, on standard error and in the log.
who = "refused socket"
refused = os.path.join(folder("refused"), "DOOR32.SYS")
write_lines(refused, door32_lines(987654, "Ray Caller", 30, 42, 6))
log = os.path.join(WORK, "refused.log")
done = subprocess.run([KESTROVA, "--online", "--door-file", refused, "--log", log], cwd=DEMO,
                      stdin=subprocess.DEVNULL, capture_output=True, timeout=WAIT_SECONDS)
problem = (f'{refused} names socket handle "987654" for the caller, which is not an open, '
           "connected socket")
check(who, done.returncode == 1, f"exit status {done.returncode}")
check(who, done.stderr.decode("latin-1") == f"kestrova: {problem}.\n", f"standard error {done.stderr}")
got = log_lines(log)
check(who, got == ['node 6: start, caller "Ray Caller", level 30, minutes left 42',
                   f"node 6: error: {problem}",
                   'node 6: end (error) after D, caller "Ray Caller", level 30, databases none, '
                   'searches 0'], f"log {got}")

# The DOOR32.SYS socket, of each kind.
def socket_call(kind):
    who = f"DOOR32.SYS socket {kind or 'unsaid'}"
    node = folder(f"door32-{kind or 'unsaid'}")
    door_file = os.path.join(node, "DOOR32.SYS")
    args = ["--online", "--door-file", door_file] + (["--socket", kind] if kind else [])
    caller, process = board.call(
        args, on_socket=lambda handle: write_lines(door_file,
                                                   door32_lines(handle, "Dee Caller", 30, 42, 5)),
        telnet=kind != "raw")
    if not caller.wait_anywhere("Do you have a color monitor Y or N"):
        check(who, False, "no colour question")
        return caller, process
    offered = [c for c in caller.commands if c[0] in (WILL, DO)]
    if kind == "telnet":
        check(who, (WILL, 1) in offered and (WILL, 3) in offered, f"options offered: {offered}")
    else:
        check(who, offered == [], f"nothing offered: {caller.commands}")
    # The caller's client asks for its terminal type to be sent.
    caller.send(bytes([IAC, DO, 24]))
    if kind == "raw":
        # A plain stream: the three bytes are keys, which the question does not take.
        check(who, caller.wait_anywhere("Please press Y or N", 5), "the bytes came as keys")
        check(who, caller.commands == [], f"no answer: {caller.commands}")
    else:
        deadline = time.monotonic() + 5
        while (WONT, 24) not in caller.commands and time.monotonic() < deadline:
            caller.pump(0.05)
        check(who, (WONT, 24) in caller.commands, f"refused: {caller.commands}")
        check(who, not caller.screen.contains("Please press Y or N"),
              "the command did not reach the keys")
    keepalive_on(who, caller, board.port)
    # On the plain stream the last of the three bytes left "Please press Y or N" waiting for a
    # key: "x" takes it away.
    caller.key("xy" if kind == "raw" else "y")
    check(who, caller.wait_anywhere("Press Any Key To Continue"), "the opening screen")
    caller.sock.close()
    check(who, exit_status(process, WAIT_SECONDS) == 0, "ended with the line")
    return caller, process


for kind in (None, "telnet", "raw"):
    socket_call(kind)


# Idle and time limits, both at once: each call ends on its own after a minute.
def limited_call(who, args, lines, notice, end_notice, log):
    node = folder(who)
    door_file = os.path.join(node, "DORINFO1.DEF")
    write_lines(door_file, lines)
    caller, process = board.call(["--online", "--door-file", door_file, "--log", log] + args)
    if not caller.wait_anywhere(notice):
        check(who, False, f"no notice [{notice}]")
        return
    check(who, True, f"notice [{notice}]")
    if who == "time":
        # A key takes the notice away and the colour question is whole again.
        caller.key("x")
        caller.wait_anywhere("Please press Y or N", 5)
        question = caller.screen.text(12, 20, 34)
        check(who, question == "Do you have a color monitor Y or N" and
              not caller.screen.contains(notice), f"after a key: [{question}]")
    check(who, caller.wait_anywhere(end_notice, 90), f"end notice [{end_notice}]")
    # The last notice stays 3 s, so that a board's own screen does not hide it at once; a key
    # cuts it short.
    if who == "idle":
        check(who, not caller.wait_closed(2), "the end notice still shown after 2 s")
    else:
        check(who, not caller.wait_closed(0.5), "the end notice still shown after 0.5 s")
        caller.key("x")
        check(who, caller.wait_closed(2), "a key ended the call before the 3 s")
    check(who, caller.wait_closed(10), "the line closed")
    check(who, exit_status(process, 10) == 0, "exit status 0")


@contextlib.contextmanager
def flooding(caller):
    """Typos (on whatever screen is up), a socket buffer's worth at a time, for as long as the
    line takes them, until the block ends; then the caller's line is shut."""
    going = threading.Event()
    going.set()

    def flood():
        try:
            while going.is_set():
                caller.send(b"x" * 4096)
        except OSError:
            pass

    flooder = threading.Thread(target=flood)
    flooder.start()
    try:
        yield
    finally:
        going.clear()
        try:
            caller.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        flooder.join(10)


def door_ends_read_all_along(who, caller, process, end_notice):
    """The caller reads all along (a door whose output has no room waits for it) until the door
    has ended; its last notice has come."""
    deadline = time.monotonic() + 100
    while process.poll() is None and time.monotonic() < deadline:
        caller.pump(0.05)
    check(who, exit_status(process, 1) == 0, "the door ended, exit status 0")
    check(who, caller.wait_anywhere(end_notice, 60), f"end notice [{end_notice}]")


def door_on_a_line(who, args, name, minutes, log):
    """The door started for a caller of that name with that many minutes left (a DORINFO1.DEF),
    on a new line as its standard input and output: the board's end of the line, the caller and
    the door's process."""
    door_file = os.path.join(folder(who), "DORINFO1.DEF")
    first, last = name.split()
    write_lines(door_file, dorinfo_lines(first, last, 30, minutes))
    with board.placing:
        client = socket.create_connection(("127.0.0.1", board.port), timeout=WAIT_SECONDS)
        line, _ = board.listener.accept()
    process = subprocess.Popen([KESTROVA, "--online", "--door-file", door_file, "--log", log] +
                               args, cwd=DEMO, stdin=line, stdout=line,
                               stderr=subprocess.DEVNULL, close_fds=True)
    return line, Caller(client), process


# A caller who keeps keys coming faster than the door takes them (some are always waiting) is
# still held to the minute, and gets the last notice. The board keeps its end of the line open
# while the door runs, as boards do (the board's own screens come after the door), so the last
# screens reach the caller however much of the flood is still unread.
def flooded_call(who, args, name, minutes, log):
    line, caller, process = door_on_a_line(who, args, name, minutes, log)
    # The minute's notice comes at once, over the colour question, which the "y" answers.
    if not caller.wait_anywhere("One minute of your time is left."):
        check(who, False, "no notice")
        line.close()
        return
    caller.key("y")
    try:
        with flooding(caller):
            door_ends_read_all_along(who, caller, process, "Your time is up: this call has ended.")
    finally:
        line.close()


# A caller with no time left, keys flooding in from the first byte, on a line the door alone
# holds (as a service hands it over: systemd's socket for telnet, kestrova-web): the door ends
# at once with the flood unread, and its last notice reaches the caller all the same.
def flooded_alone(who, args, name, log):
    line, caller, process = door_on_a_line(who, args, name, 0, log)
    line.close()
    with flooding(caller):
        door_ends_read_all_along(who, caller, process, "Your time is up: this call has ended.")


# --call-minutes is a service's own cut-off: it binds with the door file's minutes left to
# spare, alone or with --time-limit.
limits = [
    ("idle", ["--idle-minutes", "1"], "IDA IDLE", 42, "idle",
     "Press a key, or this call ends in one minute.", "No key for 1 minute: this call has ended."),
    ("time", ["--time-limit"], "TIM TIME", 1, "time",
     "One minute of your time is left.", "Your time is up: this call has ended."),
    ("call", ["--call-minutes", "1"], "CAL CALL", 42, "time",
     "One minute of your time is left.", "Your time is up: this call has ended."),
    ("both", ["--time-limit", "--call-minutes", "1"], "BO BOTH", 42, "time",
     "One minute of your time is left.", "Your time is up: this call has ended."),
]
threads = []
for who, args, name, minutes, end_word, notice, end_notice in limits:
    log = os.path.join(WORK, f"{who}.log")
    first, last = name.split()
    lines = dorinfo_lines(first, last, 30, minutes)
    threads.append((who, log, name, minutes, end_word, threading.Thread(
        target=limited_call, args=(who, args, lines, notice, end_notice, log))))
# The same minute through a flood of keys, of the door file's minutes and of --call-minutes.
for who, args, name, minutes in (("flood", ["--time-limit"], "FLO FLOOD", 1),
                                 ("flood call", ["--call-minutes", "1"], "FLO CALL", 42)):
    log = os.path.join(WORK, f"{who.replace(' ', '-')}.log")
    threads.append((who, log, name, minutes, "time", threading.Thread(
        target=flooded_call, args=(who, args, name, minutes, log))))
log = os.path.join(WORK, "flood-alone.log")
threads.append(("flood alone", log, "FLO ALONE", 0, "time", threading.Thread(
    target=flooded_alone, args=("flood alone", ["--telnet", "--time-limit"], "FLO ALONE", log))))
for *_, thread in threads:
    thread.start()
for who, log, name, minutes, end_word, thread in threads:
    thread.join(150)
    got = log_lines(log)
    check(who, got == [f'node 1: start, caller "{name}", level 30, minutes left {minutes}',
                       f'node 1: end ({end_word}) after D, caller "{name}", level 30, databases '
                       'none, searches 0'], f"log {got}")

checks.finish()
