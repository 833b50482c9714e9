#!/usr/bin/python3
"""Checks that a Windows executable is built with the usual exploit mitigations.

Fails (exit 1) unless the image
  - is PE32+ and sets DYNAMIC_BASE, HIGH_ENTROPY_VA and NX_COMPAT in its optional header,
  - keeps its base relocations (a relocation directory, relocations not stripped), without which
    the loader cannot move it and ASLR is only a flag,
  - has no section that is both writable and executable,
  - imports (directly or delay-loaded) only Windows system DLLs, so the static link really left
    no libstdc++, libgcc or winpthread DLL behind.
Exit 2 when the file cannot be read as a PE image. Standard library only.

Usage: check_pe_hardening.py [--allow NAME]... FILE.exe
"""

import argparse
import struct
import sys

# Optional header, DllCharacteristics.
HIGH_ENTROPY_VA = 0x0020
DYNAMIC_BASE = 0x0040
FORCE_INTEGRITY = 0x0080
NX_COMPAT = 0x0100
NO_SEH = 0x0400
GUARD_CF = 0x4000
TERMINAL_SERVER_AWARE = 0x8000
DLL_CHARACTERISTICS = [
    (HIGH_ENTROPY_VA, "HIGH_ENTROPY_VA"),
    (DYNAMIC_BASE, "DYNAMIC_BASE"),
    (FORCE_INTEGRITY, "FORCE_INTEGRITY"),
    (NX_COMPAT, "NX_COMPAT"),
    (0x0200, "NO_ISOLATION"),
    (NO_SEH, "NO_SEH"),
    (0x0800, "NO_BIND"),
    (0x1000, "APPCONTAINER"),
    (0x2000, "WDM_DRIVER"),
    (GUARD_CF, "GUARD_CF"),
    (TERMINAL_SERVER_AWARE, "TERMINAL_SERVER_AWARE"),
]
REQUIRED = [
    (DYNAMIC_BASE, "DYNAMIC_BASE", "--dynamicbase"),
    (HIGH_ENTROPY_VA, "HIGH_ENTROPY_VA", "--high-entropy-va"),
    (NX_COMPAT, "NX_COMPAT", "--nxcompat"),
]

# File header, Characteristics.
RELOCS_STRIPPED = 0x0001
LARGE_ADDRESS_AWARE = 0x0020

# Section header, Characteristics.
SCN_CNT_CODE = 0x00000020
SCN_MEM_EXECUTE = 0x20000000
SCN_MEM_READ = 0x40000000
SCN_MEM_WRITE = 0x80000000

PE32_MAGIC = 0x10B
PE32_PLUS_MAGIC = 0x20B

DIR_IMPORT = 1
DIR_BASERELOC = 5
DIR_DELAY_IMPORT = 13

SYSTEM_DLLS = (
    "kernel32", "user32", "gdi32", "comctl32", "shell32", "advapi32", "msvcrt", "ole32",
    "comdlg32", "uxtheme", "shlwapi",
)
SYSTEM_DLL_PREFIXES = ("api-ms-win-",)


class PeError(Exception):
    """The file is not a PE image this script can read."""


class Image:
    def __init__(self, data):
        self.data = data
        if len(data) < 0x40 or data[:2] != b"MZ":
            raise PeError("no MZ header")
        (pe_offset,) = self._unpack("<I", 0x3C)
        if self._bytes(pe_offset, 4) != b"PE\0\0":
            raise PeError("no PE signature at offset 0x%x" % pe_offset)
        coff = pe_offset + 4
        (self.machine, section_count, _, symbols_at, symbol_count, optional_size,
         self.file_characteristics) = self._unpack("<HHIIIHH", coff)
        strings_at = symbols_at + 18 * symbol_count if symbols_at else None
        optional = coff + 20
        if optional_size < 72:
            raise PeError("optional header too short (%d bytes)" % optional_size)
        (self.magic,) = self._unpack("<H", optional)
        if self.magic == PE32_PLUS_MAGIC:
            (self.image_base,) = self._unpack("<Q", optional + 24)
            count_at, directories_at = 108, 112
        elif self.magic == PE32_MAGIC:
            (self.image_base,) = self._unpack("<I", optional + 28)
            count_at, directories_at = 92, 96
        else:
            raise PeError("unknown optional header magic 0x%x" % self.magic)
        (self.dll_characteristics,) = self._unpack("<H", optional + 70)

        self.directories = []
        if optional_size >= count_at + 4:
            (count,) = self._unpack("<I", optional + count_at)
            count = min(count, 16, max(0, (optional_size - directories_at) // 8))
            for i in range(count):
                self.directories.append(self._unpack("<II", optional + directories_at + 8 * i))

        self.sections = []
        table = optional + optional_size
        for i in range(section_count):
            at = table + 40 * i
            name = self._bytes(at, 8).rstrip(b"\0").decode("latin-1")
            if name.startswith("/") and name[1:].isdigit() and strings_at is not None:
                name = self._c_string(strings_at + int(name[1:]))  # long name (debug sections)
            virtual_size, virtual_address, raw_size, raw_pointer = self._unpack("<IIII", at + 8)
            (characteristics,) = self._unpack("<I", at + 36)
            self.sections.append(
                (name, virtual_address, virtual_size, raw_pointer, raw_size, characteristics))

    def _bytes(self, offset, size):
        if offset < 0 or offset + size > len(self.data):
            raise PeError("truncated file: %d bytes needed at offset 0x%x" % (size, offset))
        return self.data[offset:offset + size]

    def _unpack(self, fmt, offset):
        return struct.unpack(fmt, self._bytes(offset, struct.calcsize(fmt)))

    def _c_string(self, offset):
        end = self.data.find(b"\0", offset) if 0 <= offset < len(self.data) else -1
        if end < 0:
            raise PeError("unterminated name at offset 0x%x" % offset)
        return self.data[offset:end].decode("latin-1")

    def directory(self, index):
        return self.directories[index] if index < len(self.directories) else (0, 0)

    def offset_of(self, rva):
        for _, address, virtual_size, raw_pointer, raw_size, _ in self.sections:
            if address <= rva < address + max(virtual_size, raw_size):
                if rva - address >= raw_size:
                    raise PeError("RVA 0x%x lies in uninitialised data" % rva)
                return raw_pointer + rva - address
        raise PeError("RVA 0x%x is in no section" % rva)

    def string_at(self, rva):
        return self._c_string(self.offset_of(rva))

    def imported_dlls(self):
        names = []
        rva, size = self.directory(DIR_IMPORT)
        if rva and size:
            at = self.offset_of(rva)
            while True:
                descriptor = self._unpack("<IIIII", at)
                if not any(descriptor):
                    break
                names.append(self.string_at(descriptor[3]))
                at += 20
        return names

    def delay_imported_dlls(self):
        names = []
        rva, size = self.directory(DIR_DELAY_IMPORT)
        if rva and size:
            at = self.offset_of(rva)
            while True:
                descriptor = self._unpack("<8I", at)
                if not any(descriptor):
                    break
                attributes, name = descriptor[0], descriptor[1]
                # Old-style descriptors (attribute bit 0 clear) hold addresses, not RVAs.
                names.append(self.string_at(name if attributes & 1 else name - self.image_base))
                at += 32
        return names


def is_system_dll(name, extra):
    base = name.lower()
    if base.endswith(".dll"):
        base = base[:-4]
    return base in SYSTEM_DLLS or base in extra or base.startswith(SYSTEM_DLL_PREFIXES)


def flag_names(value, table):
    return [name for bit, name in table if value & bit] or ["none"]


def section_flags(characteristics):
    letters = "R" if characteristics & SCN_MEM_READ else "-"
    letters += "W" if characteristics & SCN_MEM_WRITE else "-"
    letters += "X" if characteristics & SCN_MEM_EXECUTE else "-"
    return letters + (" code" if characteristics & SCN_CNT_CODE else "")


def check(image, extra_dlls):
    """Prints what the image has and returns the list of failed checks."""
    failures = []
    kind = {PE32_PLUS_MAGIC: "PE32+", PE32_MAGIC: "PE32"}[image.magic]
    print("format: %s (magic 0x%x), machine 0x%x" % (kind, image.magic, image.machine))
    if image.magic != PE32_PLUS_MAGIC:
        failures.append("image is %s, not PE32+: no 64-bit address space for ASLR" % kind)

    print("DllCharacteristics: 0x%04x %s" % (
        image.dll_characteristics, " ".join(flag_names(image.dll_characteristics,
                                                       DLL_CHARACTERISTICS))))
    for bit, name, option in REQUIRED:
        if not image.dll_characteristics & bit:
            failures.append("%s (0x%04x) is not set; link with -Wl,%s" % (name, bit, option))

    print("file characteristics: 0x%04x%s%s" % (
        image.file_characteristics,
        " RELOCS_STRIPPED" if image.file_characteristics & RELOCS_STRIPPED else "",
        " LARGE_ADDRESS_AWARE" if image.file_characteristics & LARGE_ADDRESS_AWARE else ""))
    reloc_rva, reloc_size = image.directory(DIR_BASERELOC)
    reloc_section = next((s[0] for s in image.sections
                          if reloc_size and s[1] <= reloc_rva < s[1] + max(s[2], s[4])), None)
    print("base relocations: %s" % ("%d bytes at RVA 0x%x in %s" % (
        reloc_size, reloc_rva, reloc_section) if reloc_size else "none"))
    if not reloc_rva or not reloc_size or reloc_section is None:
        failures.append("no base relocation directory (.reloc): the image cannot be moved, so "
                        "ASLR cannot place it; link with -Wl,--enable-reloc-section")
    if image.file_characteristics & RELOCS_STRIPPED:
        failures.append("IMAGE_FILE_RELOCS_STRIPPED is set in the file header")

    for name, _, _, _, _, characteristics in image.sections:
        print("section %-8s 0x%08x %s" % (name, characteristics, section_flags(characteristics)))
        if characteristics & SCN_MEM_WRITE and characteristics & (SCN_MEM_EXECUTE | SCN_CNT_CODE):
            failures.append("section %s is both writable and executable" % name)

    imports = [(name, "") for name in image.imported_dlls()]
    imports += [(name, " (delay-loaded)") for name in image.delay_imported_dlls()]
    for name, how in imports:
        allowed = is_system_dll(name, extra_dlls)
        print("imports %s%s%s" % (name, how, "" if allowed else "  <- not a system DLL"))
        if not allowed:
            failures.append("imports %s%s, which is not a Windows system DLL" % (name, how))
    return failures


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("image", help="the .exe or .dll to check")
    parser.add_argument("--allow", action="append", default=[], metavar="NAME",
                        help="also accept imports of this DLL (name without .dll)")
    args = parser.parse_args(argv)
    extra = {name.lower().removesuffix(".dll") for name in args.allow}

    print("checking %s" % args.image)
    try:
        with open(args.image, "rb") as f:
            image = Image(f.read())
        failures = check(image, extra)
    except (OSError, PeError) as error:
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
