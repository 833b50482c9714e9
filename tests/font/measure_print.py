#!/usr/bin/python3
"""Measures the ITF-14 families under a simulated ink spread (not a test; figures for the manual):

1. each family printed in whole dots at 203 and 300 dpi at every size of the manual's table,
   every bar grown by 0.15 and 0.3 module: the bars' and spaces' mean width error and the share
   of codes that zbar and zxing-cpp read;
2. for each family, the smallest point size that decodes 100 % at 203 dpi after a 0.15-module
   spread (every code read by both decoders at that size and the next three half-point steps).

Needs the native font_probe (cmake --build --preset native --target font_probe):

    /usr/bin/python3 tests/font/measure_print.py [CODES]     # CODES random GTIN-14s per point (20)
"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "font"))
import printer  # noqa: E402
import sizes  # noqa: E402

FAMILIES = [("Barlab ITF-14", "BarlabITF14.ttf"), ("Barlab ITF-14 BWR15", "BarlabITF14BWR15.ttf"),
            ("Barlab ITF-14 Text", "BarlabITF14Text.ttf"),
            ("Barlab ITF-14 Text BWR15", "BarlabITF14TextBWR15.ttf")]


def spread_table(p, gtins, table_sizes):
    print("| Family | dpi | Spread | Bar error, mean (worst size) | Space error, mean | zbar | zxing-cpp |")
    print("|---|---|---|---|---|---|---|")
    for name, font in FAMILIES:
        for dpi in (203, 300):
            for spread in (0.15, 0.3):
                bar_means, space_means, zbar, zxing, count = [], [], 0, 0, 0
                for size in table_sizes:
                    results = [p.print(printer.ROOT / "resources" / font, size, dpi, spread, g)
                               for g in gtins]
                    measured = [r for r in results if "bar_mean" in r]
                    if measured:
                        bar_means.append(sum(r["bar_mean"] for r in measured) / len(measured))
                        space_means.append(sum(r["space_mean"] for r in measured) / len(measured))
                    zbar += sum(r["zbar"] for r in results)
                    zxing += sum(r["zxing"] for r in results)
                    count += len(results)
                worst = max(bar_means, key=abs) if bar_means else float("nan")
                print("| %s | %d | %.2f | %+.3f (%+.3f) | %+.3f | %.0f %% | %.0f %% |" % (
                    name, dpi, spread, sum(bar_means) / max(1, len(bar_means)), worst,
                    sum(space_means) / max(1, len(space_means)), 100 * zbar / count,
                    100 * zxing / count))
        sys.stdout.flush()


def smallest_size(p, font, gtins, dpi=203, spread=0.15):
    def all_read(size):
        return all(r["zbar"] and r["zxing"] for r in
                   (p.print(printer.ROOT / "resources" / font, size, dpi, spread, g) for g in gtins))

    size = 10.0
    while size <= 110:
        if all(all_read(size + 0.5 * step) for step in range(4)):
            return size
        size += 0.5
    return None


def main(argv):
    count = int(argv[0]) if argv else 20
    gtins = printer.gtins(count, 20261223)
    table_sizes = sizes.sizes_of_table(sizes.table(sizes.codbar_tables.load()))
    with printer.Printer() as p:
        spread_table(p, gtins, table_sizes)
        print()
        print("| Family | Smallest size read 100 %% at 203 dpi after a 0.15-module spread (%d codes) | Module |"
              % count)
        print("|---|---|---|")
        for name, font in FAMILIES:
            size = smallest_size(p, font, gtins)
            print("| %s | %s | %s |" % (name, "%.1f pt" % size if size else "none up to 110 pt",
                                         "%.3f mm" % sizes.module_mm(size) if size else ""))
            sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
