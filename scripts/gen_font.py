#!/usr/bin/env python3
"""Builds data/ui_font.inc, the program's 256-glyph 8x16 screen font; with
--plain data/font_8x16.inc and with --height 8 data/font_8x8.inc, the
adapter's own code page 437 fonts of the two text modes, which a window
draws where the program's font is not loaded.

Every code keeps its usual code page 437 shape, taken from the VGA-style
console fonts of the Debian package console-setup-linux (licence in
data/ui_font.LICENSE); in ui_font.inc the codes the interface draws are
replaced by the pictures below.

    apt-get download console-setup-linux && dpkg -x console-setup-linux_*.deb x
    scripts/gen_font.py x/usr/share/consolefonts > data/ui_font.inc
    scripts/gen_font.py --plain x/usr/share/consolefonts > data/font_8x16.inc
    scripts/gen_font.py --height 8 x/usr/share/consolefonts > data/font_8x8.inc
"""
import gzip
import struct
import sys
from pathlib import Path

# Searched in this order: the first covers nearly all of code page 437, the
# second fills the few letters it lacks. A font's table also lists stand-in
# shapes (a single line for a double one); a glyph whose own first code point
# matches is preferred over such a stand-in.
SOURCE_FONTS = ["FullGreek-VGA{}.psf.gz", "Uni2-VGA{}.psf.gz"]

LOW = "\u0000☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
CP437 = list(LOW) + [chr(c) for c in range(32, 127)] + ["⌂"] + list(bytes(range(128, 256)).decode("cp437"))
# Same shape under another code point in the source fonts.
ALIASES = {"►": ["\u25b6", "\u25b8"], "◄": ["\u25c0", "\u25c2"]}


def load_psf1(path, want):
    data = gzip.open(path).read()
    if data[:2] != b"\x36\x04":
        raise SystemExit(f"{path}: not a PSF1 font")
    mode, height = data[2], data[3]
    if height != want:
        raise SystemExit(f"{path}: glyphs are {height} lines high, want {want}")
    count = 512 if mode & 1 else 256
    glyphs = [data[4 + i * height: 4 + (i + 1) * height] for i in range(count)]
    own, standin = {}, {}
    if mode & 2:
        pos = 4 + count * height
        for i in range(count):
            first = True
            while True:
                (u,) = struct.unpack_from("<H", data, pos)
                pos += 2
                if u == 0xFFFF:
                    break
                if u != 0xFFFE:
                    (own if first else standin).setdefault(u, glyphs[i])
                    first = False
    return own, standin


def picture(art, width):
    """Rows of '#' and '.' -> list of 16 integers, bit (width-1) leftmost."""
    rows = [r for r in art.strip("\n").split("\n")]
    assert len(rows) == 16, rows
    out = []
    for r in rows:
        r = r.strip()
        assert len(r) == width, r
        out.append(int(r.replace("#", "1").replace(".", "0"), 2))
    return out


def cells(rows, width):
    """Split a picture into 8-pixel cells, leftmost first."""
    n = width // 8
    return [bytes((r >> (8 * (n - 1 - k))) & 0xFF for r in rows) for k in range(n)]


def inverse(glyph):
    return bytes(b ^ 0xFF for b in glyph)


BOX = """
################
#..............#
#..............#
#..............#
#..............#
#..............#
#..##########..#
#..##########..#
#..##########..#
#..............#
#..............#
#..............#
#..............#
#..............#
#..............#
################
"""
RIGHT_ARROW = """
################
#..............#
#..............#
#.......#......#
#.......##.....#
#.......###....#
#..#########...#
#..##########..#
#..#########...#
#.......###....#
#.......##.....#
#.......#......#
#..............#
#..............#
#..............#
################
"""
LEFT_ARROW = """
################
#..............#
#..............#
#......#.......#
#.....##.......#
#....###.......#
#...#########..#
#..##########..#
#...#########..#
#....###.......#
#.....##.......#
#......#.......#
#..............#
#..............#
#..............#
################
"""
BROWSE = """
################
#..............#
#..............#
#..............#
#..............#
#.###########..#
#..#########...#
#...#######....#
#....#####.....#
#.....###......#
#......#.......#
#..............#
#..............#
#..............#
#..............#
################
"""
UP_ARROW = """
################
#..............#
#......#.......#
#.....###......#
#....#####.....#
#...#######....#
#..#########...#
#.###########..#
#.....###......#
#.....###......#
#.....###......#
#.....###......#
#.....###......#
#..............#
#..............#
################
"""
CHECK_TICKED = """
................
.##############.
.#...........##.
.#...........##.
.#.........#.##.
.#........##.##.
.#.......##..##.
.#.#....##...##.
.#.##..##....##.
.#..####.....##.
.#...##......##.
.#...........##.
.#...........##.
.##############.
.##############.
................
"""
RADIO_SELECTED = """
.....#####......
...##.....##....
..#.........#...
.#...........#..
.#....###....#..
#....#####....#.
#...#######...#.
#...#######...#.
#...#######...#.
#....#####....#.
.#....###....#..
.#...........#..
..#.........#...
...##.....##....
.....#####......
................
"""
FILE = """
................
................
.##############.
.#............#.
.##############.
.#............#.
.#............#.
.#............#.
.#............#.
.#............#.
.#............#.
.#............#.
.#............#.
.##############.
................
................
"""
FOLDER = """
................
................
.#######........
.#......#.......
.##############.
.#............#.
.#............#.
.#............#.
.#............#.
.#............#.
.#............#.
.#............#.
.#............#.
.##############.
................
................
"""
PAS_FILE = """
................
..########......
..#......##.....
..#......#.#....
..#......#..#...
..#......#####..
..#..........#..
..#.######...#..
..#..........#..
..#.########.#..
..#..........#..
..#.#######..#..
..#..........#..
..#.#####....#..
..############..
................
"""
DRIVE = """
........................
........................
........................
.######################.
.#...................##.
.#...................##.
.#...................##.
.#..##############...##.
.#...................##.
.#...................##.
.#...................##.
.######################.
.######################.
........................
........................
........................
"""


def empty_box(art):
    """The ticked check box without its tick, the radio button without its disc."""
    rows = art.strip("\n").split("\n")
    return "\n".join(rows)


def interface_glyphs():
    g = {}
    g[0xBD] = bytes([0x80] * 16)                 # window's left edge
    g[0xD0] = bytes([0xFF] + [0] * 15)           # below the lower-left corner
    g[0xDF] = bytes([0xFF] * 7 + [0] * 9)        # shadow, seven lines of sixteen
    g[0xD9] = bytes([0xFF] * 16)                 # progress bar

    def swapped(a, b, art):
        left, right = cells(picture(art, 16), 16)
        g[a] = left
        g[b] = inverse(right)   # drawn after the "~", so stored inverted

    def plain(codes, art, width):
        for code, cell in zip(codes, cells(picture(art, width), width)):
            g[code] = cell

    swapped(0xD8, 0xF3, BOX)
    swapped(0xD6, 0xED, BROWSE)
    swapped(0xD3, 0xEA, UP_ARROW)
    swapped(0xD7, 0xEF, "\n".join(reversed(UP_ARROW.strip("\n").split("\n"))))
    swapped(0xDE, 0xF3, LEFT_ARROW)
    swapped(0xD8, 0xF2, RIGHT_ARROW)
    plain((0xD2, 0xB9), CHECK_TICKED, 16)
    clear_box = [r if i < 2 or i > 12 else ".#...........##." for i, r in enumerate(CHECK_TICKED.strip("\n").split("\n"))]
    plain((0xCD, 0xFD), "\n".join(clear_box), 16)
    plain((0xDD, 0xF7), RADIO_SELECTED, 16)
    ring = RADIO_SELECTED.strip("\n").split("\n")
    ring = [r[0] + r[1:14].replace("#", ".") + r[14:] if 4 <= i <= 10 else r for i, r in enumerate(ring)]
    # the ring's own pixels on rows 4-10 sit in columns 0/1 and 13/14
    plain((0xD1, 0xF5), "\n".join(ring), 16)
    plain((0xCA, 0xE4), PAS_FILE, 16)
    plain((0xC6, 0xE2), FILE, 16)
    plain((0xC6, 0xE0), FOLDER, 16)
    plain((0xCB, 0xCC, 0xE5), DRIVE, 24)
    return g


def write(command, font, height):
    print(f"// Generated by {command}; do not edit. 256 glyphs, {height} lines each.")
    for code, glyph in enumerate(font):
        print(", ".join(f"0x{b:02X}" for b in glyph) + f",  // {code:02X}")


def halved(code, directory):
    """A few signs (₧ ⌐ ∞ ∩ ≡) are in no 8-line console font: the 16-line
    glyph with each pair of lines joined."""
    ch = CP437[code]
    for name in SOURCE_FONTS:
        own, standin = load_psf1(directory / name.format(16), 16)
        tall = own.get(ord(ch)) or standin.get(ord(ch))
        if tall:
            return bytes(tall[2 * i] | tall[2 * i + 1] for i in range(8))
    return None


def main():
    args = sys.argv[1:]
    height, plain = 16, False
    if args[:1] == ["--plain"]:
        plain, args = True, args[1:]
    elif args[:2] == ["--height", "8"]:
        height, plain, args = 8, True, args[2:]
    if len(args) != 1:
        raise SystemExit(__doc__)
    fonts = [load_psf1(Path(args[0]) / name.format(height), height) for name in SOURCE_FONTS]
    font = []
    for code, ch in enumerate(CP437):
        glyph = None
        if code in (0x00, 0x20, 0xFF):
            glyph = bytes(height)
        else:
            tables = [own for own, _ in fonts] + [standin for _, standin in fonts]
            for table in tables:
                for cp in [ch] + ALIASES.get(ch, []):
                    if ord(cp) in table:
                        glyph = table[ord(cp)]
                        break
                if glyph:
                    break
        if glyph is None and height == 8:
            glyph = halved(code, Path(args[0]))
        if glyph is None:
            raise SystemExit(f"no glyph for code {code:#04x} ({ch})")
        font.append(glyph)
    if plain:
        option = "--plain" if height == 16 else "--height 8"
        write(f"scripts/gen_font.py {option}", font, height)
        return
    shared = {}
    for code, glyph in interface_glyphs().items():
        if code in shared and shared[code] != glyph:
            raise SystemExit(f"pictures disagree on the shared cell {code:#04x}")
        shared[code] = glyph
        font[code] = glyph
    write("scripts/gen_font.py", font, height)


if __name__ == "__main__":
    main()
