# One settled snapshot of the e2e pane (used by lib.sh's `snap`): waits until the program has
# read every key typed so far and two captures 0.1 s apart agree, then writes the rows' text and
# their cells' PC colours.
#   python3 snap.py SOCKET TARGET TEXT_FILE CELLS_FILE SECONDS
import fcntl
import os
import re
import struct
import subprocess
import sys
import termios
import time

socket, target, text_file, cells_file, seconds = sys.argv[1:6]
deadline = time.monotonic() + float(seconds)


def tmux(*args):
    return subprocess.run(["tmux", "-u", "-L", socket, *args], check=True, capture_output=True,
                          text=True, encoding="utf-8", errors="replace").stdout


def unread_input_bytes(tty):
    # Bytes typed into the pane that its program has not read yet (raw mode counts every byte;
    # a shell's cooked mode counts finished lines only, which is what it will read next).
    try:
        fd = os.open(tty, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
    except OSError:
        return 0
    try:
        return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]
    except OSError:
        return 0
    finally:
        os.close(fd)


tty = tmux("display-message", "-p", "-t", target, "#{pane_tty}").strip()
while unread_input_bytes(tty) > 0 and time.monotonic() < deadline:
    time.sleep(0.02)

previous = None
while True:
    current = tmux("capture-pane", "-t", target, "-p", "-e", "-N")
    if current == previous or time.monotonic() >= deadline:
        break
    previous = current
    time.sleep(0.1)

# Colours are PC colour numbers: foreground 0-15 (16-31 when blinking) and background 0-7, read
# back from the SGR codes tmux reports; the terminal's default colours count as 7 on 0. One line
# per row of 80 cells, each cell "fg/bg" separated by blanks (blank cells "_/bg").
ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]
SGR = re.compile(r"\x1b\[([0-9;:]*)m")
fg, bg, bold, blink, reverse = None, None, False, False, False
cell_rows, text_rows = [], []
for line in current.split("\n")[:30]:
    cells, text, i = [], [], 0
    while i < len(line):
        if line[i] == "\x1b":
            m = SGR.match(line, i)
            if not m:
                i += 1
                continue
            codes = [int(c) if c else 0 for c in re.split("[;:]", m.group(1))]
            k = 0
            while k < len(codes):
                c = codes[k]
                if c == 0: fg, bg, bold, blink, reverse = None, None, False, False, False
                elif c == 1: bold = True
                elif c == 22: bold = False
                elif c == 5: blink = True
                elif c == 25: blink = False
                elif c == 7: reverse = True
                elif c == 27: reverse = False
                elif 30 <= c <= 37: fg = ANSI_TO_PC[c - 30]
                elif c == 39: fg = None
                elif 40 <= c <= 47: bg = ANSI_TO_PC[c - 40]
                elif c == 49: bg = None
                elif 90 <= c <= 97: fg = ANSI_TO_PC[c - 90] + 8
                elif 100 <= c <= 107: bg = ANSI_TO_PC[c - 100] + 8
                elif c in (38, 48) and k + 2 < len(codes) and codes[k + 1] == 5:
                    n = codes[k + 2]
                    v = ANSI_TO_PC[n % 8] + (8 if 8 <= n < 16 else 0) if n < 16 else n
                    if c == 38: fg = v
                    else: bg = v
                    k += 2
                k += 1
            i = m.end()
            continue
        f = 7 if fg is None else fg
        b = 0 if bg is None else bg
        if bold and f < 8: f += 8
        if reverse: f, b = b, f
        if blink: f += 16
        cells.append(("_" if line[i] == " " else str(f)) + "/" + str(b))
        text.append(line[i])
        i += 1
    cells += ["_/0"] * (80 - len(cells))
    cell_rows.append(" ".join(cells[:80]))
    text_rows.append("".join(text).rstrip(" "))
while text_rows and text_rows[-1] == "":
    text_rows.pop()
with open(cells_file, "w", encoding="utf-8") as f:
    f.write("\n".join(cell_rows) + "\n")
with open(text_file, "w", encoding="utf-8") as f:
    f.write("\n".join(text_rows) + "\n")
