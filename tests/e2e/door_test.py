"""The callers of door_test.sh: Kestrova as a door on 127.0.0.1 for plain, telnet and DOOR32.SYS
callers, dropped mid-screen one by one and then twenty at once; the listing files unchanged.
Usage: door_test.py KESTROVA WORK (WORK/demo holds the sample databases)."""

import functools
import hashlib
import os
import sys
import threading

from board_lib import (WAIT_SECONDS, Board, Caller, door32_lines, dorinfo_lines, exit_status,
                       write_lines)

KESTROVA, WORK = sys.argv[1], sys.argv[2]
DEMO = os.path.join(WORK, "demo")
MODES = ("plain", "telnet", "door32")
failures = []
lock = threading.Lock()


def fail(who, text):
    with lock:
        failures.append(f"{who}: {text}")
        print(f"FAIL: {who}: {text}", flush=True)


def ok(who, text):
    with lock:
        print(f"ok: {who}: {text}", flush=True)


class DoorCaller(Caller):
    """A caller of these checks, by name, that takes every telnet option offered; a row that
    does not come as it should is a failure."""

    def __init__(self, who, sock, telnet):
        super().__init__(sock, telnet, agree=True)
        self.who = who

    def wait_for(self, row, col, text):
        if self.wait_row(row, col, text):
            return True
        fail(self.who, f"waited for row {row} col {col} [{text}], "
             f"saw [{self.screen.text(row, col, len(text))}]")
        return False

    def expect(self, row, col, text, seconds=3):
        """The text at row and column, allowing the rest of a screen a moment to arrive."""
        if not self.wait_row(row, col, text, seconds):
            fail(self.who, f"row {row} col {col}: wanted [{text}] "
                 f"got [{self.screen.text(row, col, len(text))}]")

    def enter(self):
        self.key("\r\n" if self.telnet else "\r")


def listing_sums():
    sums = {}
    for name in sorted(os.listdir(DEMO)):
        if name.upper().endswith((".HMS", ".DAT")):
            with open(os.path.join(DEMO, name), "rb") as f:
                sums[name] = hashlib.sha256(f.read()).hexdigest()
    return sums


def call(board, who, mode, level):
    """Kestrova started for a new caller as a board (or inetd) would: `plain` and `telnet`
    (--telnet) on the line as standard input and output with a DORINFO1.DEF, `door32` on the
    socket named in a DOOR32.SYS; the door's output other than the call goes to the caller's
    folder. Returns the caller and the door's process."""
    folder = os.path.join(WORK, who)
    os.makedirs(folder, exist_ok=True)
    caller = functools.partial(DoorCaller, who)
    with open(os.path.join(folder, "stderr.txt"), "wb") as log:
        if mode == "door32":
            door_file = os.path.join(folder, "DOOR32.SYS")
            return board.call(
                ["--online", "--door-file", door_file],
                on_socket=lambda handle: write_lines(
                    door_file, door32_lines(handle, "Pat Caller", level, 42, 1, alias="PAT")),
                stdout=log, stderr=log, telnet=True, caller=caller)
        door_file = os.path.join(folder, "DORINFO1.DEF")
        write_lines(door_file, dorinfo_lines("PAT", "CALLER", level, 42))
        telnet = ["--telnet"] if mode == "telnet" else []
        args = ["--online"] + telnet + ["--door-file", door_file]
        return board.call(args, stderr=log, telnet=mode == "telnet", caller=caller)


def start_screens(caller, level):
    """Colour question, opening screen, access screen, database menu."""
    if not caller.wait_for(12, 20, "Do you have a color monitor Y or N"):
        return False
    caller.key("y")
    if not caller.wait_for(23, 29, "Press Any Key To Continue"):
        return False
    caller.expect(1, 30, "Kestrova Version 2.11")
    caller.key("x")
    if not caller.wait_for(1, 10, " Security Level, Time Limits, And Property Addresses "):
        return False
    caller.expect(3, 1, " User Name      - PAT CALLER" if "door32" not in caller.who
                  else " User Name      - Pat Caller")
    caller.expect(4, 1, " Minutes Left   -  42")
    caller.expect(5, 1, f" Security Level -  {level}")
    if level < 30:
        caller.expect(10, 6, " RBBS-PC reports you do not have access to property addresses.")
    else:
        caller.expect(10, 1, " RBBS-PC reports you have access to property addresses, enjoy!")
    caller.expect(23, 26, "Press Any Key To Continue")
    caller.key("x")
    return caller.wait_anywhere("Description Of Database")


def search_and_long_view(caller, level):
    """ENTER on a database, one item set, a search, the long view."""
    caller.enter()
    if not caller.wait_anywhere("Search Database For Matches"):
        fail(caller.who, "no main menu after ENTER")
        return False
    caller.key("3")  # bedrooms: one or more, so that the search has an item
    if not caller.wait_anywhere("1 Bedroom", 5):
        fail(caller.who, "no bedrooms selector")
        return False
    caller.key("r")
    caller.expect(6, 2, "*(3) # Of Bedrooms  - 1 or more.", WAIT_SECONDS)
    caller.enter()
    caller.expect(16, 1, " " * 80, WAIT_SECONDS)
    caller.enter()
    if not caller.wait_anywhere("Search Complete", 5):
        fail(caller.who, "no search complete")
        return False
    caller.key("x")
    caller.wait_anywhere("Search Database For Matches")
    caller.key("d")
    caller.expect(5, 48, "->", WAIT_SECONDS)
    caller.enter()
    if not caller.wait_anywhere(">ong or <", 5):
        fail(caller.who, "no view menu")
        return False
    # The box comes as raw code page 437 bytes: 218 is the top-left corner.
    caller.expect(1, 1, "\u250c" + "\u2500" * 31 + "\u252c")
    caller.key("l")
    if not caller.wait_anywhere("Price      Address", 5):
        fail(caller.who, "no long view")
        return False
    hidden = caller.wait_anywhere("ASK SYSOP FOR ACCESS", 1)
    if hidden != (level < 30):
        fail(caller.who, f"level {level}: address hidden is {hidden}")
    else:
        ok(caller.who, f"level {level}: address {'hidden' if hidden else 'shown'}")
    return True


def leave(caller, far):
    """Back out to the end of the program: q, q from the long view, then b, b."""
    if far:
        caller.key("q")
        caller.wait_anywhere(">ong or <")
        caller.key("q")
        caller.wait_anywhere("Search Database For Matches")
    caller.key("b")
    caller.wait_anywhere("Description Of Database")
    caller.key("b")


LETTER_LINE = "<N>ext Home t<O>ggle Screens <R>elist <G>oto # <S>ave <B>ack up <P>rint <Q>uit"
REFUSAL = "ACTIVE ONLY in Off-Line version.                     Press Any Key to Continue"


def save_and_print_refused(caller):
    """On the long view of a caller: the letter wording, and S and P refused."""
    if not caller.wait_for(23, 1, LETTER_LINE):
        return False
    for key in ("s", "p"):
        caller.key(key)
        if not caller.wait_for(23, 1, REFUSAL):
            return False
        caller.key("x")
        if not caller.wait_for(23, 1, LETTER_LINE):
            return False
    return True


def drop_mid_screen(board, mode, level):
    who = f"drop-{mode}-{level}"
    caller, process = call(board, who, mode, level)
    if start_screens(caller, level):
        ok(who, "colour question, opening and access screens, database menu")
        if caller.wait_for(20, 1, "  Press <U>p <D>own to select database, ENTER to use, "
                           "or Go <B>ack to the BBS"):
            ok(who, "database menu in the letter wording, back to the BBS")
        far = search_and_long_view(caller, level)
        if far:
            ok(who, "search and long view")
        if far and save_and_print_refused(caller):
            ok(who, "long view in the letter wording; save and print refused")
    if mode == "telnet" and not caller.commands:
        fail(who, "no telnet negotiation offered")
    caller.sock.close()
    status = exit_status(process, 1.0)
    if status == 0:
        ok(who, "gone within a second of the line dropping, status 0")
    else:
        fail(who, f"after the line dropped: status {status}")


def caller_of(index):
    """The name, kind of line and security level of one of the twenty callers."""
    mode = MODES[index % 3]
    return f"caller{index:02d}-{mode}", mode, 29 if index % 2 else 30


def full_call(index, caller, process, results):
    who, _, level = caller_of(index)
    try:
        done = start_screens(caller, level)
        far = done and search_and_long_view(caller, level)
        if done:
            leave(caller, far)
        status = exit_status(process, WAIT_SECONDS)
        results[index] = done and status == 0
        if status != 0:
            fail(who, f"exit status {status}")
        caller.sock.close()
    except Exception as error:  # a broken connection or the like: this caller failed
        fail(who, repr(error))


before = listing_sums()
board = Board(KESTROVA, DEMO)
for mode in MODES:
    for level in (29, 30):
        drop_mid_screen(board, mode, level)

calls = [call(board, *caller_of(i)) for i in range(20)]
results = [False] * 20
threads = [threading.Thread(target=full_call, args=(i, caller, process, results))
           for i, (caller, process) in enumerate(calls)]
for t in threads:
    t.start()
for t in threads:
    t.join(timeout=120)
if all(results):
    ok("twenty callers", "all completed with status 0")
else:
    fail("twenty callers", f"{results.count(False)} did not complete")

if listing_sums() == before:
    ok("listing files", "unchanged")
else:
    fail("listing files", "changed")

if failures:
    print(f"{len(failures)} check(s) failed")
    sys.exit(1)
print("all checks passed")
