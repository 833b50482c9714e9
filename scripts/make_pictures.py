#!/usr/bin/python3
"""Builds the window icon, the link cursor and the setup program's page picture from their
pixel-art sources.

    python3 scripts/make_pictures.py [--out-dir DIR] [--src-dir DIR]

Reads resources/codbar-icon-32.txt, resources/codbar-icon-16.txt and resources/hand-cursor.txt and
draws them into PNG images (Pillow), then has icotool (icoutils) make codbar.ico (a 32 x 32 and a
16 x 16 image) and hand.cur (32 x 32, with the hotspot of its source), 16 colours (4 bits per
pixel), and setup-wizard.bmp (the icon 4 times its size on a 164 x 314 panel, for the setup
program's finish page). The output depends only on the sources, so the committed binaries can be checked by
regenerating them and comparing byte for byte.

Source format: lines starting with '#' come first and form the legend, then one line per pixel row,
one character per pixel, top row first.
    # <c> <colour>      pixels drawn with character <c> use that entry of the 16-colour palette
    # <c> transparent   pixels drawn with <c> are left out by the AND mask
    # hotspot <x> <y>   the cursor's hotspot (cursor source only)
Any other '#' line is a free comment.

It needs Pillow (Debian's python3-pil): a python3 without it hands over to Debian's /usr/bin/python3
(system_python.py).
"""

import argparse
import pathlib
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import system_python  # noqa: E402

system_python.require({"PIL": "python3-pil"})
from PIL import Image  # noqa: E402

# The colours the sources may use: the standard Windows 16-colour (VGA) palette, as
# (red, green, blue).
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


def png(picture, path):
    """The picture as an RGBA PNG: palette colours, alpha 0 where transparent."""
    image = Image.new("RGBA", (picture.size, picture.size))
    image.putdata([(0, 0, 0, 0) if p is TRANSPARENT else (*PALETTE[p][1], 255)
                   for row in picture.pixels for p in row])
    image.save(path, format="PNG")


# The setup program's welcome and finish pages show a 164 x 314 picture down their left side
# (NSIS's MUI_WELCOMEFINISHPAGE_BITMAP, a BMP): the window icon, 4 times its size, on a pale
# panel.
WIZARD_SIZE = (164, 314)
WIZARD_SCALE = 4
WIZARD_BACKGROUND = (232, 238, 244)


def wizard_bmp(icon, path):
    """The setup program's page picture, a 24-bit BMP (no alpha: NSIS draws it as it is)."""
    image = Image.new("RGB", WIZARD_SIZE, WIZARD_BACKGROUND)
    art = Image.new("RGBA", (icon.size, icon.size))
    art.putdata([(0, 0, 0, 0) if p is TRANSPARENT else (*PALETTE[p][1], 255)
                 for row in icon.pixels for p in row])
    art = art.resize((icon.size * WIZARD_SCALE,) * 2, Image.NEAREST)
    image.paste(art, ((WIZARD_SIZE[0] - art.width) // 2, 48), art)
    image.save(path, format="BMP")


def icotool_create(out, pngs, cursor_hotspot=None):
    """icotool -c: 16 colours (4 bits per pixel), alpha 0 left out by the AND mask."""
    command = ["icotool", "-c", "--bit-depth=4", "-o", str(out)]
    if cursor_hotspot is not None:
        command += ["--cursor", f"--hotspot-x={cursor_hotspot[0]}",
                    f"--hotspot-y={cursor_hotspot[1]}"]
    try:
        result = subprocess.run(command + [str(p) for p in pngs], capture_output=True, text=True)
    except FileNotFoundError:
        raise SourceError("icotool not found (Debian package icoutils)")
    if result.returncode != 0:
        raise SourceError(f"icotool failed for {out.name}: {result.stderr.strip()}")


def main(argv):
    root = pathlib.Path(__file__).resolve().parent.parent
    parser = argparse.ArgumentParser(
        description="Build codbar.ico, hand.cur and setup-wizard.bmp from pixel art.")
    parser.add_argument("--out-dir", type=pathlib.Path, default=root / "resources",
                        help="where to write the pictures (default: resources/)")
    parser.add_argument("--src-dir", type=pathlib.Path, default=root / "resources",
                        help="where the .txt sources are (default: resources/)")
    args = parser.parse_args(argv)

    try:
        icons = [read_picture(args.src_dir / "codbar-icon-32.txt", 32, want_hotspot=False),
                 read_picture(args.src_dir / "codbar-icon-16.txt", 16, want_hotspot=False)]
        cursor = read_picture(args.src_dir / "hand-cursor.txt", 32, want_hotspot=True)
        # Both files are made in a scratch folder and moved into place only when both are
        # whole, so a failure leaves no file behind.
        args.out_dir.mkdir(parents=True, exist_ok=True)
        with tempfile.TemporaryDirectory(dir=args.out_dir) as scratch:
            scratch = pathlib.Path(scratch)
            for picture in icons:
                png(picture, scratch / f"icon-{picture.size}.png")
            png(cursor, scratch / "cursor.png")
            icotool_create(scratch / "codbar.ico",
                           [scratch / f"icon-{p.size}.png" for p in icons])
            icotool_create(scratch / "hand.cur", [scratch / "cursor.png"], cursor.hotspot)
            wizard_bmp(icons[0], scratch / "setup-wizard.bmp")
            for name in ("codbar.ico", "hand.cur", "setup-wizard.bmp"):
                (scratch / name).replace(args.out_dir / name)
    except SourceError as error:
        print(f"make_pictures: {error}", file=sys.stderr)
        return 1
    except OSError as error:
        print(f"make_pictures: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
