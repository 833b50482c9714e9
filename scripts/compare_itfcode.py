#!/usr/bin/env python3
"""Compares two itfcode programs on the same inputs: their output, messages and exit status must
be byte for byte the same. For a change to the text path that must not change what is written:
build the program before it into a folder of your own, and give both.

Usage: compare_itfcode.py OLD NEW [--lines N] [--csv-files N] [--bench-dir DIR] [--seed S]

The inputs: random lists of lines (digits of every width, GTINs with right and wrong check
digits, blank lines, spaces, CR LF, bad bytes, non-ASCII, over-long lines, a last line without
its line end) through every mode and output encoding; random CSV files (quoting, doubled quotes,
quoted line ends, the three separators, short and long rows, a BOM, UTF-16, cp1252) through the
modes and columns by number and by name; and, with --bench-dir, the files scripts/bench_itfcode.sh
makes, run as it runs them. Exit status 0 when every run is the same, 1 when one differs.
"""
import argparse
import hashlib
import os
import random
import subprocess
import sys
import tempfile

MODES = [[], ["--check"], ["--itf14"], ["--gtin"], ["--gtin", "--indicator", "3"]]
EXTRAS = [[], ["--encoding", "utf-16le"], ["--encoding", "cp1252"], ["--trim"], ["--with-digits"]]


def check_digit(body):
    total = sum((3 if i % 2 == 0 else 1) * int(d) for i, d in enumerate(reversed(body)))
    return str(-total % 10)


def random_line(rng):
    kind = rng.random()
    if kind < 0.45:  # a GTIN of a usual width, mostly with its right check digit
        n = rng.choice((8, 12, 13, 14))
        body = "".join(rng.choice("0123456789") for _ in range(n - 1))
        last = check_digit(body) if rng.random() < 0.85 else rng.choice("0123456789")
        text = body + last
    elif kind < 0.8:  # digits of any width
        n = rng.choice((rng.randrange(0, 34), rng.randrange(0, 70), rng.randrange(1, 17)))
        text = "".join(rng.choice("0123456789") for _ in range(n))
    elif kind < 0.85:
        text = ""
    elif kind < 0.88:  # over the longest line taken
        text = "1" * rng.choice((4096, 5000, 70000))
    else:
        n = rng.randrange(1, 20)
        text = list("".join(rng.choice("0123456789") for _ in range(n)))
        for _ in range(rng.randrange(1, 3)):
            bad = rng.choice(["/", ":", "a", " ", "\t", "\x00", "\r", "é", "\x80", "\xb0", "\xff",
                              "０", "\U0001F600", "\ufeff"])
            text.insert(rng.randrange(0, len(text) + 1), bad)
        text = "".join(text)
    if rng.random() < 0.05:
        text = " " * rng.randrange(1, 3) + text + "\t" * rng.randrange(0, 2)
    return text


def encode(text, rng):
    # Mostly UTF-8; now and then raw bytes that are none.
    if rng.random() < 0.01:
        return text.encode("latin-1", "replace")
    return text.encode("utf-8", "surrogatepass")


def random_lines(rng, count):
    ends = [b"\n"] * 9 + [b"\r\n"]
    crlf = rng.random() < 0.2
    parts = []
    for _ in range(count):
        parts.append(encode(random_line(rng), rng))
        parts.append(b"\r\n" if crlf and rng.random() < 0.9 else rng.choice(ends))
    if rng.random() < 0.3:
        parts.pop()  # the last line without its line end
    return b"".join(parts)


def csv_field(rng, delimiter, digits_column):
    if digits_column:
        text = random_line(rng)
        if len(text) > 100:
            text = text[:100]
    else:
        text = rng.choice(["Item %d" % rng.randrange(10**6), "Carton, 12 x 1 l", 'say "hi"',
                           "two\nlines", "", "x" * rng.randrange(0, 30), "café", "a;b\tc"])
    quote = rng.random() < 0.3 or any(c in text for c in (delimiter, '"', "\n", "\r"))
    if quote:
        return '"' + text.replace('"', '""') + '"'
    return text


def random_csv(rng, rows):
    delimiter = rng.choice([",", ";", "\t"])
    width = rng.randrange(1, 5)
    column = rng.randrange(0, width)
    header = rng.random() < 0.5
    lines = []
    if header:
        names = ["Name%d" % k for k in range(width)]
        names[column] = "GTIN"
        lines.append(delimiter.join(names))
    for _ in range(rows):
        fields = [csv_field(rng, delimiter, k == column) for k in range(width)]
        if rng.random() < 0.05:
            fields = fields[: rng.randrange(0, width + 1)] if rng.random() < 0.5 else fields + ["x"]
        if rng.random() < 0.02:
            fields = ['"open'] + fields  # a quote never closed
        lines.append(delimiter.join(fields))
    end = "\r\n" if rng.random() < 0.4 else "\n"
    text = end.join(lines) + (end if rng.random() < 0.7 else "")
    encoding = rng.choice(["utf-8", "utf-8", "utf-8-sig", "utf-16", "cp1252"])
    data = text.encode(encoding, "replace")
    options = ["--csv"]
    if header and rng.random() < 0.6:
        options += ["--column", "GTIN"]
    else:
        options += ["--column", str(column + 1)] + (["--header"] if header else [])
    if rng.random() < 0.3:
        options += ["--delimiter", {",": "comma", ";": "semicolon", "\t": "tab"}[delimiter]]
    return data, options


def run(program, options, path):
    # The output through a file and a digest, so that the benchmark's (up to 770 MB) is not held.
    with tempfile.TemporaryFile() as out:
        done = subprocess.run([program] + options + ["--input", path], stdout=out,
                              stderr=subprocess.PIPE)
        out.seek(0)
        digest = hashlib.sha256()
        for block in iter(lambda: out.read(1 << 20), b""):
            digest.update(block)
    return digest.digest(), done.stderr, done.returncode


def compare(old, new, options, path, failures):
    a = run(old, options, path)
    b = run(new, options, path)
    if a != b:
        failures.append((options, path))
        which = ["output", "messages", "exit status"][[x != y for x, y in zip(a, b)].index(True)]
        print("differ (%s): %s --input %s" % (which, " ".join(options), path), file=sys.stderr)
    return a != b


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--lines", type=int, default=300_000)
    parser.add_argument("--csv-files", type=int, default=300)
    parser.add_argument("--bench-dir")
    parser.add_argument("--seed", type=int, default=20261226)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    failures = []
    runs = 0
    with tempfile.TemporaryDirectory() as work:
        # Random lines, in files of many sizes (the fast paths work a read block at a time).
        left = args.lines
        k = 0
        while left > 0:
            count = min(left, rng.choice((1, 3, 50, 2000, 30000, 60000)))
            left -= count
            path = os.path.join(work, "lines%d.txt" % k)
            k += 1
            with open(path, "wb") as f:
                f.write(random_lines(rng, count))
            for mode in MODES:
                extras = EXTRAS if count < 100 or k % 3 == 0 else [[], rng.choice(EXTRAS[1:])]
                for extra in extras:
                    compare(args.old, args.new, mode + extra, path, failures)
                    runs += 1
        # Random CSV files.
        for k in range(args.csv_files):
            data, options = random_csv(rng, rng.choice((1, 5, 40, 400, 3000)))
            path = os.path.join(work, "rows%d.csv" % k)
            with open(path, "wb") as f:
                f.write(data)
            for mode in MODES[:4]:
                extra = rng.choice([[], [], ["--trim"], ["--encoding", "utf-16le"],
                                    ["--encoding", "cp1252"], ["--encoding", "utf-8"]])
                compare(args.old, args.new, mode + options + extra, path, failures)
                runs += 1
        # The benchmark's files, as it runs them.
        if args.bench_dir:
            d = args.bench_dir
            for options, name in [(["--itf14"], "gtin13-1e7.txt"), (["--gtin"], "gtin-mixed-1e7.txt"),
                                  ([], "plain-mixed-1e7.txt"), (["--check"], "gtin13-1e7.txt"),
                                  (["--itf14", "--csv", "--column", "GTIN"], "gtin13-1e7-column.csv"),
                                  (["--itf14", "--csv", "--column", "2"], "gtin13-1e7.csv")]:
                compare(args.old, args.new, options, os.path.join(d, name), failures)
                runs += 1
    print("%d runs, %d differ" % (runs, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
