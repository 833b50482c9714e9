#!/usr/bin/python3
"""Reads the generated icon and cursor back and checks what the program relies on.

    check_pictures.py --ico FILE --cur FILE --src-dir DIR
        lists codbar.ico and hand.cur with icotool -l and extracts their images with icotool -x,
        and checks sizes, colour depth, hotspot and drawing against the pixel-art sources in DIR;
    check_pictures.py --script make_pictures.py --src-dir DIR
        feeds the generator broken copies of the sources in DIR and checks that it refuses them.
"""

import argparse
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

import PIL.Image

# Standard Windows 16-colour palette as (red, green, blue), with the names the sources use.
VGA = {
    "black": (0, 0, 0), "dark red": (128, 0, 0), "dark green": (0, 128, 0),
    "dark yellow": (128, 128, 0), "dark blue": (0, 0, 128), "dark magenta": (128, 0, 128),
    "dark cyan": (0, 128, 128), "light grey": (192, 192, 192), "dark grey": (128, 128, 128),
    "red": (255, 0, 0), "green": (0, 255, 0), "yellow": (255, 255, 0), "blue": (0, 0, 255),
    "magenta": (255, 0, 255), "cyan": (0, 255, 255), "white": (255, 255, 255),
}
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)

ARGS = None


# --- Reading the files back with icotool ------------------------------------------------------

class Image:
    def __init__(self, listing, pixels):
        self.listing = listing    # icotool -l's fields: width, height, bit-depth, hotspot-x, ...
        self.size = listing["width"]
        self.pixels = pixels      # pixels[y][x], top row first: (r, g, b) or None if transparent


def icotool(*arguments):
    result = subprocess.run(["icotool", *map(str, arguments)], capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError(f"icotool {' '.join(map(str, arguments))}: {result.stderr.strip()}")
    return result.stdout


def read_container(test, path):
    """(kind, images): 'icon' or 'cursor', and each image as icotool lists and extracts it."""
    images = []
    kinds = set()
    with tempfile.TemporaryDirectory(prefix="pictures-x-") as folder:
        for line in icotool("-l", path).splitlines():
            words = line.split()
            kinds.add(words[0].lstrip("-"))
            listing = {key.lstrip("-"): int(value)
                       for key, _, value in (word.partition("=") for word in words[1:])}
            out = pathlib.Path(folder) / f"{listing['index']}.png"
            icotool("-x", f"--index={listing['index']}", "-o", out, path)
            with PIL.Image.open(out) as png:
                rgba = png.convert("RGBA")
                test.assertEqual(rgba.size, (listing["width"], listing["height"]), line)
                flat = [None if a == 0 else (r, g, b) for r, g, b, a in rgba.getdata()]
            size = listing["width"]
            images.append(Image(listing, [flat[y * size:(y + 1) * size] for y in range(size)]))
    test.assertEqual(len(kinds), 1, f"{path}: icons and cursors mixed: {kinds}")
    return kinds.pop(), images


# --- Reading the sources, independently of the generator ------------------------------------------

def read_source(path):
    legend = {}
    hotspot = None
    rows = []
    for line in pathlib.Path(path).read_text(encoding="ascii").splitlines():
        if line.startswith("#"):
            words = line[1:].split()
            if words and words[0] == "hotspot":
                hotspot = (int(words[1]), int(words[2]))
            elif words and len(words[0]) == 1:
                name = " ".join(words[1:]).lower().replace("gray", "grey")
                legend[words[0]] = None if name == "transparent" else VGA[name]
        else:
            rows.append([legend[c] for c in line])
    return rows, hotspot


# --- Facts about drawings ----------------------------------------------------------------------

def edge_pixels(pixels):
    """Opaque pixels next to a transparent pixel or to the border of the image."""
    size = len(pixels)
    for y in range(size):
        for x in range(size):
            if pixels[y][x] is None:
                continue
            around = [(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))]
            if any(not (0 <= ax < size and 0 <= ay < size) or pixels[ay][ax] is None
                   for ax, ay in around):
                yield x, y


def black_runs(row):
    runs = []
    length = 0
    for p in row + [None]:
        if p == BLACK:
            length += 1
        elif length:
            runs.append(length)
            length = 0
    return runs


def bar_band(pixels):
    """The tallest band of identical rows holding at least five black bars, as (top, height)."""
    best = (0, 0)
    y = 0
    while y < len(pixels):
        top = y
        while y + 1 < len(pixels) and pixels[y + 1] == pixels[top]:
            y += 1
        height = y - top + 1
        if len(black_runs(pixels[top])) >= 5 and height > best[1]:
            best = (top, height)
        y += 1
    return best


def show(pixels):
    """The pixels as text, for failure messages: '.' transparent, K black, W white, else '?'."""
    char = {None: ".", BLACK: "K", WHITE: "W"}
    return "\n".join("".join(char.get(p, "?") for p in row) for row in pixels)


# --- The generated files ----------------------------------------------------------------------

class PictureFiles(unittest.TestCase):
    def assert_same_drawing(self, decoded, source):
        if decoded != source:
            self.fail(f"decoded image differs from its source\ndecoded:\n{show(decoded)}\n"
                      f"source:\n{show(source)}")

    def common_checks(self, image):
        self.assertEqual(image.listing["width"], image.listing["height"], "not square")
        self.assertEqual(image.listing["bit-depth"], 4, "16 colours, 4 bits per pixel")
        self.assertEqual(image.listing["palette-size"], 16)
        self.assertTrue(any(p is None for row in image.pixels for p in row),
                        "expected a transparent surround")

    def test_icon_holds_a_32_and_a_16_image(self):
        kind, images = read_container(self, ARGS.ico)
        self.assertEqual(kind, "icon")
        self.assertEqual(sorted(image.size for image in images), [16, 32])
        for image in images:
            with self.subTest(size=image.size):
                self.common_checks(image)

    def test_icon_images_match_their_sources(self):
        _, images = read_container(self, ARGS.ico)
        for image in images:
            with self.subTest(size=image.size):
                source, _ = read_source(ARGS.src_dir / f"codbar-icon-{image.size}.txt")
                self.assert_same_drawing(image.pixels, source)

    def test_icon_draws_narrow_and_wide_bars_over_digits(self):
        _, images = read_container(self, ARGS.ico)
        for image in images:
            with self.subTest(size=image.size):
                pixels = image.pixels
                top, height = bar_band(pixels)
                self.assertGreaterEqual(height, image.size // 4, "bars are too short or missing")
                widths = sorted(set(black_runs(pixels[top])))
                self.assertEqual(len(widths), 2, f"bars should come in two widths, got {widths}")
                self.assertGreaterEqual(widths[1], 2 * widths[0], "wide bars must be at least twice as wide")
                # The digits: black pixels below the bars, in rows that are not bar rows.
                below = [row for row in pixels[top + height:] if BLACK in row]
                self.assertGreaterEqual(len(below), 4, "no digits under the bars")
                self.assertTrue(any(row != below[0] for row in below), "digits look like bars")
                # The spaces between the bars are white, so the label reads as a barcode.
                left = pixels[top].index(BLACK)
                right = len(pixels[top]) - 1 - pixels[top][::-1].index(BLACK)
                self.assertEqual({p for p in pixels[top][left:right + 1]}, {BLACK, WHITE})

    def test_icon_outline_shows_on_a_light_title_bar(self):
        _, images = read_container(self, ARGS.ico)
        for image in images:
            with self.subTest(size=image.size):
                light = [(x, y) for x, y in edge_pixels(image.pixels)
                         if image.pixels[y][x] in (WHITE, VGA["light grey"])]
                self.assertEqual(light, [], "white or light grey pixels on the outline vanish "
                                            "against a light grey title bar")

    def test_cursor_is_one_32_image_with_hotspot_at_the_fingertip(self):
        kind, images = read_container(self, ARGS.cur)
        self.assertEqual(kind, "cursor")
        self.assertEqual(len(images), 1)
        image = images[0]
        self.assertEqual(image.size, 32)
        self.common_checks(image)
        hx, hy = image.listing["hotspot-x"], image.listing["hotspot-y"]
        self.assertTrue(0 <= hx < 32 and 0 <= hy < 32, f"hotspot {hx} {hy} outside the image")
        pixels = image.pixels
        self.assertIsNotNone(pixels[hy][hx], f"hotspot {hx} {hy} is on a transparent pixel")
        leftmost = min(x for row in pixels for x, p in enumerate(row) if p is not None)
        self.assertEqual(hx, leftmost, "the hotspot must be on the leftmost part of the hand")
        # The finger: the opaque run from the hotspot reaches well into the picture, and the
        # hand itself lies to the right of it and is taller than the finger.
        run = next(i for i in range(hx, 32) if pixels[hy][i] is None) - hx
        rightmost = max(x for row in pixels for x, p in enumerate(row) if p is not None)
        self.assertGreaterEqual(run, (rightmost - hx) // 2, "no finger reaching out to the left")
        finger_rows = [y for y in range(32) if pixels[y][hx] is not None]
        hand_rows = [y for y in range(32) if any(p is not None for p in pixels[y])]
        self.assertGreater(len(hand_rows), 2 * len(finger_rows), "the tip is as tall as the hand")
        _, source_hotspot = read_source(ARGS.src_dir / "hand-cursor.txt")
        self.assertEqual((hx, hy), source_hotspot)

    def test_cursor_is_black_outline_white_fill(self):
        _, images = read_container(self, ARGS.cur)
        pixels = images[0].pixels
        source, _ = read_source(ARGS.src_dir / "hand-cursor.txt")
        self.assert_same_drawing(pixels, source)
        self.assertEqual({p for row in pixels for p in row if p is not None}, {BLACK, WHITE})
        outline = {pixels[y][x] for x, y in edge_pixels(pixels)}
        self.assertEqual(outline, {BLACK}, "the outline must be black all round")


# --- The generator's handling of broken sources -------------------------------------------------

class BrokenSources(unittest.TestCase):
    SOURCES = ("codbar-icon-32.txt", "codbar-icon-16.txt", "hand-cursor.txt")

    def setUp(self):
        self.fresh_copy()

    def fresh_copy(self):
        """Copies the sources into a new scratch folder; each broken case starts from a clean one."""
        self.work = pathlib.Path(tempfile.mkdtemp(prefix="pictures-"))
        self.addCleanup(shutil.rmtree, self.work)
        self.src = self.work / "src"
        self.out = self.work / "out"
        self.src.mkdir()
        for name in self.SOURCES:
            shutil.copy(ARGS.src_dir / name, self.src / name)

    def run_script(self):
        return subprocess.run([sys.executable, str(ARGS.script), "--src-dir", str(self.src),
                               "--out-dir", str(self.out)], capture_output=True, text=True)

    def edit(self, name, change):
        path = self.src / name
        lines = path.read_text(encoding="ascii").splitlines()
        path.write_text("\n".join(change(lines)) + "\n", encoding="ascii")

    def assert_refused(self, name, *phrases):
        result = self.run_script()
        self.assertNotEqual(result.returncode, 0, "broken source was accepted")
        self.assertIn(name, result.stderr)
        for phrase in phrases:
            self.assertIn(phrase, result.stderr)
        self.assertFalse((self.out / "codbar.ico").exists(), "wrote an icon from broken sources")
        self.assertFalse((self.out / "hand.cur").exists(), "wrote a cursor from broken sources")

    @staticmethod
    def first_row(lines):
        return next(i for i, line in enumerate(lines) if not line.startswith("#"))

    def test_unchanged_copies_are_accepted(self):
        result = self.run_script()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual((self.out / "codbar.ico").read_bytes(), ARGS.ico_committed.read_bytes())

    def test_wrong_sizes_are_refused(self):
        cases = {
            "short row": ("codbar-icon-32.txt", lambda l: l[:-3] + [l[-3][:-1]] + l[-2:],
                          ("31 pixels wide", "expected 32")),
            "long row": ("codbar-icon-16.txt", lambda l: l[:-1] + [l[-1] + "."],
                         ("17 pixels wide", "expected 16")),
            "missing row": ("hand-cursor.txt", lambda l: l[:-1], ("31 pixel rows", "expected 32")),
            "extra row": ("codbar-icon-16.txt", lambda l: l + [l[-1]], ("17 pixel rows",)),
            # A 16-line drawing in the 32 x 32 file, as if the two icon sources were swapped.
            "swapped": ("codbar-icon-32.txt",
                        lambda l: (self.src / "codbar-icon-16.txt").read_text().splitlines(),
                        ("16 pixel rows", "expected 32")),
        }
        for label, (name, change, phrases) in cases.items():
            with self.subTest(label):
                self.fresh_copy()
                self.edit(name, change)
                self.assert_refused(name, *phrases)

    def test_unknown_characters_and_colours_are_refused(self):
        def stray_character(lines):
            row = self.first_row(lines) + 4
            lines[row] = lines[row][:7] + "Z" + lines[row][8:]
            return lines

        cases = {
            "character": ("codbar-icon-32.txt", stray_character, ("'Z'", "column 8", "legend")),
            "colour": ("hand-cursor.txt", lambda l: ["# Q purple"] + l, ("unknown colour", "purple")),
            "twice": ("codbar-icon-16.txt", lambda l: ["# K white"] + l, ("'K'", "twice")),
            "no legend": ("codbar-icon-16.txt", lambda l: [x for x in l if not x.startswith("#")],
                          ("legend",)),
        }
        for label, (name, change, phrases) in cases.items():
            with self.subTest(label):
                self.fresh_copy()
                self.edit(name, change)
                self.assert_refused(name, *phrases)

    def test_bad_hotspots_are_refused(self):
        def hotspot(value):
            return lambda lines: [f"# hotspot {value}" if x.startswith("# hotspot") else x
                                  for x in lines]

        cases = {
            "missing": (lambda l: [x for x in l if not x.startswith("# hotspot")], ("hotspot",)),
            "transparent": (hotspot("0 0"), ("transparent",)),
            "outside": (hotspot("32 5"), ("outside",)),
            "malformed": (hotspot("left 3"), ("hotspot <x> <y>",)),
        }
        for label, (change, phrases) in cases.items():
            with self.subTest(label):
                self.fresh_copy()
                self.edit("hand-cursor.txt", change)
                self.assert_refused("hand-cursor.txt", *phrases)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--ico", type=pathlib.Path)
    parser.add_argument("--cur", type=pathlib.Path)
    parser.add_argument("--script", type=pathlib.Path)
    parser.add_argument("--src-dir", type=pathlib.Path, required=True)
    ARGS = parser.parse_args()
    ARGS.ico_committed = ARGS.src_dir / "codbar.ico"

    loader = unittest.TestLoader()
    suite = unittest.TestSuite()
    if ARGS.ico and ARGS.cur:
        suite.addTests(loader.loadTestsFromTestCase(PictureFiles))
    if ARGS.script:
        suite.addTests(loader.loadTestsFromTestCase(BrokenSources))
    if not suite.countTestCases():
        parser.error("give --ico and --cur, or --script")
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
