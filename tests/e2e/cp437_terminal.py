#!/usr/bin/env python3
"""A code page 437 terminal in a UTF-8 one, as `luit -encoding CP437` makes it where luit has
the code page's table: runs the command on a pseudo-terminal of the same size, shows what it
writes as code page 437 characters (0x80-0xFF as the PC's glyphs; ASCII and the escape
sequences unchanged), and passes the keys on as they are.
Usage: cp437_terminal.py COMMAND [ARGUMENT...]"""
import fcntl, os, pty, select, sys, termios, tty

pid, master = pty.fork()
if pid == 0:
    os.execvp(sys.argv[1], sys.argv[1:])
size = fcntl.ioctl(0, termios.TIOCGWINSZ, b"\0" * 8)
fcntl.ioctl(master, termios.TIOCSWINSZ, size)
saved = termios.tcgetattr(0)
tty.setraw(0)
try:
    while True:
        ready, _, _ = select.select([0, master], [], [])
        if master in ready:
            try:
                data = os.read(master, 4096)
            except OSError:
                break
            if not data:
                break
            os.write(1, data.decode("cp437").encode("utf-8"))
        if 0 in ready:
            data = os.read(0, 4096)
            if not data:
                break
            os.write(master, data)
finally:
    termios.tcsetattr(0, termios.TCSADRAIN, saved)
_, status = os.waitpid(pid, 0)
sys.exit(os.waitstatus_to_exitcode(status))
