"""The calls of door_connect_test.sh: Kestrova connecting to a board's port (--connect) as
ENiGMA½ offers one, and DORINFO files of nodes past 9 on standard input and output.
Usage: door_connect_test.py KESTROVA WORK (WORK/demo holds the sample databases)."""

import os
import socket
import subprocess
import sys
import time

from board_lib import (DO, IAC, WAIT_SECONDS, WILL, WONT, Board, Checks, PortBoard,
                       dorinfo_lines, exit_status, log_lines, pty_output, write_lines)

KESTROVA, WORK = sys.argv[1], sys.argv[2]
DEMO = os.path.join(WORK, "demo")
checks = Checks(WORK)
check, folder = checks.check, checks.folder


def wait_for_command(caller, command, seconds=5):
    deadline = time.monotonic() + seconds
    while command not in caller.commands and time.monotonic() < deadline:
        caller.pump(0.05)
    return command in caller.commands


def to_database_menu(who, caller):
    """The colour question, the opening and access screens, as a caller answers them."""
    caller.key("y")
    caller.wait_anywhere("Press Any Key To Continue")
    caller.key("x")
    if not caller.wait_anywhere("Security Level, Time Limits"):
        check(who, False, "no access screen")
        return False
    caller.wait_anywhere("Press Any Key To Continue")
    caller.key("x")
    return caller.wait_anywhere("Description Of Database")


board = PortBoard(KESTROVA, DEMO)
ENIGMA_ARGS = ["--connect", "127.0.0.1:{srvPort}", "--door-file", "{dropFilePath}"]


def port_call(who, kind, ending):
    """One call through the board's port; `kind` the --socket, `ending` how it ends: the caller
    leaving (quit) or the board dropping the connection (hang-up)."""
    node = folder(who)
    log = os.path.join(WORK, f"{who}.log")
    door_file = os.path.join(node, "DOOR32.SYS")
    args = ENIGMA_ARGS + ["--log", log] + (["--socket", kind] if kind else [])
    caller, process, board_end = board.call(args, door_file, "Dee Caller", 30, 546, 4)
    if caller is None:
        check(who, False, "the door never connected")
        exit_status(process, WAIT_SECONDS)
        return
    if not caller.wait_anywhere("Do you have a color monitor Y or N"):
        check(who, False, "no colour question on the connection")
        exit_status(process, WAIT_SECONDS)
        return
    check(who, True, "the colour question on the connection")
    offered = [c for c in caller.commands if c[0] in (WILL, DO)]
    if kind == "telnet":
        check(who, (WILL, 1) in offered and (WILL, 3) in offered, f"options offered: {offered}")
    else:
        # The board has negotiated with the caller already: the door offers nothing.
        check(who, offered == [], f"nothing offered: {caller.commands}")
    # The caller's client asks for its terminal type, through the board as it came.
    caller.send(bytes([IAC, DO, 24]))
    check(who, wait_for_command(caller, (WONT, 24)), f"refused: {caller.commands}")
    check(who, not caller.screen.contains("Please press Y or N"),
          "the command did not reach the keys")
    if ending == "quit":
        if to_database_menu(who, caller):
            caller.key("b")
        else:
            check(who, False, "no database menu")
    else:
        caller.sock.close()
    status = exit_status(process, WAIT_SECONDS)
    check(who, status == 0, f"exit status {status}")
    shown = pty_output(board_end)
    os.close(board_end)
    check(who, shown == b"", f"nothing on the door's own terminal: {shown[:200]}")
    got = log_lines(log)
    check(who, got == ['node 4: start, caller "Dee Caller", level 30, minutes left 546',
                       f'node 4: end ({ending}) after D, caller "Dee Caller", level 30, '
                       'databases none, searches 0'], f"log {got}")


port_call("connect", None, "quit")
port_call("connect-telnet", "telnet", "quit")
port_call("connect-dropped", None, "hang-up")


# No board listening on the port: refused at once, on standard error and in the log.
who = "nobody listening"
spare = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
spare.bind(("127.0.0.1", 0))
closed_port = spare.getsockname()[1]
spare.close()
node = folder("nobody")
door_file = os.path.join(node, "DOOR32.SYS")
write_lines(door_file, ["2", "-1", "57600", "TEST BOARD", "1", "Ray Caller", "RAY", "30", "546",
                        "1", "6"])
log = os.path.join(WORK, "nobody.log")
done = subprocess.run([KESTROVA, "--connect", f"127.0.0.1:{closed_port}", "--door-file",
                       door_file, "--log", log], cwd=DEMO, stdin=subprocess.DEVNULL,
                      capture_output=True, timeout=WAIT_SECONDS)
problem = f"the board at 127.0.0.1:{closed_port} (--connect) cannot be reached: Connection refused"
check(who, done.returncode == 1, f"exit status {done.returncode}")
check(who, done.stderr.decode("latin-1") == f"kestrova: {problem}.\n",
      f"standard error {done.stderr}")
check(who, done.stdout == b"", f"nothing on standard output {done.stdout[:200]}")
got = log_lines(log)
check(who, got == ['node 6: start, caller "Ray Caller", level 30, minutes left 546',
                   f"node 6: error: {problem}",
                   'node 6: end (error) after D, caller "Ray Caller", level 30, databases none, '
                   'searches 0'], f"log {got}")

# An address off this machine's loopback: a mistake of the command line, nothing tried.
who = "not loopback"
done = subprocess.run([KESTROVA, "--connect", "192.0.2.7:2000", "--door-file", door_file],
                      cwd=DEMO, stdin=subprocess.DEVNULL, capture_output=True,
                      timeout=WAIT_SECONDS)
check(who, done.returncode == 2, f"exit status {done.returncode}")
check(who, done.stderr.decode("latin-1") ==
      "kestrova: --connect 192.0.2.7:2000 is not on this machine's loopback (127.0.0.1, "
      "[::1]); add --connect-remote to reach a board elsewhere\n"
      "Try 'kestrova --help'.\n", f"standard error {done.stderr}")


# DORINFO files of nodes past 9, as a board of many nodes names them, on standard input and
# output: the node of the name in the call log.
stdio_board = Board(KESTROVA, DEMO)
for name, node in (("DORINFO0.DEF", 10), ("DORINFOa.DEF", 11), ("DORINFOc.DEF", 13)):
    who = name
    door_file = os.path.join(folder(f"node{node}"), name)
    write_lines(door_file, dorinfo_lines("NED", "NODE", 30, 45))
    log = os.path.join(WORK, f"node{node}.log")
    caller, process = stdio_board.call(["--online", "--door-file", door_file, "--log", log])
    if not caller.wait_anywhere("Do you have a color monitor Y or N"):
        check(who, False, "no colour question")
    caller.sock.close()
    status = exit_status(process, WAIT_SECONDS)
    check(who, status == 0, f"exit status {status}")
    got = log_lines(log)
    check(who, got == [f'node {node}: start, caller "NED NODE", level 30, minutes left 45',
                       f'node {node}: end (hang-up) after D, caller "NED NODE", level 30, '
                       'databases none, searches 0'], f"log {got}")

checks.finish()
