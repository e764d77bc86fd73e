#!/usr/bin/env python3
"""A telnet caller of the package's test that goes by what it reads: Debian's telnet, started
by COMMAND (in the container), each key sent once the texts before it have come.

    telnet_caller.py SECONDS STEP... -- COMMAND...

A STEP is a text to wait for ('A|B': whichever comes first; '~REGEX': a regular expression),
looked for in what came since the last keys (escape sequences taken out), or '=KEYS' to send
('\\r' for ENTER). What the caller read goes to standard output, as it came. A text that has
not come within SECONDS, or a call that ends before it, is said on standard error with the
last of what came, and the caller exits with 1."""

import os
import re
import select
import subprocess
import sys
import time

ESCAPES = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]")


def shown(raw):
    return ESCAPES.sub(b"", raw).replace(b"\r", b"").decode("latin-1")


class Call:
    def __init__(self, command):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT)
        self.raw = b""
        self.mark = 0  # where what came since the last keys starts
        self.ended = False

    def read(self, seconds):
        """What comes within `seconds` (less when the call ends)."""
        if self.ended:
            return
        ready, _, _ = select.select([self.process.stdout], [], [], max(0.0, seconds))
        if ready:
            data = os.read(self.process.stdout.fileno(), 65536)
            if data:
                self.raw += data
            else:
                self.ended = True

    def wait_for(self, step, seconds):
        deadline = time.monotonic() + seconds
        if step.startswith("~"):
            pattern = re.compile(step[1:])
            found = lambda text: pattern.search(text) is not None
        else:
            texts = step.split("|")
            found = lambda text: any(t in text for t in texts)
        while not found(shown(self.raw[self.mark:])):
            left = deadline - time.monotonic()
            if self.ended or left <= 0:
                why = "the call ended" if self.ended else "%d s went by" % seconds
                tail = shown(self.raw)[-600:].replace("\n", " ")
                sys.stderr.write("telnet caller: %s before [%s]; it read last: %s\n"
                                 % (why, step, tail))
                return False
            self.read(min(left, 1.0))
        return True

    def send(self, keys):
        self.process.stdin.write(keys.encode("latin-1"))
        self.process.stdin.flush()
        self.mark = len(self.raw)

    def close(self):
        """Hangs up: telnet ends at the end of its input; killed when it does not."""
        try:
            self.process.stdin.close()
        except OSError:
            pass
        deadline = time.monotonic() + 10
        while not self.ended and time.monotonic() < deadline:
            self.read(deadline - time.monotonic())
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


def main():
    seconds = float(sys.argv[1])
    split = sys.argv.index("--")
    steps, command = sys.argv[2:split], sys.argv[split + 1:]
    call = Call(command)
    ok = True
    for step in steps:
        if step.startswith("="):
            call.send(step[1:].replace("\\r", "\r"))
        elif not call.wait_for(step, seconds):
            ok = False
            break
    call.close()
    sys.stdout.buffer.write(call.raw)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
