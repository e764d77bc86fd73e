"""Helpers of the board tests: a board's listening socket on 127.0.0.1, a caller on it with
just enough of a terminal for the renderer's output (the telnet commands taken out, and agreed
to where the caller is told to), the door started for the call, and the door files."""

import fcntl
import os
import pty
import select
import socket
import subprocess
import sys
import termios
import threading
import time

IAC, WILL, WONT, DO, DONT, SB, SE = 255, 251, 252, 253, 254, 250, 240
WAIT_SECONDS = 15


class Screen:
    """Cursor moves, clears and text of the renderer's output, as code page 437."""

    def __init__(self):
        self.rows = [[" "] * 80 for _ in range(25)]
        self.row, self.col = 0, 0
        self.pending = b""

    def feed(self, data):
        data = self.pending + data
        self.pending = b""
        i = 0
        while i < len(data):
            b = data[i]
            if b == 0x1B:
                end = self.sequence_end(data, i)
                if end is None:
                    self.pending = data[i:]
                    return
                self.control(data[i:end])
                i = end
                continue
            if b not in (13, 10) and self.row < 25 and self.col < 80:
                self.rows[self.row][self.col] = bytes([b]).decode("cp437")
                self.col += 1
            i += 1

    @staticmethod
    def sequence_end(data, i):
        if i + 1 >= len(data):
            return None
        if data[i + 1] != ord("["):
            return i + 2
        j = i + 2
        while j < len(data) and not (0x40 <= data[j] <= 0x7E):
            j += 1
        return j + 1 if j < len(data) else None

    def control(self, seq):
        if len(seq) < 3 or seq[1] != ord("["):
            return
        final, params = chr(seq[-1]), seq[2:-1].decode("ascii", "replace")
        if final == "H":
            parts = (params.split(";") + ["1", "1"])[:2]
            self.row, self.col = int(parts[0] or 1) - 1, int(parts[1] or 1) - 1
        elif final == "J" and params == "2":
            self.rows = [[" "] * 80 for _ in range(25)]

    def text(self, row, col, width):
        return "".join(self.rows[row - 1][col - 1:col - 1 + width])

    def contains(self, wanted):
        return any(wanted in "".join(r) for r in self.rows)


# Where a telnet reader is in the stream: text, after IAC, after a verb (its option comes
# next), inside a subnegotiation, after IAC inside one.
TEXT, COMMAND, OPTION, SUBNEGOTIATION, SUBNEGOTIATION_IAC = range(5)
VERBS = (WILL, WONT, DO, DONT)
# A client agreeing to an offer or a request: DO for WILL, WILL for DO.
AGREEMENT = {WILL: DO, DO: WILL}


class TelnetReader:
    """Takes telnet commands out of the door's bytes, across reads: the option commands are
    kept in `commands` as (verb, option), subnegotiations are skipped, IAC IAC is one 255."""

    def __init__(self):
        self.state, self.verb = TEXT, 0
        self.commands = []

    def text_of(self, data):
        out = bytearray()
        for b in data:
            if self.state == TEXT:
                if b == IAC:
                    self.state = COMMAND
                else:
                    out.append(b)
            elif self.state == COMMAND:
                if b == IAC:
                    out.append(b)
                    self.state = TEXT
                elif b in VERBS:
                    self.verb, self.state = b, OPTION
                elif b == SB:
                    self.state = SUBNEGOTIATION
                else:
                    self.state = TEXT
            elif self.state == OPTION:
                self.commands.append((self.verb, b))
                self.state = TEXT
            elif self.state == SUBNEGOTIATION:
                self.state = SUBNEGOTIATION_IAC if b == IAC else SUBNEGOTIATION
            elif self.state == SUBNEGOTIATION_IAC:
                self.state = TEXT if b == SE else SUBNEGOTIATION
        return bytes(out)


class Caller:
    """One caller; with `telnet`, telnet commands are taken out of what comes and kept in
    `commands`, and with `agree` each offer or request of the door is agreed to at once, as a
    telnet client that takes every option would."""

    def __init__(self, sock, telnet=True, agree=False):
        self.sock, self.telnet, self.agree = sock, telnet, agree
        self.screen = Screen()
        self.telnet_reader = TelnetReader()
        self.raw = b""      # every byte received

    @property
    def commands(self):
        """The (verb, option) commands received."""
        return self.telnet_reader.commands

    def text_of(self, data):
        if not self.telnet:
            return data
        seen = len(self.commands)
        text = self.telnet_reader.text_of(data)
        for verb, option in self.commands[seen:]:
            if self.agree and verb in AGREEMENT:
                self.send(bytes([IAC, AGREEMENT[verb], option]))
        return text

    def pump(self, timeout):
        ready, _, _ = select.select([self.sock], [], [], timeout)
        if not ready:
            return True
        try:
            data = self.sock.recv(65536)
        except ConnectionResetError:
            return False
        if not data:
            return False
        self.raw += data
        self.screen.feed(self.text_of(data))
        return True

    def wait_anywhere(self, text, seconds=WAIT_SECONDS):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.screen.contains(text):
                return True
            if not self.pump(0.05):
                return self.screen.contains(text)
        return False

    def wait_row(self, row, col, text, seconds=WAIT_SECONDS):
        """True when the row shows the text at the column within the time."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.screen.text(row, col, len(text)) == text:
                return True
            if not self.pump(0.05):
                break
        return self.screen.text(row, col, len(text)) == text

    def wait_closed(self, seconds):
        """True when the door closes the line within the time."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if not self.pump(0.2):
                return True
        return False

    def send(self, data):
        self.sock.sendall(data)

    def key(self, text):
        self.sock.sendall(text.encode("latin-1"))


def write_lines(path, lines):
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("latin-1"))


def dorinfo_lines(first, last, level, minutes):
    return ["RBBS-PC", "SYSOP", "NAME", "COM0", "0 BAUD,N,8,1", "0", first, last,
            "PORTLAND, OR", "1", str(level), str(minutes), "-1"]


def door32_lines(handle, name, level, minutes, node, alias="HANDLE"):
    return ["2", str(handle), "38400", "TEST BOARD", "1", name, alias, str(level),
            str(minutes), "1", str(node)]


def doorsys_lines(node, name, level, minutes, graphics="GR"):
    lines = ["COM1:", "38400", "8", str(node), "38400", "Y", "N", "Y", "Y", name, "SALEM, OR",
             "503 555-0100", "503 555-0101", "SECRET", str(level), "12", "01/02/26", "3600",
             str(minutes), graphics]
    return lines + ["0"] * (52 - len(lines))


class Board:
    """A listening socket; each call is an accepted connection handed to a door."""

    def __init__(self, kestrova, directory):
        self.kestrova, self.directory = kestrova, directory
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        # Calls placed from several threads take turns: each accept must be its own connection.
        self.placing = threading.Lock()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(16)
        self.port = self.listener.getsockname()[1]

    def call(self, args, on_socket=None, stderr=None, stdout=None, cwd=None, telnet=True,
             caller=Caller):
        """Starts the door for a new caller: with `on_socket` (a function of the socket's
        handle writing the door file) the socket is handed over by number (and the door's
        standard output is `stdout`), otherwise it is the door's standard input and output.
        The caller's end is `caller(socket, telnet)`."""
        with self.placing:
            client = socket.create_connection(("127.0.0.1", self.port), timeout=WAIT_SECONDS)
            conn, _ = self.listener.accept()
        if on_socket is not None:
            on_socket(conn.fileno())
            process = subprocess.Popen([self.kestrova] + args, cwd=cwd or self.directory,
                                       stdin=subprocess.DEVNULL,
                                       stdout=stdout or subprocess.DEVNULL,
                                       stderr=stderr or subprocess.DEVNULL,
                                       pass_fds=(conn.fileno(),), close_fds=True)
        else:
            process = subprocess.Popen([self.kestrova] + args, cwd=cwd or self.directory,
                                       stdin=conn, stdout=conn,
                                       stderr=stderr or subprocess.DEVNULL, close_fds=True)
        conn.close()
        return caller(client, telnet), process


def exit_status(process, seconds):
    try:
        return process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return None


def log_lines(path):
    """The log's lines without their date and time, and durations as D."""
    import re
    if not os.path.exists(path):
        return []
    lines = []
    with open(path, encoding="ascii", errors="replace") as f:
        for line in f.read().splitlines():
            line = re.sub(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d ", "", line)
            lines.append(re.sub(r" after \d+:\d\d:\d\d,", " after D,", line))
    return lines


class PortBoard:
    """A board that offers a port instead of handing a socket over, as ENiGMA½'s `io: socket`
    does: for each call it listens on 127.0.0.1 on a port of the system's choosing, writes a
    DOOR32.SYS that says telnet (line 1 2) but names no socket (line 2 -1), and starts the door
    on a terminal of its own (a pty: standard input, output and error), with {srvPort} and
    {dropFilePath} in its arguments replaced. The first connection to the port is the door's,
    and the caller's bytes go over it as they come, telnet commands and all."""

    def __init__(self, kestrova, directory):
        self.kestrova, self.directory = kestrova, directory

    def call(self, args, door_file, name, level, minutes, node, telnet=True):
        """Starts the door; returns the caller on the door's connection (None when the door
        never connected), the process and the pty's end the board reads."""
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)
        port = listener.getsockname()[1]
        write_lines(door_file, ["2", "-1", "57600", "TEST BOARD", "1", name, "HANDLE",
                                str(level), str(minutes), "1", str(node)])
        words = [a.replace("{srvPort}", str(port)).replace("{dropFilePath}", door_file)
                 for a in args]
        board_end, door_end = pty.openpty()

        def own_terminal():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        process = subprocess.Popen([self.kestrova] + words, cwd=self.directory,
                                   stdin=door_end, stdout=door_end, stderr=door_end,
                                   start_new_session=True, preexec_fn=own_terminal,
                                   close_fds=True)
        os.close(door_end)
        listener.settimeout(WAIT_SECONDS)
        try:
            conn, _ = listener.accept()
        except socket.timeout:
            conn = None
        listener.close()
        return (Caller(conn, telnet) if conn else None), process, board_end


def pty_output(board_end):
    """What the door wrote to its terminal, once it has ended."""
    data = b""
    while True:
        ready, _, _ = select.select([board_end], [], [], 0)
        if not ready:
            return data
        try:
            chunk = os.read(board_end, 65536)
        except OSError:  # the door's end is closed
            return data
        if not chunk:
            return data
        data += chunk


class Checks:
    """The checks of a test script, from several threads at once too: each printed as it is
    made and the failed ones kept; folders for the calls under the script's work directory."""

    def __init__(self, work):
        self.work = work
        self.failures = []
        self.lock = threading.Lock()

    def check(self, who, good, text):
        with self.lock:
            print(f"{'ok' if good else 'FAIL'}: {who}: {text}", flush=True)
            if not good:
                self.failures.append(f"{who}: {text}")

    def folder(self, name):
        path = os.path.join(self.work, name)
        os.makedirs(path, exist_ok=True)
        return path

    def finish(self):
        """Ends the script: status 1 when a check failed."""
        if self.failures:
            print(f"{len(self.failures)} check(s) failed")
            sys.exit(1)
        print("all checks passed")
