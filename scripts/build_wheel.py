#!/usr/bin/python3
"""Builds the wheel of the Python package barlab_itf, offline and without setuptools: the package's
sources (bindings/python/barlab_itf) and the shared library of a native build, written as the
zip archive a wheel is (PEP 427), with its METADATA, WHEEL and RECORD.

Usage: build_wheel.py --library build/native/capi/libbarlab_itf.so.1 --out DIR
Prints the wheel's path.
"""

import argparse
import base64
import hashlib
import os
import platform
import re
import sys
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PACKAGE = os.path.join(ROOT, "bindings", "python", "barlab_itf")


def version():
    with open(os.path.join(ROOT, "resources", "version.h")) as f:
        text = f.read()
    parts = [re.search(r"#define CODBAR_VERSION_%s (\d+)" % p, text).group(1)
             for p in ("MAJOR", "MINOR", "PATCH")]
    return ".".join(parts)


def record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return "%s,sha256=%s,%d" % (name, digest, len(data))


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--library", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args(argv)
    v = version()
    tag = "py3-none-linux_%s" % platform.machine()
    dist_info = "barlab_itf-%s.dist-info" % v
    with open(os.path.join(ROOT, "docs", "python.md"), encoding="utf-8") as f:
        description = f.read()
    files = {}
    for name in sorted(os.listdir(PACKAGE)):
        if name.endswith(".py"):
            with open(os.path.join(PACKAGE, name), "rb") as f:
                files["barlab_itf/" + name] = f.read()
    with open(args.library, "rb") as f:
        files["barlab_itf/libbarlab_itf.so.1"] = f.read()
    files[dist_info + "/METADATA"] = (
        "Metadata-Version: 2.1\nName: barlab_itf\nVersion: %s\n"
        "Summary: Interleaved 2 of 5 and ITF-14 code strings, element widths and images\n"
        "License: MIT\nRequires-Python: >=3.11\n"
        "Description-Content-Type: text/markdown\n\n%s" % (v, description)).encode("utf-8")
    files[dist_info + "/WHEEL"] = ("Wheel-Version: 1.0\nGenerator: codbar build_wheel.py\n"
                                   "Root-Is-Purelib: false\nTag: %s\n" % tag).encode()
    with open(os.path.join(ROOT, "LICENSE"), "rb") as f:
        files[dist_info + "/LICENSE"] = f.read()
    record = [record_line(n, d) for n, d in files.items()] + [dist_info + "/RECORD,,"]
    files[dist_info + "/RECORD"] = ("\n".join(record) + "\n").encode()

    os.makedirs(args.out, exist_ok=True)
    wheel = os.path.join(args.out, "barlab_itf-%s-%s.whl" % (v, tag))
    with zipfile.ZipFile(wheel, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in files.items():
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.external_attr = (0o755 if name.endswith(".so.1") else 0o644) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)
    print(wheel)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
