#!/usr/bin/python3
"""itfcode.exe carries the version record of resources/version.h: the fixed file version
numbers and the strings users see in the file's properties.

Usage: check_version_record.py itfcode.exe resources/version.h
"""

import re
import sys

import pefile


def main():
    exe, header = sys.argv[1], sys.argv[2]
    with open(header, encoding="utf-8") as f:
        text = f.read()
    numbers = [int(re.search(r"#define CODBAR_VERSION_%s (\d+)" % part, text).group(1))
               for part in ("MAJOR", "MINOR", "PATCH", "BUILD")]
    shown = re.search(r'#define CODBAR_VERSION_TEXT "([^"]+)"', text).group(1)

    pe = pefile.PE(exe)
    fixed = pe.VS_FIXEDFILEINFO[0]
    got_numbers = [fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF,
                   fixed.FileVersionLS >> 16, fixed.FileVersionLS & 0xFFFF]
    strings = {}
    for info in pe.FileInfo[0]:
        for table in getattr(info, "StringTable", []):
            strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    problems = []
    if got_numbers != numbers:
        problems.append("file version %s, expected %s" % (got_numbers, numbers))
    for key, want in (("FileVersion", shown), ("ProductVersion", shown),
                      ("OriginalFilename", "itfcode.exe"), ("InternalName", "itfcode")):
        if strings.get(key) != want:
            problems.append("%s is %r, expected %r" % (key, strings.get(key), want))
    for problem in problems:
        print("FAIL", problem)
    if not problems:
        print("ok   version record %s (%s)" % (".".join(map(str, numbers)), shown))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
