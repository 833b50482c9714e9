#!/usr/bin/python3
"""Checks the source tree's layers: the core (core/) includes nothing from the front ends, and no
front end (cli/, ui/, app/, web/, capi/, bindings/) includes a header of another: each builds on
the core alone (app/, the window program's entry, on ui/). Headers are found by their file name, as the include paths find them.
Usage: check_layers.py SOURCE_DIR
"""

import os
import re
import sys

FRONT_ENDS = ["cli", "ui", "app", "web", "capi", "bindings"]
LAYERS = ["core"] + FRONT_ENDS
# The window program (app/) is the window's (ui/) entry point.
ALLOWED = {("app", "ui")}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SOURCES = (".h", ".hpp", ".c", ".cpp", ".rc")


def files_of(root, layer):
    for parent, dirs, names in os.walk(os.path.join(root, layer)):
        dirs[:] = [d for d in dirs if d not in ("node_modules", "dist", "build")]
        for name in names:
            if name.endswith(SOURCES):
                yield os.path.join(parent, name)


def main(root):
    owner = {}  # header name -> the layers that have one of that name
    for layer in LAYERS:
        for path in files_of(root, layer):
            if path.endswith((".h", ".hpp")):
                owner.setdefault(os.path.basename(path), set()).add(layer)
    failures, checked = [], 0
    for layer in LAYERS:
        for path in files_of(root, layer):
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for header in INCLUDE.findall(text):
                checked += 1
                layers = owner.get(os.path.basename(header), set())
                if layers and layer not in layers and "core" not in layers and \
                        not any((layer, other) in ALLOWED for other in layers):
                    failures.append("%s includes %s, a header of %s"
                                    % (os.path.relpath(path, root), header, "/".join(sorted(layers))))
    for failure in failures:
        print("FAIL: " + failure)
    print("%d includes checked" % checked)
    return 1 if failures or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
