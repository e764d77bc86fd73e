#!/usr/bin/env python3
# with_terminal.py LOG COMMAND [ARG...]: runs COMMAND as `make test` typed at a terminal runs it:
# in a session of its own whose controlling terminal is a new pseudo-terminal, in that
# terminal's foreground process group, with the terminal as standard input; its standard output
# and error go to LOG (as ctest takes them). Exits with COMMAND's status (128 + N for signal N),
# or 3 when COMMAND left the terminal's modes changed (raw, or without echo).
import fcntl
import os
import select
import sys
import termios


def main():
    log, command = sys.argv[1], sys.argv[2:]
    master, slave = os.openpty()
    modes = termios.tcgetattr(master)
    out = os.open(log, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    pid = os.fork()
    if pid == 0:
        os.close(master)
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        os.dup2(slave, 0)
        os.dup2(out, 1)
        os.dup2(out, 2)
        os.close(slave)
        os.close(out)
        os.execvp(command[0], command)
    os.close(slave)
    os.close(out)
    # Whatever is written to the terminal is read and dropped, so that no writer blocks on it.
    # (Once no process holds the terminal any more, reading it fails: then only the wait is left.)
    while True:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            break
        ready, _, _ = select.select([master], [], [], 0.2)
        try:
            if ready and not os.read(master, 65536):
                raise OSError
        except OSError:
            _, status = os.waitpid(pid, 0)
            break
    left = termios.tcgetattr(master)
    os.close(master)
    if left != modes:
        print(f"with_terminal: {command[0]} left the terminal's modes changed", file=sys.stderr)
        sys.exit(3)
    sys.exit(os.waitstatus_to_exitcode(status) if os.WIFEXITED(status) else 128 + os.WTERMSIG(status))


main()
