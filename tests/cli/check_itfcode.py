#!/usr/bin/python3
"""The command line of itfcode, case by case: arguments and standard input, what comes out on
standard output (bytes) and standard error, and the exit status.

Usage: check_itfcode.py [--runner WINE] PROGRAM
The same table runs against the native program and, through Wine, against itfcode.exe with
redirected output, so both builds must give the very same bytes.
"""

import argparse
import os
import subprocess
import sys
import tempfile

TRY_HELP = "Try 'itfcode --help'.\n"
MAX_LINE = 1_000_000
ITF14_TAKES = ("--itf14 takes 13 digits without the check digit or 14 with it "
               "(for a GTIN-8, GTIN-12 or GTIN-13, use --gtin)")


def usage(message):
    return {"stdout": b"", "stderr": "itfcode: %s\n%s" % (message, TRY_HELP), "status": 2}


# name: (arguments, standard input, expected {stdout (str: UTF-8, or bytes), stderr, status}).
# Code strings by hand from the pair rule: 12 -> '-', 34 -> 'C', 56 -> 'Y', 70 -> 'g',
# 99 -> U+00C8, 00 -> '!'; start U+00C9, stop U+00CA.
CASES = {
    "arguments, one line each": (["12", "1234", "9900"], b"",
                                 {"stdout": "É-Ê\nÉ-CÊ\nÉÈ!Ê\n", "stderr": "", "status": 0}),
    "standard input, LF": ([], b"12\n1234\n",
                           {"stdout": "É-Ê\nÉ-CÊ\n", "stderr": "", "status": 0}),
    "standard input, CR LF": ([], b"12\r\n1234\r\n",
                              {"stdout": "É-Ê\nÉ-CÊ\n", "stderr": "", "status": 0}),
    "last line without a line end": ([], b"12\n34",
                                     {"stdout": "É-Ê\nÉCÊ\n", "stderr": "", "status": 0}),
    "byte-order mark dropped": ([], b"\xef\xbb\xbf12\n34\n",
                                {"stdout": "É-Ê\nÉCÊ\n", "stderr": "", "status": 0}),
    "byte-order mark only at the start": (
        [], b"12\n\xef\xbb\xbf34\n",
        {"stdout": "É-Ê\n\n", "stderr":
         "line 2, column 1: '\ufeff' (U+FEFF) is not a digit 0-9\n", "status": 1}),
    "blank lines stay blank": ([], b"12\n\n\r\n34\n",
                               {"stdout": "É-Ê\n\n\nÉCÊ\n", "stderr": "", "status": 0}),
    "empty input": ([], b"", {"stdout": "", "stderr": "", "status": 0}),
    "letter refused, the other lines go on": (
        [], b"12\n12a4\n34\n",
        {"stdout": "É-Ê\n\nÉCÊ\n",
         "stderr": "line 2, column 3: 'a' is not a digit 0-9\n", "status": 1}),
    "space and sign": (
        [], b" 12\n12-\n",
        {"stdout": "\n\n", "stderr": "line 1, column 1: ' ' is not a digit 0-9\n"
                                     "line 2, column 3: '-' is not a digit 0-9\n", "status": 1}),
    "non-ASCII character shown with its code point": (
        [], "1é\n１２\n".encode(),
        {"stdout": "\n\n", "stderr": "line 1, column 2: 'é' (U+00E9) is not a digit 0-9\n"
                                     "line 2, column 1: '１' (U+FF11) is not a digit 0-9\n",
         "status": 1}),
    "control characters and NUL by code point": (
        [], b"1\x002\n12\t\n\x1b\n",
        {"stdout": "\n\n\n", "stderr": "line 1, column 2: U+0000 (control) is not a digit 0-9\n"
                                       "line 2, column 3: U+0009 (control) is not a digit 0-9\n"
                                       "line 3, column 1: U+001B (control) is not a digit 0-9\n",
         "status": 1}),
    "invalid UTF-8 by byte": (
        [], b"12\xff\n\xc3(\n\xed\xa0\x80\n",
        {"stdout": "\n\n\n",
         "stderr": "line 1, column 3: byte 0xFF (not UTF-8) is not a digit 0-9\n"
                   "line 2, column 1: byte 0xC3 (not UTF-8) is not a digit 0-9\n"
                   "line 3, column 1: byte 0xED (not UTF-8) is not a digit 0-9\n",
         "status": 1}),
    "lone CR inside a line": (
        [], b"1\r2\n",
        {"stdout": "\n", "stderr": "line 1, column 2: U+000D (control) is not a digit 0-9\n",
         "status": 1}),
    "odd number of digits": (
        [], b"123\n",
        {"stdout": "\n",
         "stderr": "line 1: 3 digits, an odd number: ITF takes pairs (--check adds a digit)\n",
         "status": 1}),
    "--check appends the check digit": (["--check", "1234567"], b"",
                                        {"stdout": "É-CYgÊ\n", "stderr": "", "status": 0}),
    "--check refuses an even count": (
        ["--check"], b"12\n1234567\n",
        {"stdout": "\nÉ-CYgÊ\n",
         "stderr": "line 1: 2 digits and the check digit make an odd number: ITF takes pairs\n",
         "status": 1}),
    "--itf14, 13 digits get their check digit, 14 are verified": (
        ["--itf14"], b"1234567890123\n12345678901231\n",
        {"stdout": "É-CYo{-@Ê\nÉ-CYo{-@Ê\n", "stderr": "", "status": 0}),
    "--itf14, wrong check digit": (
        ["--itf14"], b"12345678901234\n",
        {"stdout": "\n",
         "stderr": "line 1, column 14: check digit '4' is wrong, expected '1'\n", "status": 1}),
    "--itf14, other lengths refused": (
        ["--itf14"], b"123456789012\n1\n123456789012345\n",
        {"stdout": "\n\n\n",
         "stderr": "line 1: 12 digits: %s\nline 2: 1 digit: %s\nline 3: 15 digits: %s\n"
                   % ((ITF14_TAKES,) * 3),
         "status": 1}),
    "arguments are numbered": (
        ["12", "1x", ""], b"",
        {"stdout": "É-Ê\n\n\n",
         "stderr": "argument 2, column 2: 'x' is not a digit 0-9\n", "status": 1}),
    "-- ends the options": (["--", "--check"], b"",
                            {"stdout": "\n", "stderr":
                             "argument 1, column 1: '-' is not a digit 0-9\n", "status": 1}),
    "--encoding utf-16le": (["--encoding", "utf-16le", "9900"], b"",
                            {"stdout": "ÉÈ!Ê\n".encode("utf-16-le"), "stderr": "", "status": 0}),
    "--encoding=cp1252": (["--encoding=cp1252", "9900"], b"",
                          {"stdout": "ÉÈ!Ê\n".encode("cp1252"), "stderr": "", "status": 0}),
    "--encoding utf-8 is the default": (["--encoding", "utf-8", "9900"], b"",
                                        {"stdout": "ÉÈ!Ê\n", "stderr": "", "status": 0}),
    "--version": (["--version"], b"", {"stdout": "itfcode 2.0.0\n", "stderr": "", "status": 0}),
    "unknown option": (["--bogus"], b"", usage("unknown option '--bogus'")),
    "unknown short option": (["-x", "12"], b"", usage("unknown option '-x'")),
    "option value missing": (["--encoding"], b"", usage("option '--encoding' needs a value")),
    "value given to a flag": (["--check=1"], b"", usage("option '--check' takes no value")),
    "unknown encoding": (["--encoding", "latin9"], b"",
                         usage("unknown encoding 'latin9': use utf-8, utf-16le or cp1252")),
    "--check with --itf14": (["--check", "--itf14"], b"", usage(
        "--check and --itf14 do not go together: --itf14 computes the check digit")),
    "--x-mm out of range": (["--svg", "a.svg", "--x-mm", "0"], b"", usage(
        "--x-mm takes a size in mm from 0.05 to 10, like 0.33; got '0'")),
    "--x-mm not a number": (["--svg", "a.svg", "--x-mm=1e3"], b"", usage(
        "--x-mm takes a size in mm from 0.05 to 10, like 0.33; got '1e3'")),
    "--bearer without --svg": (["--bearer", "12"], b"", usage(
        "--bearer is for the image: add --svg PATH or --png PATH")),
    "--height-mm without an image": (["--itf14", "--height-mm", "40", "1234567890123"], b"", usage(
        "--height-mm is for the image: add --svg PATH or --png PATH")),
    "--dpi without --png": (["--svg", "a.svg", "--dpi", "203", "12"], b"", usage(
        "--dpi is for the PNG image: add --png PATH")),
    "--bwr without --png": (["--svg", "a.svg", "--bwr", "1", "12"], b"", usage(
        "--bwr is for the PNG image: add --png PATH (or give --bwr-mm for the SVG)")),
    "--bwr with --bwr-mm": (["--png", "a.png", "--bwr", "1", "--bwr-mm", "0.1", "12"], b"", usage(
        "--bwr and --bwr-mm do not go together: give the reduction in dots or in mm")),
    "--dpi out of range": (["--png", "a.png", "--dpi", "2401", "12"], b"", usage(
        "--dpi takes a whole number of dots an inch from 72 to 2400, like 203, 300 or 600; "
        "got '2401'")),
    "--dpi not whole": (["--png", "a.png", "--dpi=300.5", "12"], b"", usage(
        "--dpi takes a whole number of dots an inch from 72 to 2400, like 203, 300 or 600; "
        "got '300.5'")),
    "--depth other than 1 or 8": (["--png", "a.png", "--depth", "4", "12"], b"", usage(
        "--depth takes 1 or 8 (bits a pixel); got '4'")),
    "--height-mm out of range": (["--svg", "a.svg", "--height-mm", "0.5", "12"], b"", usage(
        "--height-mm takes a size in mm from 1 to 1000; got '0.5'")),
    "--bearer-mm not a number": (["--svg", "a.svg", "--bearer-mm", "thick", "12"], b"", usage(
        "--bearer-mm takes a size in mm from 0.1 to 50; got 'thick'")),
    "--bwr-mm negative": (["--svg", "a.svg", "--bwr-mm=-0.1", "12"], b"", usage(
        "--bwr-mm takes a size in mm from 0 to 1; got '-0.1'")),
    "ITF-14 image under GS1's module": (
        ["--itf14", "--svg", "a.svg", "--x-mm", "0.33", "1234567890123"], b"", usage(
            "--x-mm 0.33 is under GS1's minimum of 0.495 mm for ITF-14: give more, or add "
            "--no-gs1-limits to draw it anyway")),
    "--gtin image under GS1's module, as --itf14": (
        ["--gtin", "--png", "a.png", "--x-mm", "0.4", "4006381333931"], b"", usage(
            "--x-mm 0.4 is under GS1's minimum of 0.495 mm for ITF-14: give more, or add "
            "--no-gs1-limits to draw it anyway")),
    "--gtin PNG at GS1's module by default": (
        ["--gtin", "--png", "a.png", "--dpi", "203", "4006381333931"], b"",
        {"stdout": "É%!`rBH@Ê\n", "status": 0, "stderr":
         "itfcode: the PNG's module is 4 dots at 203 dpi, 0.5005 mm (0.495 mm asked)\n"}),
    "ITF-14 image under GS1's bar height": (
        ["--itf14", "--png", "a.png", "--height-mm", "25.4", "1234567890123"], b"", usage(
            "--height-mm 25.4 is under GS1's minimum of 31.75 mm for ITF-14 bars: give more, or "
            "add --no-gs1-limits to draw it anyway")),
    "--bwr leaving a narrow bar under one dot": (
        ["--png", "a.png", "--dpi", "203", "--bwr", "3", "12"], b"", usage(
            "--bwr takes 3 dots off every bar, which leaves a narrow bar under one dot: the PNG's "
            "module is 3 dots at 203 dpi")),
    "--bwr-mm rounding to a whole module": (
        ["--png", "a.png", "--dpi", "600", "--x-mm", "0.254", "--bwr-mm", "0.25", "12"], b"",
        usage("--bwr-mm takes 6 dots off every bar, which leaves a narrow bar under one dot: "
              "the PNG's module is 6 dots at 600 dpi")),
    "--bwr-mm as wide as the SVG's module": (
        ["--svg", "a.svg", "--bwr-mm", "0.33", "12"], b"", usage(
            "--bwr-mm 0.33 leaves no narrow bar at a module of 0.33 mm")),
    "the PNG's module reported when 1 % off": (
        ["--png", "a.png", "--dpi", "203", "12"], b"",
        {"stdout": "É-Ê\n", "status": 0, "stderr":
         "itfcode: the PNG's module is 3 dots at 203 dpi, 0.3754 mm (0.33 mm asked)\n"}),
    "a PNG module within 1 % not reported": (
        ["--png", "a.png", "--dpi", "300", "--x-mm", "0.34", "12"], b"",
        {"stdout": "É-Ê\n", "stderr": "", "status": 0}),
    "--bwr-mm rounded to dots reported": (
        ["--png", "a.png", "--dpi", "300", "--x-mm", "0.508", "--bwr-mm", "0.1", "12"], b"",
        {"stdout": "É-Ê\n", "status": 0, "stderr":
         "itfcode: the PNG's bar width reduction is 1 dot at 300 dpi, 0.0847 mm (0.1 mm asked)\n"}),
    "ITF-14 PNG module raised to GS1's minimum": (
        ["--itf14", "--png", "a.png", "--dpi", "72", "1234567890123"], b"",
        {"stdout": "É-CYo{-@Ê\n", "status": 0, "stderr":
         "itfcode: the PNG's module is 2 dots at 72 dpi, 0.7056 mm (0.495 mm asked)\n"}),
    "--no-gs1-limits lifts the limits": (
        ["--itf14", "--svg", "a.svg", "--x-mm", "0.33", "--height-mm", "20", "--no-gs1-limits",
         "1234567890123"], b"", {"stdout": "É-CYo{-@Ê\n", "stderr": "", "status": 0}),
    "--input and arguments": (["--input", "codes.txt", "12"], b"", usage(
        "give DIGITS arguments or --input FILE, not both")),
    "--input that cannot be read": (["--input", "missing.txt"], b"", usage(
        "cannot read 'missing.txt'")),
}


def as_bytes(value):
    return value if isinstance(value, bytes) else value.encode("utf-8")


class Runner:
    def __init__(self, program, runner):
        self.command = ([runner] if runner else []) + [program]
        self.env = dict(os.environ, WINEDEBUG="-all")

    def run(self, args, stdin, cwd):
        done = subprocess.run(self.command + args, input=stdin, capture_output=True, cwd=cwd,
                              env=self.env, timeout=120)
        return done.stdout, done.stderr.decode("utf-8", "replace"), done.returncode


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runner", help="emulator to run the program with (wine)")
    parser.add_argument("program")
    args = parser.parse_args()
    runner = Runner(os.path.abspath(args.program), args.runner)
    failures = []

    def check(name, got, expected):
        stdout, stderr, status = got
        want = (as_bytes(expected["stdout"]), expected["stderr"], expected["status"])
        if (stdout, stderr, status) != want:
            failures.append(name)
            print("FAIL %s\n  got      %r\n  expected %r" % (name, (stdout[:300], stderr[:300],
                                                                   status), want))
        else:
            print("ok   %s" % name)

    with tempfile.TemporaryDirectory() as work:
        for name, (arguments, stdin, expected) in CASES.items():
            check(name, runner.run(arguments, stdin, work), expected)

        # --input reads a file like standard input (a relative name, which Wine maps too).
        with open(os.path.join(work, "codes.txt"), "wb") as f:
            f.write(b"\xef\xbb\xbf12\r\n\r\nab\r\n34")
        check("--input FILE", runner.run(["--input", "codes.txt"], b"", work),
              {"stdout": "É-Ê\n\n\nÉCÊ\n",
               "stderr": "line 3, column 1: 'a' is not a digit 0-9\n", "status": 1})

        # The longest line taken, a line one byte longer (refused, not kept), with CR LF, and
        # the lines after it.
        longest = b"12" * (MAX_LINE // 2)
        stdin = longest + b"\r\n" + longest + b"3\r\n" + b"4" * (3 * MAX_LINE) + b"\n34\n"
        stdout, stderr, status = runner.run([], stdin, work)
        expected_first = as_bytes("É" + "-" * (MAX_LINE // 2) + "Ê\n")
        too_long = "longer than 1000000 bytes, the longest line taken"
        check("line length limit", (stdout, stderr, status),
              {"stdout": expected_first + as_bytes("\n\nÉCÊ\n"),
               "stderr": "line 2: %s\nline 3: %s\n" % (too_long, too_long), "status": 1})

        stdout, stderr, status = runner.run(["--help"], b"", work)
        ok = status == 0 and stdout.startswith(b"Usage: itfcode [options] [DIGITS...]\n") \
            and all(b"\n  %s " % o in stdout for o in (b"--itf14", b"--gtin", b"--indicator D",
                                                     b"--with-digits", b"--x-mm SIZE")) \
            and stderr == ""
        print("%s --help" % ("ok  " if ok else "FAIL"))
        if not ok:
            failures.append("--help")

    if failures:
        print("%d of the cases failed: %s" % (len(failures), ", ".join(failures)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
