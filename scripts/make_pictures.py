#!/usr/bin/python3
"""Builds the window icon and the link cursor from their pixel-art sources.

    make_pictures.py [--out-dir DIR] [--src-dir DIR]

Reads resources/codbar-icon-32.txt, resources/codbar-icon-16.txt and resources/hand-cursor.txt and
writes codbar.ico (a 32 x 32 and a 16 x 16 image) and hand.cur (32 x 32) as classic 16-colour
BMP-in-ICO files. The output depends only on the sources, so the committed binaries can be checked
by regenerating them and comparing byte for byte.

Source format: lines starting with '#' come first and form the legend, then one line per pixel row,
one character per pixel, top row first.
    # <c> <colour>      pixels drawn with character <c> use that entry of the 16-colour palette
    # <c> transparent   pixels drawn with <c> are left out by the AND mask
    # hotspot <x> <y>   the cursor's hotspot (cursor source only)
Any other '#' line is a free comment.
"""

import argparse
import pathlib
import struct
import sys

# The standard Windows 16-colour (VGA) palette, in palette order, as (red, green, blue).
PALETTE = [
    ("black", (0x00, 0x00, 0x00)),
    ("dark red", (0x80, 0x00, 0x00)),
    ("dark green", (0x00, 0x80, 0x00)),
    ("dark yellow", (0x80, 0x80, 0x00)),
    ("dark blue", (0x00, 0x00, 0x80)),
    ("dark magenta", (0x80, 0x00, 0x80)),
    ("dark cyan", (0x00, 0x80, 0x80)),
    ("light grey", (0xC0, 0xC0, 0xC0)),
    ("dark grey", (0x80, 0x80, 0x80)),
    ("red", (0xFF, 0x00, 0x00)),
    ("green", (0x00, 0xFF, 0x00)),
    ("yellow", (0xFF, 0xFF, 0x00)),
    ("blue", (0x00, 0x00, 0xFF)),
    ("magenta", (0xFF, 0x00, 0xFF)),
    ("cyan", (0x00, 0xFF, 0xFF)),
    ("white", (0xFF, 0xFF, 0xFF)),
]
COLOUR_INDEX = {name: index for index, (name, _) in enumerate(PALETTE)}
TRANSPARENT = None

ICON_TYPE = 1
CURSOR_TYPE = 2


class SourceError(Exception):
    pass


class Picture:
    """One image: a square grid of palette indices (None where transparent) and an optional hotspot."""

    def __init__(self, size, pixels, hotspot):
        self.size = size
        self.pixels = pixels
        self.hotspot = hotspot


def colour_from_name(words):
    name = " ".join(words).lower().replace("gray", "grey")
    if name == "transparent":
        return TRANSPARENT
    if name not in COLOUR_INDEX:
        raise KeyError(name)
    return COLOUR_INDEX[name]


def read_picture(path, size, want_hotspot):
    try:
        text = path.read_text(encoding="ascii")
    except FileNotFoundError:
        raise SourceError(f"{path}: file not found")
    except UnicodeDecodeError:
        raise SourceError(f"{path}: not plain ASCII text")

    legend = {}
    hotspot = None
    rows = []
    for number, line in enumerate(text.splitlines(), start=1):
        where = f"{path}:{number}"
        if line.startswith("#"):
            if rows:
                raise SourceError(f"{where}: legend line after the pixel rows")
            words = line[1:].split()
            if not words:
                continue
            if words[0] == "hotspot":
                if not want_hotspot:
                    raise SourceError(f"{where}: a hotspot only belongs in the cursor source")
                if hotspot is not None:
                    raise SourceError(f"{where}: second hotspot line")
                if len(words) != 3 or not all(w.isdigit() for w in words[1:]):
                    raise SourceError(f"{where}: expected '# hotspot <x> <y>'")
                hotspot = (int(words[1]), int(words[2]))
            elif len(words[0]) == 1:
                char = words[0]
                if char in legend:
                    raise SourceError(f"{where}: character '{char}' is defined twice")
                try:
                    legend[char] = colour_from_name(words[1:])
                except KeyError as unknown:
                    names = ", ".join(name for name, _ in PALETTE)
                    raise SourceError(
                        f"{where}: unknown colour '{unknown.args[0]}' for '{char}' "
                        f"(use transparent or one of: {names})")
            continue
        rows.append((where, line))

    if not legend:
        raise SourceError(f"{path}: no legend ('# <character> <colour>' lines)")
    if len(rows) != size:
        raise SourceError(f"{path}: {len(rows)} pixel rows, expected {size}")

    pixels = []
    for where, line in rows:
        if len(line) != size:
            raise SourceError(f"{where}: row is {len(line)} pixels wide, expected {size}")
        row = []
        for column, char in enumerate(line):
            if char not in legend:
                raise SourceError(
                    f"{where}: column {column + 1}: character '{char}' is not in the legend")
            row.append(legend[char])
        pixels.append(row)

    if want_hotspot:
        if hotspot is None:
            raise SourceError(f"{path}: missing '# hotspot <x> <y>' line")
        x, y = hotspot
        if x >= size or y >= size:
            raise SourceError(f"{path}: hotspot {x} {y} is outside the {size} x {size} picture")
        if pixels[y][x] is TRANSPARENT:
            raise SourceError(f"{path}: hotspot {x} {y} is on a transparent pixel")

    return Picture(size, pixels, hotspot)


def padded(row_bytes):
    return row_bytes + b"\0" * (-len(row_bytes) % 4)


def bitmap(picture):
    """BITMAPINFOHEADER, palette, 4 bpp XOR bitmap and 1 bpp AND mask, rows bottom-up."""
    size = picture.size
    xor_rows = []
    and_rows = []
    for row in reversed(picture.pixels):
        # Transparent pixels get colour 0 under a set mask bit, so the screen shows through.
        indices = [0 if p is TRANSPARENT else p for p in row]
        xor_rows.append(padded(bytes((indices[i] << 4) | indices[i + 1]
                                     for i in range(0, size, 2))))
        mask = bytearray((size + 7) // 8)
        for x, p in enumerate(row):
            if p is TRANSPARENT:
                mask[x // 8] |= 0x80 >> (x % 8)
        and_rows.append(padded(bytes(mask)))
    xor_bits = b"".join(xor_rows)
    and_bits = b"".join(and_rows)

    header = struct.pack("<IiiHHIIiiII",
                         40,                           # biSize
                         size, 2 * size,               # width; height covers XOR and AND
                         1, 4,                         # planes, bits per pixel
                         0,                            # BI_RGB
                         len(xor_bits) + len(and_bits),
                         0, 0,                         # no resolution
                         0, 0)                         # full palette, all colours important
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for _, (r, g, b) in PALETTE)
    return header + palette + xor_bits + and_bits


def container(kind, pictures):
    """ICONDIR, one ICONDIRENTRY per picture, then the bitmaps in the same order."""
    images = [bitmap(p) for p in pictures]
    offset = 6 + 16 * len(pictures)
    directory = struct.pack("<HHH", 0, kind, len(pictures))
    for picture, image in zip(pictures, images):
        if kind == CURSOR_TYPE:
            fields = picture.hotspot           # a cursor keeps its hotspot in planes / bit count
        else:
            fields = (1, 4)
        directory += struct.pack("<BBBBHHII", picture.size % 256, picture.size % 256, 16, 0,
                                 fields[0], fields[1], len(image), offset)
        offset += len(image)
    return directory + b"".join(images)


def main(argv):
    root = pathlib.Path(__file__).resolve().parent.parent
    parser = argparse.ArgumentParser(description="Build codbar.ico and hand.cur from pixel art.")
    parser.add_argument("--out-dir", type=pathlib.Path, default=root / "resources",
                        help="where to write codbar.ico and hand.cur (default: resources/)")
    parser.add_argument("--src-dir", type=pathlib.Path, default=root / "resources",
                        help="where the .txt sources are (default: resources/)")
    args = parser.parse_args(argv)

    try:
        icon = container(ICON_TYPE, [
            read_picture(args.src_dir / "codbar-icon-32.txt", 32, want_hotspot=False),
            read_picture(args.src_dir / "codbar-icon-16.txt", 16, want_hotspot=False),
        ])
        cursor = container(CURSOR_TYPE, [
            read_picture(args.src_dir / "hand-cursor.txt", 32, want_hotspot=True),
        ])
    except SourceError as error:
        print(f"make_pictures: {error}", file=sys.stderr)
        return 1

    try:
        args.out_dir.mkdir(parents=True, exist_ok=True)
        (args.out_dir / "codbar.ico").write_bytes(icon)
        (args.out_dir / "hand.cur").write_bytes(cursor)
    except OSError as error:
        print(f"make_pictures: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
