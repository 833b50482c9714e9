"""vbaProject.bin, the VBA project part of an .xlsm, holding standard modules given as source:
a compound file (the storage format of Office's binary files) with the streams PROJECT,
PROJECTwm and VBA/dir, VBA/_VBA_PROJECT and one stream a module. The project carries no
compiled code (its _VBA_PROJECT version is 0xFFFF), so Excel compiles the modules' source when
it opens the workbook, and LibreOffice reads the same source into its Basic.

Only the standard library: the workbook is built the same, byte for byte, on every run.
"""

import struct

CODE_PAGE = 1252
LCID = 0x0409
PROJECT_NAME = "VBAProject"
PROJECT_ID = "{5A5E8D6B-7F93-4C77-9A2E-2B4F3C1D0E11}"
# The fixed seed of the project's protection fields: they say "not locked, no password,
# visible"; a seed of its own on every run would make every build a different file.
SEED = 0x4A


# ---- Compression of a stream's text, as the VBA storage wants it ----

CHUNK = 4096


def compress(data):
    """A compressed container: its signature, then one chunk for every 4096 bytes. A whole chunk
    is stored as it is (the raw form); the last, shorter one as tokens that are all literals,
    which is valid compression and always fits its chunk."""
    out = bytearray(b"\x01")
    for start in range(0, len(data), CHUNK):
        chunk = data[start:start + CHUNK]
        if len(chunk) == CHUNK:
            out += struct.pack("<H", 0x3000 | (CHUNK + 2 - 3)) + chunk
            continue
        body = bytearray()
        for i in range(0, len(chunk), 8):
            body += b"\x00" + chunk[i:i + 8]
        out += struct.pack("<H", 0x8000 | 0x3000 | (len(body) + 2 - 3)) + body
    return bytes(out)


# ---- The streams of the project ----

def record(ident, data=b""):
    return struct.pack("<HI", ident, len(data)) + data


def dir_stream(modules):
    """The project's information record, its (no) references and its modules' records."""
    name = PROJECT_NAME.encode("ascii")
    out = bytearray()
    out += record(0x0001, struct.pack("<I", 1))  # SYSKIND: Win32
    out += record(0x0002, struct.pack("<I", LCID))
    out += record(0x0014, struct.pack("<I", LCID))
    out += record(0x0003, struct.pack("<H", CODE_PAGE))
    out += record(0x0004, name)
    out += record(0x0005) + record(0x0040)  # doc string, and its Unicode form
    out += record(0x0006) + record(0x003D)  # help file
    out += record(0x0007, struct.pack("<I", 0))  # help context
    out += record(0x0008, struct.pack("<I", 0))  # library flags
    # VERSION: its size field is always 4, its data 6 bytes.
    out += struct.pack("<HIIH", 0x0009, 4, 1, 0)
    out += record(0x000C) + record(0x003C)  # constants
    out += record(0x000F, struct.pack("<H", len(modules)))
    out += record(0x0013, struct.pack("<H", 0xFFFF))
    for module in modules:
        ascii_name = module.encode("ascii")
        unicode_name = module.encode("utf-16-le")
        out += record(0x0019, ascii_name) + record(0x0047, unicode_name)
        out += record(0x001A, ascii_name) + record(0x0032, unicode_name)
        out += record(0x001C) + record(0x0048)
        out += record(0x0031, struct.pack("<I", 0))  # the source starts the stream: no p-code
        out += record(0x001E, struct.pack("<I", 0))
        out += record(0x002C, struct.pack("<H", 0xFFFF))
        out += record(0x0021)  # a standard (procedural) module
        out += record(0x002B)
    out += record(0x0010, struct.pack("<I", 0))
    return bytes(out)


def encrypt(data):
    """The project stream's obfuscation of its protection fields, as hex."""
    key = sum(PROJECT_ID.encode("ascii")) & 0xFF
    version_enc, key_enc = SEED ^ 2, SEED ^ key
    out = bytearray([SEED, version_enc, key_enc])
    unencrypted1, encrypted1, encrypted2 = key, key_enc, version_enc
    ignored = (SEED & 6) // 2
    for byte in bytes(ignored) + struct.pack("<I", len(data)) + data:
        enc = byte ^ ((encrypted2 + unencrypted1) & 0xFF)
        out.append(enc)
        encrypted2, encrypted1, unencrypted1 = encrypted1, enc, byte
    return out.hex().upper()


def project_stream(modules):
    lines = ['ID="%s"' % PROJECT_ID]
    lines += ["Module=%s" % m for m in modules]
    lines += ['Name="%s"' % PROJECT_NAME, 'HelpContextID="0"',
              'VersionCompatible32="393222000"',
              'CMG="%s"' % encrypt(b"\x00\x00\x00\x00"), 'DPB="%s"' % encrypt(b"\x00"),
              'GC="%s"' % encrypt(b"\xff"), "", "[Host Extender Info]",
              "&H00000001={3832D640-CF90-11CF-8E43-00A0C911005A};VBE;&H00000000", "",
              "[Workspace]"]
    lines += ["%s=0, 0, 0, 0, C" % m for m in modules]
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def project_wm_stream(modules):
    out = bytearray()
    for m in modules:
        out += m.encode("ascii") + b"\x00" + m.encode("utf-16-le") + b"\x00\x00"
    return bytes(out + b"\x00\x00")


# ---- The compound file ----

SECTOR, MINI_SECTOR, MINI_CUTOFF = 512, 64, 4096
FREE, END_OF_CHAIN, FAT_SECTOR, NO_STREAM = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFF


class Entry:
    def __init__(self, name, kind, data=b"", children=()):
        self.name, self.kind, self.data, self.children = name, kind, data, list(children)
        self.left = self.right = self.child = NO_STREAM
        self.start, self.size = END_OF_CHAIN, 0


def _order(entry):
    # Siblings are ordered by the length of their names, then by the names in capitals.
    return (len(entry.name), entry.name.upper())


def _tree(entries, index):
    """Links sorted siblings as a balanced tree (all black: the callers keep it perfect, one or
    three siblings); returns the root's index."""
    if not entries:
        return NO_STREAM
    middle = len(entries) // 2
    root = entries[middle]
    root.left = _tree(entries[:middle], index)
    root.right = _tree(entries[middle + 1:], index)
    return index[id(root)]


def compound_file(root_children):
    root = Entry("Root Entry", 5, children=root_children)
    entries, queue = [], [root]
    while queue:
        entry = queue.pop(0)
        entries.append(entry)
        queue.extend(entry.children)
    index = {id(e): i for i, e in enumerate(entries)}
    for entry in entries:
        if entry.children:
            entry.child = _tree(sorted(entry.children, key=_order), index)

    streams = [e for e in entries if e.kind == 2]
    mini = bytearray()
    mini_fat = []
    for entry in streams:
        if len(entry.data) < MINI_CUTOFF:
            count = -(-len(entry.data) // MINI_SECTOR)
            entry.start = len(mini) // MINI_SECTOR if count else END_OF_CHAIN
            mini_fat += [len(mini_fat) + i + 1 for i in range(count - 1)] + [END_OF_CHAIN] * (count > 0)
            mini += entry.data + bytes(count * MINI_SECTOR - len(entry.data))
        entry.size = len(entry.data)

    def sectors(n):
        return -(-n // SECTOR)

    # Sector runs, in file order: directory, mini FAT, mini stream, big streams; FAT in front.
    dir_bytes = len(entries) * 128
    runs = [("dir", sectors(dir_bytes)), ("minifat", sectors(len(mini_fat) * 4)),
            ("mini", sectors(len(mini)))]
    runs += [(e, sectors(e.size)) for e in streams if e.size >= MINI_CUTOFF]
    body = sum(n for _, n in runs)
    fat_count = 1
    while fat_count * (SECTOR // 4) < body + fat_count:
        fat_count += 1
    fat = [FAT_SECTOR] * fat_count
    starts = {}
    for key, n in runs:
        starts[key if isinstance(key, str) else id(key)] = len(fat) if n else END_OF_CHAIN
        fat += [len(fat) + i + 1 for i in range(n - 1)] + [END_OF_CHAIN] * (n > 0)
    fat += [FREE] * (fat_count * (SECTOR // 4) - len(fat))
    root.start, root.size = starts["mini"], len(mini)
    for e in streams:
        if e.size >= MINI_CUTOFF:
            e.start = starts[id(e)]

    def pad(data):
        return bytes(data) + bytes(sectors(len(data)) * SECTOR - len(data))

    directory = bytearray()
    for e in entries:
        name = e.name.encode("utf-16-le") + b"\x00\x00"
        directory += (name + bytes(64 - len(name)) + struct.pack(
            "<HBBIII16sIQQIQ", len(name), e.kind, 1, e.left, e.right, e.child, bytes(16), 0, 0, 0,
            e.start, e.size))
    empty = bytes(64) + struct.pack("<HBBIII16sIQQIQ", 0, 0, 0, NO_STREAM, NO_STREAM,
                                    NO_STREAM, bytes(16), 0, 0, 0, 0, 0)
    while len(directory) % SECTOR:
        directory += empty

    difat = list(range(fat_count)) + [FREE] * (109 - fat_count)
    header = struct.pack("<8s16sHHHHH6sIIIIIIIII", bytes.fromhex("D0CF11E0A1B11AE1"), bytes(16),
                         0x003E, 0x0003, 0xFFFE, 9, 6, bytes(6), 0, fat_count, starts["dir"], 0,
                         MINI_CUTOFF, starts["minifat"] if mini_fat else END_OF_CHAIN,
                         sectors(len(mini_fat) * 4), END_OF_CHAIN, 0)
    header += struct.pack("<109I", *difat)
    out = bytearray(header)
    out += struct.pack("<%dI" % len(fat), *fat)
    out += directory
    out += pad(struct.pack("<%dI" % len(mini_fat), *mini_fat) if mini_fat else b"")
    out += pad(mini)
    for e in streams:
        if e.size >= MINI_CUTOFF:
            out += pad(e.data)
    return bytes(out)


def vba_project(modules):
    """vbaProject.bin for `modules`, a list of (name, source as bytes in code page 1252 with
    Windows' line ends, its Attribute VB_Name line first)."""
    names = [name for name, _ in modules]
    vba = Entry("VBA", 1, children=[
        Entry("dir", 2, compress(dir_stream(names))),
        Entry("_VBA_PROJECT", 2, b"\xcc\x61\xff\xff\x00\x00\x00"),
    ] + [Entry(name, 2, compress(source)) for name, source in modules])
    return compound_file([vba, Entry("PROJECT", 2, project_stream(names)),
                          Entry("PROJECTwm", 2, project_wm_stream(names))])
