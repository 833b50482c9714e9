#!/usr/bin/python3
"""itfcode's CSV reader against Python's csv module: thousands of generated CSV files (random
fields, quoting, doubled quotes, delimiters, LF and CR LF, empty fields and lines, a byte-order
mark, line ends inside quoted fields, and the two slips Python reads leniently: a quote inside an
unquoted field and text after a closing quote) must give the very fields that csv.reader reads
from the same bytes, at read-buffer sizes from 1 byte up.

Usage: check_csv_python.py DUMP_PROGRAM [FILES]
"""

import csv
import io
import os
import random
import subprocess
import sys
import tempfile

PIECES = ["0", "1234567890123", "a", "Zz", " ", "  ", "é", "€", "\t", ",", ";", '"', '""', "\n",
          "\r\n", "x y", "-", "'"]


def field(rng, delimiter):
    """A field's value and its bytes in the file."""
    kind = rng.random()
    if kind < 0.15:
        return "", '""' if rng.random() < 0.3 else ""
    value = "".join(rng.choice(PIECES) for _ in range(rng.randint(1, 5)))
    if value.startswith('"') or any(c in value for c in (delimiter, '"', "\n", "\r")):
        if rng.random() < 0.05 and "\n" not in value and "\r" not in value and \
                delimiter not in value and not value.startswith('"') and \
                not value.startswith(" "):
            return value, value  # a quote inside an unquoted field: Python takes it as it is
        return value, '"' + value.replace('"', '""') + '"'
    if rng.random() < 0.2:
        return value, '"' + value + '"'
    return value, value


def make_file(rng):
    delimiter = rng.choice([",", ";", "\t"])
    crlf_file = rng.random() < 0.5
    lines = []
    for _ in range(rng.randint(0, 12)):
        if rng.random() < 0.07:
            lines.append("")  # a blank line
            continue
        parts = [field(rng, delimiter)[1] for _ in range(rng.randint(1, 6))]
        if rng.random() < 0.03 and parts[-1].startswith('"'):
            parts[-1] += "tail"  # text after the closing quote: Python keeps it
        lines.append(delimiter.join(parts))
    if lines and lines[-1] == "" and rng.random() < 0.5:
        lines.pop()
    ends = ["\r\n" if (crlf_file if rng.random() < 0.9 else not crlf_file) else "\n"
            for _ in lines]
    text = "".join(line + end for line, end in zip(lines, ends))
    if lines and rng.random() < 0.3:
        text = text[:-len(ends[-1])]  # the last record without its line end
    data = text.encode("utf-8")
    if rng.random() < 0.2:
        data = b"\xef\xbb\xbf" + data
    return delimiter, data


def python_fields(delimiter, data):
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    # latin-1 keeps every byte as one character, so that fields compare as bytes.
    reader = csv.reader(io.StringIO(data.decode("latin-1"), newline=""), delimiter=delimiter)
    return [[f.encode("latin-1") for f in row] for row in reader]


def parse_dump(output):
    files, pos = [], 0

    def line():
        nonlocal pos
        end = output.index(b"\n", pos)
        text, pos = output[pos:end], end + 1
        return text

    while pos < len(output):
        head = line()
        if head.startswith(b"file "):
            files.append([])
            continue
        assert head.startswith(b"record "), head
        fields = []
        for _ in range(int(head.split()[1])):
            # LENGTH:BYTES, where the bytes may hold line ends.
            colon = output.index(b":", pos)
            length = int(output[pos:colon])
            fields.append(output[colon + 1:colon + 1 + length])
            pos = colon + 1 + length
        assert output[pos:pos + 1] == b"\n"
        pos += 1
        files[-1].append(fields)
    return files


def main():
    program = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 3000
    rng = random.Random(16)
    with tempfile.TemporaryDirectory() as work:
        manifest, expected, sources = [], [], []
        for n in range(count):
            delimiter, data = make_file(rng)
            path = os.path.join(work, "%05d.csv" % n)
            with open(path, "wb") as f:
                f.write(data)
            buffer = [1, 2, 3, 5, 8, 13, 64, 131072][n % 8]
            manifest.append("%d %d %s" % (buffer, ord(delimiter), path))
            expected.append(python_fields(delimiter, data))
            sources.append((delimiter, data))
        done = subprocess.run([program], input=("\n".join(manifest) + "\n").encode(),
                              capture_output=True, check=True)
        got = parse_dump(done.stdout)
    failures = [n for n in range(count) if n >= len(got) or got[n] != expected[n]]
    for n in failures[:5]:
        print("FAIL file %d, delimiter %r: %r\n  itfcode %r\n  python  %r" % (
            n, sources[n][0], sources[n][1][:200], got[n] if n < len(got) else None,
            expected[n]))
    fields = sum(len(r) for f in expected for r in f)
    print("%d files, %d records, %d fields: %d differ" % (
        count, sum(len(f) for f in expected), fields, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
