#!/usr/bin/python3
"""Compares the functions barlab_itf.h declares with those the library exports: nothing more,
nothing less. The library is an ELF shared object (read with nm -D) or a PE DLL (read with
pefile); for a 32-bit DLL also checks that no export carries a __stdcall decoration (@N) or a
leading underscore, so that VBA's Declare finds each by its plain name.
Usage: check_exports.py HEADER LIBRARY
"""

import re
import subprocess
import sys


def declared(header):
    with open(header) as f:
        text = f.read()
    return set(re.findall(r"BARLAB_ITF_API[^;(]*?\bBARLAB_ITF_CALL\s+(\w+)\s*\(", text))


def exported(library):
    with open(library, "rb") as f:
        magic = f.read(2)
    if magic == b"MZ":
        import pefile
        pe = pefile.PE(library)
        return {s.name.decode() for s in pe.DIRECTORY_ENTRY_EXPORT.symbols if s.name}
    out = subprocess.run(["nm", "-D", "--defined-only", library], capture_output=True,
                         text=True, check=True).stdout
    names = set()
    for line in out.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] in "TtWiDdBbRr" and fields[1] != "A":
            names.add(fields[2].split("@")[0])
    return names


def main(header, library):
    want, have = declared(header), exported(library)
    failures = ["declared, not exported: %s" % n for n in sorted(want - have)]
    failures += ["exported, not declared: %s" % n for n in sorted(have - want)]
    failures += ["a decorated export: %s" % n for n in sorted(have) if "@" in n or n.startswith("_")]
    if len(want) < 10:
        failures.append("only %d functions found in %s" % (len(want), header))
    for failure in failures:
        print("FAIL: " + failure)
    print("%d functions declared, %d exported" % (len(want), len(have)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
