#!/usr/bin/python3
"""Compares the functions barlab_itf.h declares with those the library exports: nothing more,
nothing less. The library is an ELF shared object (read with nm -D) or a PE DLL (read with
pefile); for a 32-bit DLL also checks that no export carries a __stdcall decoration (@N) or a
leading underscore, so that VBA's Declare finds each by its plain name.
With --def (the 32-bit DLL's .def file) also checks that each function's @N there is the bytes
of its arguments as the header declares them, and with --objdump that the function's code
returns with `ret N`, taking them off the stack itself, as __stdcall does.
With --caller (a program linked with the DLL's import library), checks that the program asks
the DLL for plain names that it exports.
Usage: check_exports.py [--def FILE --objdump PROGRAM] [--caller EXE] HEADER LIBRARY
"""

import os
import re
import subprocess
import sys


def declared(header):
    """The functions of the header, each with the bytes of its arguments on a 32-bit stack."""
    with open(header) as f:
        text = f.read()
    functions = {}
    for name, args in re.findall(r"BARLAB_ITF_API[^;(]*?\bBARLAB_ITF_CALL\s+(\w+)\s*\(([^)]*)\)",
                                 text):
        args = [a.strip() for a in args.split(",")]
        functions[name] = 0 if args == ["void"] else sum(
            8 if a.startswith("double") else 4 for a in args)
    return functions


def stdcall_failures(functions, def_file, objdump, library):
    import pefile
    failures = []
    with open(def_file) as f:
        listed = dict(re.findall(r"^\s+(\w+)@(\d+)\s*$", f.read(), re.M))
    for name, size in functions.items():
        if int(listed.get(name, -1)) != size:
            failures.append("%s: @%s in the .def, %d bytes of arguments in the header"
                            % (name, listed.get(name), size))
    pe = pefile.PE(library)
    base = pe.OPTIONAL_HEADER.ImageBase
    for symbol in pe.DIRECTORY_ENTRY_EXPORT.symbols:
        name = symbol.name.decode()
        start = base + symbol.address
        code = subprocess.run([objdump, "-d", "--no-show-raw-insn", "--start-address=%d" % start,
                               "--stop-address=%d" % (start + 8192), library],
                              capture_output=True, text=True, check=True).stdout
        ret = re.search(r"\bret[ \t]*(\$0x[0-9a-f]+)?", code)
        popped = int(ret.group(1)[3:], 16) if ret and ret.group(1) else 0
        if name in functions and (not ret or popped != functions[name]):
            failures.append("%s returns with %s, not ret $%#x" % (
                name, ret.group(0) if ret else "no ret", functions[name]))
    return failures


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


def main(argv):
    import argparse
    parser = argparse.ArgumentParser()
    parser.add_argument("--def", dest="def_file")
    parser.add_argument("--objdump")
    parser.add_argument("--caller")
    parser.add_argument("header")
    parser.add_argument("library")
    args = parser.parse_args(argv)
    functions = declared(args.header)
    want, have = set(functions), exported(args.library)
    failures = ["declared, not exported: %s" % n for n in sorted(want - have)]
    failures += ["exported, not declared: %s" % n for n in sorted(have - want)]
    failures += ["a decorated export: %s" % n for n in sorted(have) if "@" in n or n.startswith("_")]
    if len(want) < 10:
        failures.append("only %d functions found in %s" % (len(want), args.header))
    if args.def_file:
        failures += stdcall_failures(functions, args.def_file, args.objdump, args.library)
    if args.caller:
        import pefile
        asked = set()
        for entry in pefile.PE(args.caller).DIRECTORY_ENTRY_IMPORT:
            if entry.dll.decode().lower() == os.path.basename(args.library).lower():
                asked |= {i.name.decode() for i in entry.imports if i.name}
        failures += ["%s asks for %s, which the DLL does not export" % (args.caller, n)
                     for n in sorted(asked - have)]
        if not asked:
            failures.append("%s imports nothing from %s" % (args.caller, args.library))
    for failure in failures:
        print("FAIL: " + failure)
    print("%d functions declared, %d exported" % (len(want), len(have)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
