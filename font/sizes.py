#!/usr/bin/python3
"""The ITF-14 size table of docs/fonts.md, from the tables the compiler sees.

The module is the font size divided by 36. The table leads with the sizes whose module is a whole
number of dots of a 203-, 300- or 600-dpi printer inside GS1's range for ITF-14 (0.495 to
1.016 mm), then GS1's usual modules, and marks every printer on which a size lands on a half dot.
The font tests print every size of this table at 203, 300 and 600 dpi and read it back.

    python3 font/sizes.py     # prints the table in Markdown
"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "scripts"))
import codbar_tables  # noqa: E402

MODULES_PER_EM = 36
DPIS = (203, 300, 600)
GS1_MIN_MODULE_MM = 0.495
GS1_MAX_MODULE_MM = 1.016
# GS1's usual ITF-14 modules: the minimum, 0.635 mm (25 mil), 0.813 mm (32 mil) and the maximum.
GS1_MODULES_MM = (0.495, 0.635, 0.813, 1.016)
GTIN14_PAIRS = 7


def points(module_mm):
    return module_mm / 25.4 * 72 * MODULES_PER_EM


def module_mm(size_points):
    return size_points / 72 * 25.4 / MODULES_PER_EM


def dots(size_points, dpi):
    return size_points / 72 * dpi / MODULES_PER_EM


def is_half_dot(size_points, dpi):
    fraction = dots(size_points, dpi) % 1
    return 0.4 <= fraction <= 0.6


def rows():
    """[(font size in points as printed, what it is)], whole-dot sizes first."""
    result = []
    seen = set()
    for dpi in DPIS[:2]:  # a whole dot at 300 dpi is two at 600
        n = 1
        while n * 25.4 / dpi <= GS1_MAX_MODULE_MM + 1e-9:
            mm = n * 25.4 / dpi
            size = round(n * 72 * MODULES_PER_EM / dpi, 2)
            if mm >= GS1_MIN_MODULE_MM - 1e-9 and size not in seen:
                seen.add(size)
                result.append((size, "%d dots at %d dpi" % (n, dpi)))
            n += 1
    result.sort()
    for mm in GS1_MODULES_MM:
        size = round(points(mm), 1)
        if not any(abs(size - s) < 0.05 for s, _ in result):
            result.append((size, "GS1 %.3f mm" % mm))
    return result


def table(tables):
    bearer = tables["bearer_modules"]
    width_modules = (2 * bearer + 2 * tables["itf14_quiet_zone_modules"] + sum(tables["start"])
                     + GTIN14_PAIRS * tables["pair_modules"] + sum(tables["stop"]))
    frame_modules = tables["itf14_bar_modules"] + 2 * bearer
    text_modules = frame_modules + tables["text_digit_modules"] + tables["text_clearance_modules"]
    lines = ["| Font size | Module | Dots per module at 203 · 300 · 600 dpi | Bar height | Frame width × height | With the text |",
             "|---|---|---|---|---|---|"]
    for size, _ in rows():
        m = module_mm(size)
        per_dpi = []
        for dpi in DPIS:
            d = dots(size, dpi)
            text = "%d" % round(d) if abs(d - round(d)) < 0.005 else "%.2f" % d
            per_dpi.append(text + (" ½" if is_half_dot(size, dpi) else ""))
        lines.append("| %s pt | %.3f mm | %s | %.1f mm | %.1f × %.1f mm | %.1f mm |" % (
            ("%.2f" % size).rstrip("0").rstrip(".") if size != int(size) else "%d" % size, m,
            " · ".join(per_dpi), tables["itf14_bar_modules"] * m, width_modules * m,
            frame_modules * m, text_modules * m))
    return "\n".join(lines) + "\n"


def sizes_of_table(text):
    """The font sizes in points of a table as table() writes it."""
    return [float(line.split("|")[1].split()[0]) for line in text.splitlines()[2:]]


if __name__ == "__main__":
    try:
        sys.stdout.write(table(codbar_tables.load()))
    except codbar_tables.TablesError as error:
        sys.exit("sizes.py: %s" % error)
