#!/usr/bin/python3
"""itfcode --gtin, case by case, against GS1's definition worked out here: GTIN-8, GTIN-12,
GTIN-13 and GTIN-14, each right and with a wrong check digit, under every indicator 0-8 and
without one. Each run writes digits and code strings (--with-digits) and an SVG per encoded line;
every SVG is rendered with rsvg-convert and read by zbar and by zxing-cpp, and each reading must
be the expected GTIN-14. Then the usage errors, and the output encodings with --with-digits.

Usage: check_gtin.py [--runner WINE] PROGRAM
Like check_itfcode.py, the same table runs against the native program and, through Wine, against
itfcode.exe.
"""

import argparse
import os
import random
import re
import subprocess
import sys
import tempfile

import zxingcpp
from PIL import Image

from check_itfcode import TRY_HELP, Runner


# GS1's definition, written out independently of the code under test.
def check_digit(body):
    """GS1 modulo 10: weights 3, 1, 3, ... from the rightmost digit of the body leftwards."""
    total = sum(int(d) * (3 if i % 2 == 0 else 1) for i, d in enumerate(reversed(body)))
    return str(-total % 10)


def expected_gtin14(gtin, indicator):
    """The GTIN-14 of a valid GTIN: right-justified in 14 digits; with an indicator, the
    indicator, the 12 digits before the GTIN's check digit (zero-padded) and a new check digit."""
    if indicator is None:
        return gtin.rjust(14, "0")
    body = str(indicator) + gtin[:-1].rjust(12, "0")
    return body + check_digit(body)


def code_string(digits):
    """ITF code string of the font: start U+00C9, a character a pair (00-93 -> U+0021..,
    94-99 -> U+00C3..), stop U+00CA."""
    pairs = (int(digits[i:i + 2]) for i in range(0, len(digits), 2))
    return "\u00c9" + "".join(chr(v + 33 if v < 94 else v + 101) for v in pairs) + "\u00ca"


def wrong_check_digit(gtin):
    return gtin[:-1] + str((int(gtin[-1]) + 1) % 10)


def random_gtin(rng, length):
    body = "".join(rng.choice("0123456789") for _ in range(length - 1))
    return body + check_digit(body)


# Well-known GTINs: an EAN-8, a UPC-A, an EAN-13 and a GTIN-14 of GS1's examples.
KNOWN = ["96385074", "036000291452", "4006381333931", "10012345678902"]
rng = random.Random(15)
GTINS = KNOWN + [random_gtin(rng, n) for n in (8, 12, 13, 14) for _ in range(2)]
INDICATORS = [None] + list(range(9))
TAKES_14_ALONE = ("a GTIN-14 has its own indicator digit: an indicator is only for a GTIN-8, "
                  "GTIN-12 or GTIN-13")

failures = []


def expect(condition, what, detail=""):
    print("%s %s" % ("ok  " if condition else "FAIL", what))
    if not condition:
        failures.append(what)
        if detail:
            print("  " + detail)


def expected_line(gtin, indicator):
    """(GTIN-14, None) for an encoded line, or (None, "column C: reason" or "reason")."""
    if indicator is not None and len(gtin) == 14:
        return None, TAKES_14_ALONE
    right = check_digit(gtin[:-1])
    if gtin[-1] != right:
        return None, "column %d: check digit '%s' of the GTIN-%d is wrong, expected '%s'" % (
            len(gtin), gtin[-1], len(gtin), right)
    return expected_gtin14(gtin, indicator), None


def svg_size_in_modules(path):
    with open(path, encoding="utf-8") as f:
        view_box = re.search(r'viewBox="([^"]+)"', f.read()).group(1)
    _, _, width, height = (float(v) for v in view_box.split())
    return width, height


def readings(svg, png):
    """What zbar and zxing-cpp read from the image rendered at 3 pixels a module."""
    width, height = svg_size_in_modules(svg)
    subprocess.run(["rsvg-convert", "-w", str(int(width * 3)), "-h", str(int(height * 3)),
                    "-b", "white", "-o", png, svg], check=True)
    zbar = subprocess.run(["zbarimg", "--quiet", "--raw", "-Sdisable", "-Si25.enable", png],
                          capture_output=True, text=True).stdout.strip()
    found = zxingcpp.read_barcode(Image.open(png).convert("L"), formats=zxingcpp.BarcodeFormat.ITF)
    return zbar, found.text if found else None


def check_table(runner, work):
    """Every GTIN, right and wrong, under every indicator: one run of itfcode per indicator."""
    lines = [g for gtin in GTINS for g in (gtin, wrong_check_digit(gtin))]
    stdin = "".join(line + "\n" for line in lines).encode()
    for indicator in INDICATORS:
        label = "indicator %s" % ("none" if indicator is None else indicator)
        folder = "svg-%s" % ("none" if indicator is None else indicator)
        args = ["--gtin", "--with-digits", "--svg", folder + "/"]
        if indicator is not None:
            args += ["--indicator", str(indicator)]
        stdout, stderr, status = runner.run(args, stdin, work)

        want_out, want_err, encoded = [], [], {}
        for number, gtin in enumerate(lines, 1):
            gtin14, refusal = expected_line(gtin, indicator)
            if gtin14:
                want_out.append("%s\t%s\n" % (gtin14, code_string(gtin14)))
                encoded[number] = gtin14
            else:
                want_out.append("\n")
                # "column C: reason" becomes "-:LINE:C: reason".
                if refusal.startswith("column "):
                    column, reason = refusal[len("column "):].split(": ", 1)
                    want_err.append("itfcode: -:%d:%s: %s\n" % (number, column, reason))
                else:
                    want_err.append("itfcode: -:%d: %s\n" % (number, refusal))
        expect((stdout.decode("utf-8", "replace"), stderr, status) ==
               ("".join(want_out), "".join(want_err), 1),
               "%s: GTIN-14s, code strings and refusals of %d lines" % (label, len(lines)),
               "got %r" % ((stdout[:400], stderr[:400], status),))

        files = sorted(os.listdir(os.path.join(work, folder)))
        expect(files == ["%06d.svg" % n for n in sorted(encoded)],
               "%s: an image for each encoded line, none for a refused one" % label)
        for number, gtin14 in sorted(encoded.items()):
            svg = os.path.join(work, folder, "%06d.svg" % number)
            if not os.path.exists(svg):
                continue
            zbar, zxing = readings(svg, svg[:-4] + ".png")
            expect(zbar == gtin14 and zxing == gtin14,
                   "%s: line %d (%s) read as %s by zbar and zxing-cpp" %
                   (label, number, lines[number - 1], gtin14), "zbar %r, zxing-cpp %r" %
                   (zbar, zxing))


def usage(message):
    return (b"", "itfcode: %s\n%s" % (message, TRY_HELP), 2)


# name: (arguments, standard input, (stdout, stderr, status)).
CASES = {
    # The trap --gtin mends: a GTIN-13 given to --itf14 takes a 14th digit and names another item.
    "--gtin 4006381333931 is 04006381333931": (
        ["--gtin", "--with-digits", "4006381333931"], b"",
        ("04006381333931\t%s\n" % code_string("04006381333931"), "", 0)),
    "--itf14 4006381333931 stays 13 digits and a check digit, with a note": (
        ["--itf14", "--with-digits", "4006381333931"], b"",
        ("40063813339314\t%s\n" % code_string("40063813339314"),
         "itfcode: argument 1: 4006381333931 ends in a GTIN-13's check digit: it may be a "
         "GTIN-13 with its check digit, which --itf14 took as 13 digits without their check "
         "digit and added one; --gtin takes a GTIN-13 as such\n", 0)),
    "--gtin without --with-digits writes the code string only": (
        ["--gtin", "--indicator=1", "96385074"], b"",
        ("%s\n" % code_string("10000096385071"), "", 0)),
    "--gtin: blank lines stay blank, other lengths and letters refused": (
        ["--gtin", "--with-digits"], b"\n40063813339\n4006381333931x\n400638133393100\n",
        ("\n\n\n\n", "itfcode: -:2: 11 digits: a GTIN has 8, 12, 13 or 14 digits, its check digit "
                     "included\n"
                     "itfcode: -:3:14: 'x' is not a digit 0-9\n"
                     "itfcode: -:4: 15 digits: a GTIN has 8, 12, 13 or 14 digits, its check digit "
                     "included\n", 1)),
    "--gtin --with-digits in UTF-16LE": (
        ["--gtin", "--with-digits", "--encoding", "utf-16le", "036000291452"], b"",
        (("00036000291452\t%s\n" % code_string("00036000291452")).encode("utf-16-le"), "", 0)),
    "--gtin --with-digits in cp1252": (
        ["--gtin", "--with-digits", "--encoding", "cp1252", "--indicator", "8", "036000291452"],
        b"", (("80036000291458\t%s\n" % code_string("80036000291458")).encode("cp1252"), "", 0)),
    "--with-digits, plain: the digits as given": (
        ["--with-digits", "12", "1x", "", "9900"], b"",
        ("12\t\u00c9-\u00ca\n\n\n9900\t\u00c9\u00c8!\u00ca\n",
         "itfcode: argument 2:2: 'x' is not a digit 0-9\n", 1)),
    "--with-digits --check: the check digit included, in UTF-16LE": (
        ["--with-digits", "--check", "--encoding=utf-16le", "1234567"], b"",
        ("12345670\t\u00c9-CYg\u00ca\n".encode("utf-16-le"), "", 0)),
    "--with-digits --itf14 in cp1252": (
        ["--with-digits", "--itf14", "--encoding", "cp1252"], b"1234567890123\n",
        (("12345678901231\t%s\n" % code_string("12345678901231")).encode("cp1252"), "", 0)),
    "--gtin with --check": (["--gtin", "--check", "12"], b"", usage(
        "--gtin and --check do not go together: --gtin takes a GTIN with its own check digit")),
    "--gtin with --itf14": (["--itf14", "--gtin", "12"], b"", usage(
        "--gtin and --itf14 do not go together: --gtin takes a GTIN with its own check digit")),
    "--indicator without --gtin": (["--indicator", "1", "4006381333931"], b"", usage(
        "--indicator is for --gtin: it puts a GTIN-8, -12 or -13 into a GTIN-14")),
    "--indicator 9": (["--gtin", "--indicator", "9"], b"", usage(
        "--indicator takes one digit 0-8, the packaging level; got '9'")),
    "--indicator=10": (["--gtin", "--indicator=10"], b"", usage(
        "--indicator takes one digit 0-8, the packaging level; got '10'")),
    "--indicator x": (["--gtin", "--indicator", "x"], b"", usage(
        "--indicator takes one digit 0-8, the packaging level; got 'x'")),
    "--indicator -1": (["--gtin", "--indicator", "-1"], b"", usage(
        "--indicator takes one digit 0-8, the packaging level; got '-1'")),
    "--indicator empty": (["--gtin", "--indicator="], b"", usage(
        "--indicator takes one digit 0-8, the packaging level; got ''")),
    "--indicator without a value": (["--gtin", "--indicator"], b"", usage(
        "option '--indicator' needs a value")),
    "--with-digits takes no value": (["--with-digits=1"], b"", usage(
        "option '--with-digits' takes no value")),
}


def as_bytes(value):
    return value if isinstance(value, bytes) else value.encode("utf-8")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runner", help="emulator to run the program with (wine)")
    parser.add_argument("program")
    args = parser.parse_args()
    runner = Runner(os.path.abspath(args.program), args.runner)
    with tempfile.TemporaryDirectory() as work:
        for name, (arguments, stdin, (stdout, stderr, status)) in CASES.items():
            got = runner.run(arguments, stdin, work)
            want = (as_bytes(stdout), stderr, status)
            expect(got == want, name, "got %r, expected %r" % (got, want))
        check_table(runner, work)
    if failures:
        print("%d checks failed: %s" % (len(failures), "; ".join(failures)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
