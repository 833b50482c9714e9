#!/usr/bin/python3
"""Prints, for each TrueType font given, its file name and its full name, tab-separated.

The setup program registers each font under its full name, as Windows does ("<name> (TrueType)").
Usage: font_faces.py FONT.ttf...
"""

import os
import sys

from fontTools.ttLib import TTFont

FULL_NAME = 4


def main(paths):
    for path in paths:
        with TTFont(path, lazy=True) as font:
            name = font["name"].getDebugName(FULL_NAME)
        if not name:
            print("%s: the font has no full name (name ID 4)" % path, file=sys.stderr)
            return 1
        print("%s\t%s" % (os.path.basename(path), name))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
