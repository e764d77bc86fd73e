#!/usr/bin/env bash
# Kestrova as a door behind TCP on 127.0.0.1: a caller script speaks to the socket (plain, as a
# telnet client, and on a socket handed over through DOOR32.SYS), checks the colour question,
# the opening and access screens, a search and the long view where they are built, drops the
# line mid-screen and sees the process gone within a second; then twenty callers at once, with
# the listing files unchanged afterwards.
set -euo pipefail

KESTROVA=$(readlink -f "$1")
SAMPLES=$(readlink -f "$2")
HERE=$(dirname "$(readlink -f "$0")")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-door.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

mkdir -p "$WORK/demo"
"$SAMPLES" samples "$WORK/demo" >/dev/null

env PYTHONPATH="$HERE" python3 - "$KESTROVA" "$WORK" <<'PYTHON'
import hashlib, os, select, socket, subprocess, sys, threading, time
from board_lib import IAC, WILL, WONT, DO, DONT, SB, SE, WAIT_SECONDS, Screen

KESTROVA, WORK = sys.argv[1], sys.argv[2]
DEMO = os.path.join(WORK, "demo")
failures = []
lock = threading.Lock()


def fail(who, text):
    with lock:
        failures.append(f"{who}: {text}")
        print(f"FAIL: {who}: {text}", flush=True)


def ok(who, text):
    with lock:
        print(f"ok: {who}: {text}", flush=True)


class Caller:
    """One caller on a TCP connection; `telnet` strips and answers telnet commands."""

    def __init__(self, who, sock, telnet):
        self.who, self.sock, self.telnet = who, sock, telnet
        self.screen = Screen()
        self.telnet_state = 0
        self.verb = 0
        self.saw_negotiation = False

    def strip_telnet(self, data):
        out = bytearray()
        for b in data:
            s = self.telnet_state
            if s == 0:
                if b == IAC:
                    self.telnet_state = 1
                else:
                    out.append(b)
            elif s == 1:
                if b == IAC:
                    out.append(b)
                    self.telnet_state = 0
                elif b in (WILL, WONT, DO, DONT):
                    self.verb, self.telnet_state = b, 2
                elif b == SB:
                    self.telnet_state = 3
                else:
                    self.telnet_state = 0
            elif s == 2:
                self.saw_negotiation = True
                self.answer(self.verb, b)
                self.telnet_state = 0
            elif s == 3:
                self.telnet_state = 4 if b == IAC else 3
            elif s == 4:
                self.telnet_state = 0 if b == SE else 3
        return bytes(out)

    def answer(self, verb, option):
        reply = {WILL: DO, DO: WILL}.get(verb)
        if reply is not None:
            self.sock.sendall(bytes([IAC, reply, option]))

    def pump(self, timeout):
        ready, _, _ = select.select([self.sock], [], [], timeout)
        if not ready:
            return True
        data = self.sock.recv(65536)
        if not data:
            return False
        self.screen.feed(self.strip_telnet(data) if self.telnet else data)
        return True

    def wait_for(self, row, col, text):
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            if self.screen.text(row, col, len(text)) == text:
                return True
            if not self.pump(0.05):
                break
        fail(self.who, f"waited for row {row} col {col} [{text}], "
             f"saw [{self.screen.text(row, col, len(text))}]")
        return False

    def wait_anywhere(self, text, seconds=WAIT_SECONDS):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.screen.contains(text):
                return True
            if not self.pump(0.05):
                break
        return False

    def key(self, text):
        self.sock.sendall(text.encode("latin-1"))

    def enter(self):
        self.key("\r\n" if self.telnet else "\r")

    def expect(self, row, col, text, seconds=3):
        """The text at row and column, allowing the rest of a screen a moment to arrive."""
        deadline = time.monotonic() + seconds
        while self.screen.text(row, col, len(text)) != text and time.monotonic() < deadline:
            if not self.pump(0.05):
                break
        got = self.screen.text(row, col, len(text))
        if got != text:
            fail(self.who, f"row {row} col {col}: wanted [{text}] got [{got}]")


def listing_sums():
    sums = {}
    for name in sorted(os.listdir(DEMO)):
        if name.upper().endswith((".HMS", ".DAT")):
            with open(os.path.join(DEMO, name), "rb") as f:
                sums[name] = hashlib.sha256(f.read()).hexdigest()
    return sums


def write_dorinfo(path, level):
    lines = ["RBBS-PC", "SYSOP", "NAME", "COM0", "0 BAUD,N,8,1", "0", "PAT", "CALLER",
             "PORTLAND, OR", "1", str(level), "42", "-1"]
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("ascii"))


def write_door32(path, handle, level):
    lines = ["2", str(handle), "38400", "TEST BOARD", "1", "Pat Caller", "PAT", str(level),
             "42", "1", "1"]
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("ascii"))


class Door:
    """Kestrova started for one accepted connection, as a board (or inetd) would."""

    def __init__(self, who, conn, mode, level):
        folder = os.path.join(WORK, who)
        os.makedirs(folder, exist_ok=True)
        self.log = open(os.path.join(folder, "stderr.txt"), "wb")
        args = [KESTROVA, "--online"]
        if mode == "door32":
            door_file = os.path.join(folder, "DOOR32.SYS")
            write_door32(door_file, conn.fileno(), level)
            stdin, stdout, keep = subprocess.DEVNULL, self.log, (conn.fileno(),)
        else:
            door_file = os.path.join(folder, "DORINFO1.DEF")
            write_dorinfo(door_file, level)
            stdin, stdout, keep = conn, conn, ()
            if mode == "telnet":
                args.append("--telnet")
        args += ["--door-file", door_file]
        self.process = subprocess.Popen(args, cwd=DEMO, stdin=stdin, stdout=stdout,
                                        stderr=self.log, pass_fds=keep, close_fds=True)
        conn.close()

    def gone_within(self, seconds):
        try:
            return self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None


class Board:
    def __init__(self):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(32)
        self.port = self.listener.getsockname()[1]

    def call(self, who, mode, level):
        client = socket.create_connection(("127.0.0.1", self.port), timeout=WAIT_SECONDS)
        conn, _ = self.listener.accept()
        door = Door(who, conn, mode, level)
        return Caller(who, client, telnet=mode in ("telnet", "door32")), door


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
    caller, door = board.call(who, mode, level)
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
    if mode == "telnet" and not caller.saw_negotiation:
        fail(who, "no telnet negotiation offered")
    caller.sock.close()
    status = door.gone_within(1.0)
    if status == 0:
        ok(who, "gone within a second of the line dropping, status 0")
    else:
        fail(who, f"after the line dropped: status {status}")


def full_call(board, index, results):
    mode = ("plain", "telnet", "door32")[index % 3]
    level = 29 if index % 2 else 30
    who = f"caller{index:02d}-{mode}"
    try:
        caller, door = board_calls[index]
        done = start_screens(caller, level)
        far = done and search_and_long_view(caller, level)
        if done:
            leave(caller, far)
        status = door.gone_within(WAIT_SECONDS)
        results[index] = done and status == 0
        if status != 0:
            fail(who, f"exit status {status}")
        caller.sock.close()
    except Exception as error:  # a broken connection or the like: this caller failed
        fail(who, repr(error))


before = listing_sums()
board = Board()
for mode in ("plain", "telnet", "door32"):
    for level in (29, 30):
        drop_mid_screen(board, mode, level)

board_calls = [board.call(f"caller{i:02d}-{('plain', 'telnet', 'door32')[i % 3]}",
                          ("plain", "telnet", "door32")[i % 3], 29 if i % 2 else 30)
               for i in range(20)]
results = [False] * 20
threads = [threading.Thread(target=full_call, args=(board, i, results)) for i in range(20)]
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
PYTHON
