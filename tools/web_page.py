#!/usr/bin/env python3
# Builds kestrova-web's page as it is served: the font cut down to the characters a call can show
# (code page 437's glyphs and whatever the page's own files write) as WOFF2, each file's name in
# the page given its version (?v=, the hash kestrova-web checks before it lets a browser keep a
# file for good), and each file but the font precompressed beside itself (.gz and .br).
#
#   tools/web_page.py --page SRC_PAGE_DIR --xterm XTERM_PACKAGE_DIR [--font TTF] --out OUT_DIR
import argparse
import gzip
import io
import re
import sys
from pathlib import Path

import brotli
from fontTools import subset
from fontTools.ttLib import TTFont

FONT_NAME = "DejaVuSansMono.woff2"
# Code page 437's glyphs for the control codes 0x01-0x1f and 0x7f, which Python's cp437 codec
# keeps as controls; the rest of the code page comes from the codec.
CP437_CONTROL_GLYPHS = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂"
# The order matters: a file's version is taken after the names in it were given theirs.
# The font's line, in ems: DejaVu Sans Mono's own is 1.164, which leaves a phone on its side
# (331 px high) less than 7 px a character; the frames' characters are drawn to the new line.
LINE_HEIGHT = 1.05
FRAME_CHARACTERS = range(0x2500, 0x25A0)  # box drawing, block elements
VERSIONED_ORDER = [FONT_NAME, "favicon.svg", "xterm.css", "kestrova-web.css", "xterm.js",
                   "kestrova-web.js", "index.html"]


def page_version(body: bytes) -> str:
    """FNV-1a of 64 bits, in 16 hexadecimal digits: kestrova-web computes the same."""
    value = 0xCBF29CE484222325
    for byte in body:
        value = ((value ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return f"{value:016x}"


def font_characters(page_texts):
    characters = {chr(code) for code in range(0x20, 0x7F)}
    characters |= set(bytes(range(0x80, 0x100)).decode("cp437"))
    characters |= set(CP437_CONTROL_GLYPHS)
    for text in page_texts:
        characters |= {c for c in text if ord(c) > 0x7E}
    return characters


def cut_font(ttf: Path, characters) -> bytes:
    options = subset.Options()
    options.flavor = "woff2"
    options.layout_features = []  # a terminal draws one glyph a cell: no ligatures, no kerning
    options.hinting = False       # browsers that draw at phone sizes ignore it; a third the size
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6, 13, 14]  # names, copyright and licence kept
    options.notdef_outline = True
    font = TTFont(str(ttf))
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[ord(c) for c in characters])
    subsetter.subset(font)
    tighten_lines(font)
    out = io.BytesIO()
    font.flavor = "woff2"
    font.save(out)
    return out.getvalue()


def tighten_lines(font):
    """The font's ascent and descent cut to LINE_HEIGHT (in proportion); the frames' glyphs,
    drawn from the old descent to the old ascent so that they join, scaled to the new ones."""
    hhea, os2 = font["hhea"], font["OS/2"]
    old = hhea.ascent - hhea.descent
    new = round(font["head"].unitsPerEm * LINE_HEIGHT)
    scale = new / old
    ascent = round(hhea.ascent * scale)
    descent = new - ascent
    hhea.ascent, hhea.descent, hhea.lineGap = ascent, -descent, 0
    os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap = ascent, -descent, 0
    os2.usWinAscent, os2.usWinDescent = ascent, descent
    if os2.version >= 4:
        os2.fsSelection |= 1 << 7  # USE_TYPO_METRICS: the same line everywhere
    glyf = font["glyf"]
    for code, name in font.getBestCmap().items():
        glyph = glyf[name]
        if code in FRAME_CHARACTERS and glyph.numberOfContours > 0:
            glyph.coordinates.scale((1, scale))
            glyph.coordinates.toInt()
            glyph.recalcBounds(glyf)


def give_versions(text: str, versions) -> str:
    """Each "/NAME" of a file of the page (in src="", href="" or url("")) as "/NAME?v=VERSION"."""
    for name, version in versions.items():
        text = re.sub(r'(["(])/' + re.escape(name) + r'([")])',
                      lambda m: f"{m.group(1)}/{name}?v={version}{m.group(2)}", text)
    return text


def write_with_compressed(out: Path, name: str, body: bytes):
    (out / name).write_bytes(body)
    if name.endswith(".woff2"):
        return  # compressed already, in its own way
    (out / f"{name}.gz").write_bytes(gzip.compress(body, compresslevel=9, mtime=0))
    (out / f"{name}.br").write_bytes(brotli.compress(body, quality=11))


def main():
    parser = argparse.ArgumentParser(description="Build kestrova-web's page as it is served.")
    parser.add_argument("--page", type=Path, required=True, help="the page's own files")
    parser.add_argument("--xterm", type=Path, required=True, help="the @xterm/xterm package")
    parser.add_argument("--font", type=Path, help="the TrueType font to cut down (optional)")
    parser.add_argument("--out", type=Path, required=True)
    args = parser.parse_args()

    files = {name: (args.page / name).read_bytes()
             for name in ("index.html", "kestrova-web.js", "kestrova-web.css", "favicon.svg")}
    files["xterm.js"] = (args.xterm / "lib" / "xterm.js").read_bytes()
    files["xterm.css"] = (args.xterm / "css" / "xterm.css").read_bytes()
    if args.font and args.font.is_file():
        own_texts = [files[name].decode("utf-8")
                     for name in ("index.html", "kestrova-web.js", "kestrova-web.css")]
        files[FONT_NAME] = cut_font(args.font, font_characters(own_texts))

    args.out.mkdir(parents=True, exist_ok=True)
    versions = {}
    for name in VERSIONED_ORDER:
        if name not in files:
            continue
        body = files[name]
        if name.endswith((".css", ".html")):
            body = give_versions(body.decode("utf-8"), versions).encode("utf-8")
        if name != "index.html":
            versions[name] = page_version(body)
        write_with_compressed(args.out, name, body)
    return 0


if __name__ == "__main__":
    sys.exit(main())
