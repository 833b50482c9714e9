#!/usr/bin/python3
"""Prints, for each TrueType font given, its file name, full name and family, tab-separated.

The setup program registers each font under its full name, as Windows does ("<name> (TrueType)");
programs list it under its family.
Usage: font_faces.py FONT.ttf...
"""

import os
import sys

from fontTools.ttLib import TTFont

FAMILY = 1
FULL_NAME = 4


def main(paths):
    for path in paths:
        with TTFont(path, lazy=True) as font:
            name = font["name"].getDebugName(FULL_NAME)
            family = font["name"].getDebugName(FAMILY)
        if not name or not family:
            print("%s: the font has no full name or family (name IDs 4, 1)" % path,
                  file=sys.stderr)
            return 1
        print("%s\t%s\t%s" % (os.path.basename(path), name, family))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
