#!/usr/bin/python3
"""Checks that a Windows executable is built with the usual exploit mitigations.

Fails (exit 1) unless the image
  - is PE32+ and sets DYNAMIC_BASE, HIGH_ENTROPY_VA and NX_COMPAT in its optional header,
  - keeps its base relocations (a relocation directory, relocations not stripped), without which
    the loader cannot move it and ASLR is only a flag,
  - has no section that is both writable and executable,
  - imports (directly or delay-loaded) only Windows system DLLs, so the static link really left
    no libstdc++, libgcc or winpthread DLL behind.
Exit 2 when the file cannot be read as a PE image. The image is read with pefile.

With --x86, a 32-bit image (a DLL for 32-bit programs) is checked likewise, PE32 and without
HIGH_ENTROPY_VA, which only a 64-bit address space has.

Usage: check_pe_hardening.py [--x86] [--allow NAME]... FILE.exe
"""

import argparse
import sys

import pefile

DLL_CHARACTERISTICS = pefile.DLL_CHARACTERISTICS
REQUIRED = [
    ("IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE", "DYNAMIC_BASE", "--dynamicbase"),
    ("IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA", "HIGH_ENTROPY_VA", "--high-entropy-va"),
    ("IMAGE_DLLCHARACTERISTICS_NX_COMPAT", "NX_COMPAT", "--nxcompat"),
]

SCN_CNT_CODE = pefile.SECTION_CHARACTERISTICS["IMAGE_SCN_CNT_CODE"]
SCN_MEM_EXECUTE = pefile.SECTION_CHARACTERISTICS["IMAGE_SCN_MEM_EXECUTE"]
SCN_MEM_READ = pefile.SECTION_CHARACTERISTICS["IMAGE_SCN_MEM_READ"]
SCN_MEM_WRITE = pefile.SECTION_CHARACTERISTICS["IMAGE_SCN_MEM_WRITE"]
RELOCS_STRIPPED = pefile.IMAGE_CHARACTERISTICS["IMAGE_FILE_RELOCS_STRIPPED"]

SYSTEM_DLLS = (
    "kernel32", "user32", "gdi32", "comctl32", "shell32", "advapi32", "msvcrt", "ole32",
    "comdlg32", "uxtheme", "shlwapi",
)
SYSTEM_DLL_PREFIXES = ("api-ms-win-",)


def is_system_dll(name, extra):
    base = name.lower()
    if base.endswith(".dll"):
        base = base[:-4]
    return base in SYSTEM_DLLS or base in extra or base.startswith(SYSTEM_DLL_PREFIXES)


def section_flags(characteristics):
    letters = "R" if characteristics & SCN_MEM_READ else "-"
    letters += "W" if characteristics & SCN_MEM_WRITE else "-"
    letters += "X" if characteristics & SCN_MEM_EXECUTE else "-"
    return letters + (" code" if characteristics & SCN_CNT_CODE else "")


def imported_dlls(pe, directory):
    return [entry.dll.decode("ascii", "replace") for entry in getattr(pe, directory, [])]


def check(pe, extra_dlls, x86=False):
    """Prints what the image has and returns the list of failed checks."""
    failures = []
    magic = pe.OPTIONAL_HEADER.Magic
    kind = {pefile.OPTIONAL_HEADER_MAGIC_PE_PLUS: "PE32+",
            pefile.OPTIONAL_HEADER_MAGIC_PE: "PE32"}.get(magic, "unknown")
    print("format: %s (magic 0x%x), machine 0x%x" % (kind, magic, pe.FILE_HEADER.Machine))
    wanted = pefile.OPTIONAL_HEADER_MAGIC_PE if x86 else pefile.OPTIONAL_HEADER_MAGIC_PE_PLUS
    if x86 and magic != wanted:
        failures.append("image is %s, not PE32 as --x86 says" % kind)
    elif magic != wanted:
        failures.append("image is %s, not PE32+: no 64-bit address space for ASLR" % kind)

    characteristics = pe.OPTIONAL_HEADER.DllCharacteristics
    names = [name.removeprefix("IMAGE_DLLCHARACTERISTICS_")
             for name, set_ in pe.OPTIONAL_HEADER.__dict__.items()
             if name.startswith("IMAGE_DLLCHARACTERISTICS_") and set_]
    print("DllCharacteristics: 0x%04x %s" % (characteristics, " ".join(names) or "none"))
    for flag, name, option in REQUIRED:
        if x86 and name == "HIGH_ENTROPY_VA":
            continue
        bit = DLL_CHARACTERISTICS[flag]
        if not characteristics & bit:
            failures.append("%s (0x%04x) is not set; link with -Wl,%s" % (name, bit, option))

    file_characteristics = pe.FILE_HEADER.Characteristics
    print("file characteristics: 0x%04x%s" % (
        file_characteristics, " RELOCS_STRIPPED" if file_characteristics & RELOCS_STRIPPED else ""))
    # An image may list fewer data directories than there are kinds: a missing one is empty.
    directories = pe.OPTIONAL_HEADER.DATA_DIRECTORY
    reloc_index = pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_BASERELOC"]
    relocations = directories[reloc_index] if reloc_index < len(directories) else None
    reloc_section = (pe.get_section_by_rva(relocations.VirtualAddress)
                     if relocations and relocations.VirtualAddress and relocations.Size else None)
    print("base relocations: %s" % ("%d bytes at RVA 0x%x in %s" % (
        relocations.Size, relocations.VirtualAddress,
        reloc_section.Name.rstrip(b"\0").decode()) if reloc_section else "none"))
    if reloc_section is None:
        failures.append("no base relocation directory (.reloc): the image cannot be moved, so "
                        "ASLR cannot place it; link with -Wl,--enable-reloc-section")
    if file_characteristics & RELOCS_STRIPPED:
        failures.append("IMAGE_FILE_RELOCS_STRIPPED is set in the file header")

    for section in pe.sections:
        name = section.Name.rstrip(b"\0").decode("ascii", "replace")
        flags = section.Characteristics
        print("section %-8s 0x%08x %s" % (name, flags, section_flags(flags)))
        if flags & SCN_MEM_WRITE and flags & (SCN_MEM_EXECUTE | SCN_CNT_CODE):
            failures.append("section %s is both writable and executable" % name)

    imports = [(name, "") for name in imported_dlls(pe, "DIRECTORY_ENTRY_IMPORT")]
    imports += [(name, " (delay-loaded)")
                for name in imported_dlls(pe, "DIRECTORY_ENTRY_DELAY_IMPORT")]
    for name, how in imports:
        allowed = is_system_dll(name, extra_dlls)
        print("imports %s%s%s" % (name, how, "" if allowed else "  <- not a system DLL"))
        if not allowed:
            failures.append("imports %s%s, which is not a Windows system DLL" % (name, how))
    return failures


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("image", help="the .exe or .dll to check")
    parser.add_argument("--x86", action="store_true", help="a 32-bit image: PE32")
    parser.add_argument("--allow", action="append", default=[], metavar="NAME",
                        help="also accept imports of this DLL (name without .dll)")
    args = parser.parse_args(argv)
    extra = {name.lower().removesuffix(".dll") for name in args.allow}

    print("checking %s" % args.image)
    try:
        pe = pefile.PE(args.image)
        failures = check(pe, extra, args.x86)
    except (OSError, pefile.PEFormatError) as error:
        print("FAIL: %s: cannot read as a PE image: %s" % (args.image, error), file=sys.stderr)
        return 2
    for failure in failures:
        print("FAIL: %s" % failure, file=sys.stderr)
    if failures:
        return 1
    print("OK: %s is hardened" % args.image)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
