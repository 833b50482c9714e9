#!/usr/bin/python3
"""The Python package on 10^6 GTIN-13s to ITF-14 code strings, beside zxing-cpp's Python writer
making the ITF symbol of each (Debian packages no python-barcode, the package the comparison
was meant for; zxing-cpp is the other ITF encoder Python has here, and it makes a bit matrix
where barlab_itf makes a code string, so it is a peer in kind, not in output).

Usage: bench_python.py LIBRARY [COUNT]
"""

import os
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "bindings", "python"))
os.environ["BARLAB_ITF_LIBRARY"] = os.path.abspath(sys.argv[1])
import barlab_itf  # noqa: E402

count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000000
gtins = []
for n in range(count):
    body = "%012d" % (400638133000 + n * 7919 % 10 ** 11)
    gtins.append(body + str(barlab_itf.check_digit(body)))

start = time.perf_counter()
codes = [barlab_itf.encode(g, "gtin") for g in gtins]
ours = time.perf_counter() - start
print("barlab_itf.encode(gtin13, 'gtin'): %d GTINs in %.2f s, %.2f us each"
      % (count, ours, ours / count * 1e6))

try:
    import zxingcpp
except ImportError:
    print("zxing-cpp: not installed (python3-zxing-cpp)")
    sys.exit(0)
sample = min(count, 20000)
start = time.perf_counter()
for g in gtins[:sample]:
    zxingcpp.write_barcode(zxingcpp.BarcodeFormat.ITF, "0" + g, 0, 0)
theirs = (time.perf_counter() - start) / sample
print("zxingcpp.write_barcode(ITF, gtin14): %d symbols, %.2f us each (%.0fx barlab_itf's time)"
      % (sample, theirs * 1e6, theirs / (ours / count)))
