"""The symbol's tables as the compiler sees them, for the generators (fonts, workbooks).

    import codbar_tables
    tables = codbar_tables.load()      # a dict, as core/encoder/tables_json.cpp prints it
    tables["itf14_bar_modules"], tables["pair_codes"][94], tables["version"]["text"], ...

load() compiles core/encoder/tables_json.cpp against the encoder's headers with the system's C++
compiler ($CXX, else c++, g++ or clang++), runs it and reads its JSON. The program is kept under
build/tables-json/ and made again only when one of its sources changes, so that every generator
still runs as one command from a fresh clone. Reading what the compiler sees, rather than the
headers' text, means that a constant in a comment or spelt `kQuietZoneModules{10}` cannot make a
generator disagree with the encoder.

Character codes are checked here once for every generator: each code the encoder emits must be a
printable character of Latin-1 and of Windows-1252 alike, 33-126 or 161-255. The codes 127-159
are control characters in Latin-1 (and partly unassigned in Windows-1252), and 160 is the no-break
space, which word processors replace or break on.

Any fault (no compiler, a header that does not compile, a program that prints something else, a
code out of range) raises TablesError with one line that says what and where.
"""

import hashlib
import json
import os
import shutil
import subprocess
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# What the program is compiled from, relative to the source tree.
ENCODER_DIR = Path("core") / "encoder"
PROGRAM_SOURCE = ENCODER_DIR / "tables_json.cpp"
SOURCES = [PROGRAM_SOURCE, ENCODER_DIR / "itf_elements.h", ENCODER_DIR / "itf_encoder.h",
           Path("resources") / "version.h"]
PROGRAM_NAME = "itf_tables_json"

NUMBERS = ["narrow", "wide", "quiet_zone_modules", "itf14_quiet_zone_modules", "itf14_bar_modules",
           "bearer_modules", "text_digit_modules", "text_clearance_modules", "pair_modules",
           "start_code", "stop_code"]

# The character codes every output charset carries as a printable character.
PRINTABLE_CODES = set(range(33, 127)) | set(range(161, 256))


class TablesError(Exception):
    """The tables cannot be read or hold codes the outputs cannot carry."""


def _compiler():
    for name in filter(None, [os.environ.get("CXX"), "c++", "g++", "clang++"]):
        path = shutil.which(name)
        if path:
            return path
    raise TablesError("no C++ compiler to build %s (install g++, or set CXX)" % PROGRAM_SOURCE)


def _digest(source_root, compiler):
    digest = hashlib.sha256(compiler.encode())
    for relative in SOURCES:
        path = source_root / relative
        try:
            digest.update(str(relative).encode() + b"\0" + path.read_bytes() + b"\0")
        except OSError as e:
            raise TablesError("cannot read %s: %s" % (path, e.strerror or e)) from None
    return digest.hexdigest()[:16]


def _cache_dirs(source_root, key):
    yield source_root / "build" / "tables-json" / key
    yield Path(tempfile.gettempdir()) / ("codbar-tables-json-%d" % os.getuid()) / key


def _build(source_root):
    """The path of a program compiled from source_root's headers, building it if needed."""
    compiler = _compiler()
    key = _digest(source_root, compiler)
    last_error = None
    for folder in _cache_dirs(source_root, key):
        program = folder / PROGRAM_NAME
        if program.is_file():
            return program
        try:
            folder.mkdir(parents=True, exist_ok=True)
            # Compiled under a name of its own and renamed, so that generators run side by side
            # (ctest -j) never run a half-written program.
            fd, scratch = tempfile.mkstemp(prefix=PROGRAM_NAME + ".", dir=folder)
            os.close(fd)
        except OSError as e:
            last_error = e
            continue
        try:
            result = subprocess.run(
                [compiler, "-std=c++20", "-O0", "-I", str(source_root / ENCODER_DIR),
                 "-I", str(source_root / "resources"), str(source_root / PROGRAM_SOURCE),
                 "-o", scratch], capture_output=True, text=True)
            if result.returncode != 0:
                errors = [line for line in result.stderr.splitlines() if "error" in line]
                raise TablesError("%s does not compile: %s" % (
                    source_root / PROGRAM_SOURCE,
                    (errors or result.stderr.splitlines() or ["%s failed" % compiler])[0].strip()))
            os.replace(scratch, program)
            return program
        finally:
            if os.path.exists(scratch):
                os.unlink(scratch)
    raise TablesError("no folder to build %s in: %s" % (PROGRAM_NAME, last_error))


def _check(tables, origin):
    try:
        for name in NUMBERS:
            if not isinstance(tables[name], int):
                raise TypeError(name)
        if not all(isinstance(tables[name], list) for name in ("digits", "start", "stop", "pair_codes")):
            raise TypeError("lists")
        if len(tables["pair_codes"]) != 100 or not all(isinstance(c, int) for c in tables["pair_codes"]):
            raise TypeError("pair_codes")
        tables["version"]["text"]
    except (KeyError, TypeError) as e:
        raise TablesError("%s printed no valid `%s`: not the program of this source tree"
                          % (origin, e.args[0] if e.args else "tables")) from None

    def where(code):
        return "%d (U+%04X)" % (code, code)

    for value, code in enumerate(tables["pair_codes"]):
        if code not in PRINTABLE_CODES:
            raise TablesError(
                "itf::PairCode(%d) is %s, which the output charsets (Latin-1, Windows-1252) do not"
                " carry as a printable character: use 33-126 and 161-255" % (value, where(code)))
    if len(set(tables["pair_codes"])) != 100:
        raise TablesError("itf::PairCode gives two pair values the same character code")
    for name, constant in (("start_code", "kStartCode"), ("stop_code", "kStopCode")):
        code = tables[name]
        if code not in PRINTABLE_CODES:
            raise TablesError(
                "itf::%s is %s, which the output charsets (Latin-1, Windows-1252) do not carry as a"
                " printable character: use 33-126 and 161-255" % (constant, where(code)))
        if code in tables["pair_codes"]:
            raise TablesError("itf::%s %s is also the code of pair %02d"
                              % (constant, where(code), tables["pair_codes"].index(code)))
    if tables["start_code"] == tables["stop_code"]:
        raise TablesError("itf::kStartCode and itf::kStopCode are both %s" % where(tables["start_code"]))


def pair_code_ranges(tables):
    """itf::PairCode as runs [(first value, last value, offset)]: code = value + offset."""
    ranges = []
    for value, code in enumerate(tables["pair_codes"]):
        if ranges and code - value == ranges[-1][2]:
            ranges[-1] = (ranges[-1][0], value, ranges[-1][2])
        else:
            ranges.append((value, value, code - value))
    return ranges



def copy_sources(tmp, edits=()):
    """A copy of SOURCES under `tmp`/src, with (file, old, new) edits: the tree that load() takes
    as source_root, for checking what a changed table does to a generator."""
    tree = Path(tmp) / "src"
    for relative in SOURCES:
        (tree / relative).parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(ROOT / relative, tree / relative)
    for relative, old, new in edits:
        text = (tree / relative).read_text(encoding="utf-8")
        assert text.count(old) == 1, "the fixture no longer matches %s: %r" % (relative, old)
        (tree / relative).write_text(text.replace(old, new), encoding="utf-8")
    return tree

def load(source_root=ROOT, program=None):
    """The tables of the source tree at source_root (default: this checkout) as a dict.

    program: an itf_tables_json already built from that tree (CMake's target), used as it is.
    """
    source_root = Path(source_root)
    program = Path(program) if program else _build(source_root)
    try:
        result = subprocess.run([str(program)], capture_output=True, text=True, timeout=60)
    except (OSError, subprocess.TimeoutExpired) as e:
        raise TablesError("cannot run %s: %s" % (program, e)) from None
    if result.returncode != 0:
        raise TablesError("%s failed with status %d" % (program, result.returncode))
    try:
        tables = json.loads(result.stdout)
    except ValueError as e:
        raise TablesError("%s printed no JSON: %s" % (program, e)) from None
    if not isinstance(tables, dict):
        raise TablesError("%s printed no JSON object" % program)
    _check(tables, program)
    return tables


if __name__ == "__main__":
    import sys

    try:
        print(json.dumps(load(), indent=2))
    except TablesError as error:
        print("codbar_tables: %s" % error, file=sys.stderr)
        sys.exit(2)
