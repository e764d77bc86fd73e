#!/usr/bin/python3
# Renders a terminal screen captured with `tmux capture-pane -p -e` (text with SGR colour codes)
# as a PNG in the 16 colours of the PC text screen, one font cell per character.
# Needs Debian's python3-pil and fonts-dejavu-core.
import argparse
import re

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
# The PC's 16 text colours, as a VGA card shows them.
PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]
# SGR colour numbers 0-7 (black, red, green, yellow, blue, magenta, cyan, white) as PC colours.
ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]
SGR = re.compile(r"\x1b\[([0-9;:]*)m")


class Pen:
    """The SGR state while a captured line is read; the terminal's defaults are 7 on 0."""

    def __init__(self):
        self.reset()

    def reset(self):
        self.fg, self.bg, self.bold, self.reverse = None, None, False, False

    def apply(self, codes):
        for code in codes:
            if code == 0:
                self.reset()
            elif code == 1:
                self.bold = True
            elif code == 22:
                self.bold = False
            elif code == 7:
                self.reverse = True
            elif code == 27:
                self.reverse = False
            elif 30 <= code <= 37:
                self.fg = ANSI_TO_PC[code - 30]
            elif code == 39:
                self.fg = None
            elif 40 <= code <= 47:
                self.bg = ANSI_TO_PC[code - 40]
            elif code == 49:
                self.bg = None
            elif 90 <= code <= 97:
                self.fg = ANSI_TO_PC[code - 90] + 8
            elif 100 <= code <= 107:
                self.bg = ANSI_TO_PC[code - 100] + 8

    def colours(self):
        fg = 7 if self.fg is None else self.fg
        bg = 0 if self.bg is None else self.bg
        if self.bold and fg < 8:
            fg += 8
        return (bg, fg) if self.reverse else (fg, bg)


def read_cells(text, rows, columns):
    """The screen as rows of (character, foreground, background)."""
    pen = Pen()
    screen = []
    for line in text.split("\n")[:rows]:
        cells, i = [], 0
        while i < len(line):
            match = SGR.match(line, i)
            if match:
                pen.apply([int(c) if c else 0 for c in re.split("[;:]", match.group(1))])
                i = match.end()
                continue
            if line[i] == "\x1b":
                i += 1
                continue
            fg, bg = pen.colours()
            cells.append((line[i], fg, bg))
            i += 1
        # Cells beyond what the capture holds are blank, in the default colours.
        cells += [(" ", 7, 0)] * (columns - len(cells))
        screen.append(cells[:columns])
    while len(screen) < rows:
        screen.append([(" ", 7, 0)] * columns)
    return screen


def render(screen, path, size):
    font = ImageFont.truetype(FONT, size)
    ascent, descent = font.getmetrics()
    width, height = round(font.getlength("M")), ascent + descent
    margin = width
    image = Image.new("RGB", (len(screen[0]) * width + 2 * margin, len(screen) * height + 2 * margin),
                      PALETTE[0])
    draw = ImageDraw.Draw(image)
    for r, cells in enumerate(screen):
        for c, (char, fg, bg) in enumerate(cells):
            x, y = margin + c * width, margin + r * height
            draw.rectangle([x, y, x + width - 1, y + height - 1], fill=PALETTE[bg])
            if char != " ":
                draw.text((x, y), char, font=font, fill=PALETTE[fg])
    image.save(path, optimize=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("capture", help="file written by tmux capture-pane -p -e")
    parser.add_argument("png", help="the picture to write")
    parser.add_argument("--rows", type=int, default=25)
    parser.add_argument("--columns", type=int, default=80)
    parser.add_argument("--size", type=int, default=16, help="font size in pixels")
    args = parser.parse_args()
    with open(args.capture, encoding="utf-8") as capture:
        screen = read_cells(capture.read(), args.rows, args.columns)
    render(screen, args.png, args.size)


if __name__ == "__main__":
    main()
