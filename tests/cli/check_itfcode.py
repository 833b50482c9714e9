#!/usr/bin/python3
"""The command line of itfcode, case by case: arguments and standard input, what comes out on
standard output (bytes) and standard error, and the exit status.

Usage: check_itfcode.py [--runner WINE] PROGRAM
The same table runs against the native program and, through Wine, against itfcode.exe with
redirected output, so both builds must give the very same bytes.
"""

import argparse
import os
import random
import re
import subprocess
import sys
import tempfile

TRY_HELP = "Try 'itfcode --help'.\n"
MAX_LINE = 1_000_000
ITF14_TAKES = ("--itf14 takes 13 digits without the check digit or 14 with it "
               "(for a GTIN-8, GTIN-12 or GTIN-13, use --gtin)")


NOT_UTF8 = ("itfcode: -:%d: not UTF-8: the whole input is read as Windows-1252 (cp1252); give "
            "--input-encoding if it is another\n")


def usage(message):
    return {"stdout": b"", "stderr": "itfcode: %s\n%s" % (message, TRY_HELP), "status": 2}


# name: (arguments, standard input, expected {stdout (str: UTF-8, or bytes), stderr, status}).
# Code strings by hand from the pair rule: 12 -> '-', 34 -> 'C', 56 -> 'Y', 70 -> 'g',
# 99 -> U+00C8, 00 -> '!', 01 -> '"', 11 -> ',', 36 -> 'E'; start U+00C9, stop U+00CA.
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
         "itfcode: -:2:1: '\ufeff' (U+FEFF) is not a digit 0-9\n", "status": 1}),
    "blank lines stay blank": ([], b"12\n\n\r\n34\n",
                               {"stdout": "É-Ê\n\n\nÉCÊ\n", "stderr": "", "status": 0}),
    "empty input": ([], b"", {"stdout": "", "stderr": "", "status": 0}),
    "letter refused, the other lines go on": (
        [], b"12\n12a4\n34\n",
        {"stdout": "É-Ê\n\nÉCÊ\n",
         "stderr": "itfcode: -:2:3: 'a' is not a digit 0-9\n", "status": 1}),
    "space and sign": (
        [], b" 12\n12-\n",
        {"stdout": "\n\n", "stderr": "itfcode: -:1:1: ' ' is not a digit 0-9\n"
                                     "itfcode: -:2:3: '-' is not a digit 0-9\n", "status": 1}),
    "non-ASCII character shown with its code point": (
        [], "1é\n１２\n".encode(),
        {"stdout": "\n\n", "stderr": "itfcode: -:1:2: 'é' (U+00E9) is not a digit 0-9\n"
                                     "itfcode: -:2:1: '１' (U+FF11) is not a digit 0-9\n",
         "status": 1}),
    "control characters and NUL by code point": (
        [], b"1\x002\n12\t\n\x1b\n",
        {"stdout": "\n\n\n", "stderr": "itfcode: -:1:2: U+0000 (control) is not a digit 0-9\n"
                                       "itfcode: -:2:3: U+0009 (control) is not a digit 0-9\n"
                                       "itfcode: -:3:1: U+001B (control) is not a digit 0-9\n",
         "status": 1}),
    "invalid UTF-8 by byte, with --input-encoding utf-8": (
        ["--input-encoding", "utf-8"], b"12\xff\n\xc3(\n\xed\xa0\x80\n",
        {"stdout": "\n\n\n",
         "stderr": "itfcode: -:1:3: byte 0xFF (not UTF-8) is not a digit 0-9\n"
                   "itfcode: -:2:1: byte 0xC3 (not UTF-8) is not a digit 0-9\n"
                   "itfcode: -:3:1: byte 0xED (not UTF-8) is not a digit 0-9\n",
         "status": 1}),
    "lone CR inside a line": (
        [], b"1\r2\n",
        {"stdout": "\n", "stderr": "itfcode: -:1:2: U+000D (control) is not a digit 0-9\n",
         "status": 1}),
    "odd number of digits": (
        [], b"123\n",
        {"stdout": "\n",
         "stderr": "itfcode: -:1: 3 digits, an odd number: ITF takes pairs (--check adds a digit)\n",
         "status": 1}),
    "13 digits: the hint names --gtin and --itf14, never --check": (
        ["4006381333931"], b"",
        {"stdout": "\n", "stderr": "itfcode: argument 1: 13 digits, an odd number: ITF takes "
         "pairs (--gtin for a GTIN-13; --itf14 for 13 digits without their check digit)\n",
         "status": 1}),
    # 4006381333931 and 1234567890128 end in their GTIN-13 check digit; 1234567890123 does not.
    "--itf14: 13 digits that may be GTIN-13s, said once with the first, status kept": (
        ["--itf14"], b"1234567890123\n4006381333931\n12345678901231\n1234567890128\nx\n",
        {"stdout": "É-CYo{-@Ê\nÉI'G.B~/Ê\nÉ-CYo{-@Ê\nÉ-CYo{-wÊ\n\n", "stderr":
         "itfcode: -:5:1: 'x' is not a digit 0-9\n"
         "itfcode: -:2: 4006381333931 and 1 more input of 13 digits end in a GTIN-13's check "
         "digit: they may be GTIN-13s with their check digit, which --itf14 took as 13 digits "
         "without their check digit and added one; --gtin takes a GTIN-13 as such\n",
         "status": 1}),
    "--check: a 13-digit argument that may be a GTIN-13": (
        ["--check", "123", "4006381333931"], b"",
        {"stdout": "É-EÊ\nÉI'G.B~/Ê\n", "stderr":
         "itfcode: argument 2: 4006381333931 ends in a GTIN-13's check digit: it may be a "
         "GTIN-13 with its check digit, which --check took as digits without their check digit "
         "and appended one; --gtin takes a GTIN-13 as such\n", "status": 0}),
    "--itf14, 13 digits that end otherwise: no note": (
        ["--itf14", "1234567890123"], b"", {"stdout": "É-CYo{-@Ê\n", "stderr": "",
                                             "status": 0}),
    "--check appends the check digit": (["--check", "1234567"], b"",
                                        {"stdout": "É-CYgÊ\n", "stderr": "", "status": 0}),
    "--check refuses an even count": (
        ["--check"], b"12\n1234567\n",
        {"stdout": "\nÉ-CYgÊ\n",
         "stderr": "itfcode: -:1: 2 digits and the check digit make an odd number: ITF takes pairs\n",
         "status": 1}),
    "--itf14, 13 digits get their check digit, 14 are verified": (
        ["--itf14"], b"1234567890123\n12345678901231\n",
        {"stdout": "É-CYo{-@Ê\nÉ-CYo{-@Ê\n", "stderr": "", "status": 0}),
    "--itf14, wrong check digit": (
        ["--itf14"], b"12345678901234\n",
        {"stdout": "\n",
         "stderr": "itfcode: -:1:14: check digit '4' is wrong, expected '1'\n", "status": 1}),
    "--itf14, other lengths refused": (
        ["--itf14"], b"123456789012\n1\n123456789012345\n",
        {"stdout": "\n\n\n",
         "stderr": "itfcode: -:1: 12 digits: %s\nitfcode: -:2: 1 digit: %s\n"
                   "itfcode: -:3: 15 digits: %s\n" % ((ITF14_TAKES,) * 3),
         "status": 1}),
    "arguments are numbered": (
        ["12", "1x", ""], b"",
        {"stdout": "É-Ê\n\n\n",
         "stderr": "itfcode: argument 2:2: 'x' is not a digit 0-9\n", "status": 1}),
    "-- ends the options": (["--", "--check"], b"",
                            {"stdout": "\n", "stderr":
                             "itfcode: argument 1:1: '-' is not a digit 0-9\n", "status": 1}),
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
        "--bearer is for the image: add --svg PATH, --png PATH or --zpl PATH")),
    "--height-mm without an image": (["--itf14", "--height-mm", "40", "1234567890123"], b"", usage(
        "--height-mm is for the image: add --svg PATH, --png PATH or --zpl PATH")),
    "--dpi without --png": (["--svg", "a.svg", "--dpi", "203", "12"], b"", usage(
        "--dpi is for the PNG image, the ZPL label or the PDF label sheets: add --png PATH, "
        "--zpl PATH or --pdf FILE")),
    "--bwr without --png": (["--svg", "a.svg", "--bwr", "1", "12"], b"", usage(
        "--bwr is for the PNG image, the ZPL label or the PDF label sheets: add --png PATH, "
        "--zpl PATH or --pdf FILE (or give --bwr-mm for the SVG)")),
    "--bwr with --bwr-mm": (["--png", "a.png", "--bwr", "1", "--bwr-mm", "0.1", "12"], b"", usage(
        "--bwr and --bwr-mm do not go together: give the reduction in dots or in mm")),
    "--bearer-style not a style": (["--png", "a.png", "--bearer-style", "top", "12"], b"", usage(
        "--bearer-style takes frame or bars; got 'top'")),
    "--bearer-style without an image": (["--bearer-style", "bars", "12"], b"", usage(
        "--bearer-style is for the image: add --svg PATH, --png PATH or --zpl PATH")),
    "--bearer-style without a bearer": (["--svg", "a.svg", "--bearer-style", "bars", "12"], b"",
                                        usage("--bearer-style is for the bearer: add --bearer (an "
                                              "ITF-14 always has one)")),
    "bearer bars under 2 modules": (
        ["--gtin", "--png", "a.png", "--bearer-style", "bars", "--bearer-mm", "0.5",
         "4006381333931"], b"", usage(
            "--bearer-mm 0.5 is under 2 modules (0.99 mm), GS1's least for bearer bars: give more, "
            "or add --no-gs1-limits")),
    "--zpl without --dpi": (["--zpl", "a.zpl", "12"], b"", usage(
        "--zpl needs --dpi 203, 300 or 600: the printer's own resolution, as the label is drawn "
        "in its dots")),
    "--zpl at a resolution no ZPL printer has": (["--zpl", "a.zpl", "--dpi", "400", "12"], b"", usage(
        "--zpl is for printers of 203, 300 or 600 dpi, not 400: give the printer's own resolution")),
    "--label-size without --zpl": (["--png", "a.png", "--label-size", "4x6in", "12"], b"", usage(
        "--label-size is for the ZPL labels: add --zpl PATH")),
    "--depth with --zpl only": (["--zpl", "a.zpl", "--dpi", "203", "--depth", "8", "12"], b"", usage(
        "--depth is for the PNG image: add --png PATH")),
    "--label-size not a size": (["--zpl", "a.zpl", "--dpi", "203", "--label-size", "4x6", "12"], b"",
                                usage("--label-size takes 4x6in, 4x2in, 100x150mm, 100x50mm or a "
                                      "size like 100x70mm or 4x3in (1 to 2000 mm each way); got "
                                      "'4x6'")),
    "--pdf without --labels": (["--itf14", "--pdf", "a.pdf", "1"], b"", usage(
        "--pdf needs --labels SHEET, the label sheet: give one of avery-l7165, avery-l7169, "
        "herma-4457, herma-4099, herma-10809, herma-4284, zweckform-4761, avery-5163, avery-5164, "
        "avery-5168, avery-6874, avery-5126, avery-8165")),
    "--labels unknown": (["--itf14", "--pdf", "a.pdf", "--labels", "L7165", "1"], b"", usage(
        "unknown label sheet 'L7165': give one of avery-l7165, avery-l7169, herma-4457, "
        "herma-4099, herma-10809, herma-4284, zweckform-4761, avery-5163, avery-5164, avery-5168, "
        "avery-6874, avery-5126, avery-8165")),
    "--labels without --pdf": (["--itf14", "--labels", "avery-5163", "1"], b"", usage(
        "--labels is for the PDF label sheets: add --pdf FILE")),
    "--first-label without --pdf": (["--itf14", "--first-label", "2", "1"], b"", usage(
        "--first-label is for the PDF label sheets: add --pdf FILE")),
    "--pdf of plain codes": (["--labels", "avery-5163", "--pdf", "a.pdf", "12"], b"", usage(
        "--pdf makes sheets of ITF-14 labels: add --itf14 (13 digits, or 14 with the check digit) "
        "or --gtin")),
    "--pdf with --height-mm": (
        ["--itf14", "--labels", "avery-5163", "--pdf", "a.pdf", "--height-mm", "40", "1"], b"",
        usage("--height-mm is not for --pdf: the labels' ITF-14 has GS1's bar height, bearer and "
              "clear text, as on the label page")),
    "--pdf with --bwr-mm": (
        ["--itf14", "--labels", "avery-5163", "--pdf", "a.pdf", "--bwr-mm", "0.1", "1"], b"",
        usage("--bwr-mm is not for --pdf: the labels' ITF-14 has GS1's bar height, bearer and "
              "clear text, as on the label page (for a printer, give its --dpi and --bwr in its "
              "dots)")),
    "--pdf at a dpi of no label printer": (
        ["--itf14", "--labels", "avery-5163", "--pdf", "a.pdf", "--dpi", "400", "1"], b"",
        usage("--pdf lays the labels on the dots of a printer of 203, 300 or 600 dpi, not 400: "
              "give one of these, or no --dpi for the exact size")),
    "--pdf with --bwr and no --dpi": (
        ["--itf14", "--labels", "avery-5163", "--pdf", "a.pdf", "--bwr", "1", "1"], b"",
        usage("--bwr counts the printer's dots: with --pdf give the printer's --dpi (203, 300 or "
              "600) too")),
    "--pdf with a --bwr that leaves no bar": (
        ["--itf14", "--labels", "avery-5163", "--pdf", "a.pdf", "--dpi", "203", "--bwr", "4", "1"],
        b"", usage("--pdf on 'avery-5163': a bar width reduction of 4 dots leaves no bar at a "
                   "module of 0.495 mm (4 dots) at 203 dpi")),
    "--first-label past the sheet": (
        ["--itf14", "--labels", "avery-5163", "--pdf", "a.pdf", "--first-label", "11", "1"], b"",
        usage("--first-label takes a position from 1 to 10 on 'avery-5163'; got 11")),
    "--first-label 0": (
        ["--itf14", "--labels", "avery-5163", "--pdf", "a.pdf", "--first-label", "0", "1"], b"",
        usage("--first-label takes a label position from 1 (the top left); got '0'")),
    "--pdf symbol larger than the label": (
        ["--itf14", "--labels", "avery-5163", "--pdf", "a.pdf", "--x-mm", "0.6", "1"], b"",
        usage("--pdf on 'avery-5163': a module of 0.6 mm makes a symbol of 100.2 × 54.6 mm, "
              "larger than the label of 101.6 × 50.8 mm: modules from 0.495 to 0.558 mm fit")),
    "--pdf module over GS1's range": (
        ["--itf14", "--labels", "avery-5126", "--pdf", "a.pdf", "--x-mm", "1.2", "1"], b"",
        usage("--pdf on 'avery-5126': the module is 0.495 to 1.016 mm, not 1.2")),
    "--pdf module under the least without GS1's limits": (
        ["--itf14", "--labels", "avery-5163", "--pdf", "a.pdf", "--no-gs1-limits", "--x-mm", "0.2",
         "1"], b"", usage("--pdf on 'avery-5163': the module is 0.25 to 1.016 mm, not 0.2")),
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
        "cannot read 'missing.txt': No such file or directory")),
    "--input naming a folder": (["--input", "folder"], b"", usage(
        "cannot read 'folder': Is a directory")),

    # The conventions of command-line tools.
    "- as a lone argument is standard input": (["-"], b"12\n", {"stdout": "É-Ê\n", "stderr": "",
                                                                "status": 0}),
    "--input - is standard input": (["--input", "-"], b"12\nx\n",
                                    {"stdout": "É-Ê\n\n", "stderr":
                                     "itfcode: -:2:1: 'x' is not a digit 0-9\n", "status": 1}),
    "-c is --check": (["-c", "1234567"], b"", {"stdout": "É-CYgÊ\n", "stderr": "", "status": 0}),
    "-V is --version": (["-V"], b"", {"stdout": "itfcode 2.0.0\n", "stderr": "", "status": 0}),
    "short options together": (["-cV"], b"", {"stdout": "itfcode 2.0.0\n", "stderr": "",
                                              "status": 0}),
    "-o without its file": (["12", "-o"], b"", usage("option '-o' (--output) needs a value")),
    "encoding names in any case": (["--encoding", "UTF-16LE", "9900"], b"",
                                   {"stdout": "ÉÈ!Ê\n".encode("utf-16-le"), "stderr": "",
                                    "status": 0}),
    "Windows-1252 is cp1252": (["--encoding=Windows-1252", "9900"], b"",
                               {"stdout": "ÉÈ!Ê\n".encode("cp1252"), "stderr": "", "status": 0}),
    "UTF8 is utf-8": (["--encoding", "UTF8", "9900"], b"",
                      {"stdout": "ÉÈ!Ê\n", "stderr": "", "status": 0}),
    "--input twice": (["--input", "a", "--input=b"], b"", usage("--input given twice")),
    "--output twice": (["-o", "a", "--output", "b", "12"], b"", usage("--output given twice")),
    "- twice": (["-", "-"], b"", usage("'-' (standard input) given twice")),
    "--input and -": (["--input", "a", "-"], b"", usage(
        "--input given twice ('-' is standard input)")),
    "- and arguments": (["-", "12"], b"", usage(
        "give DIGITS arguments or --input FILE, not both")),
    "--trim drops spaces and tabs around the digits, columns as typed": (
        ["--trim"], b" 12\t\n\t \n 1a \n",
        {"stdout": "É-Ê\n\n\n", "stderr": "itfcode: -:3:3: 'a' is not a digit 0-9\n",
         "status": 1}),
    "--trim on arguments, a space inside stays refused": (
        ["--trim", " 12 ", "1 2"], b"",
        {"stdout": "É-Ê\n\n", "stderr": "itfcode: argument 2:2: ' ' is not a digit 0-9\n",
         "status": 1}),

    # UTF-16 input, as Excel's "Unicode text" and Notepad's "Unicode" save it.
    "UTF-16LE with its byte-order mark": (
        [], b"\xff\xfe" + "12\r\n1é\r\n34".encode("utf-16-le"),
        {"stdout": "É-Ê\n\nÉCÊ\n",
         "stderr": "itfcode: -:2:2: 'é' (U+00E9) is not a digit 0-9\n", "status": 1}),
    "UTF-16BE with its byte-order mark": (
        ["--itf14"], b"\xfe\xff" + "1234567890123\n".encode("utf-16-be"),
        {"stdout": "É-CYo{-@Ê\n", "stderr": "", "status": 0}),
    "UTF-16, a lone surrogate is U+FFFD": (
        [], b"\xff\xfe1\x00\x00\xd8\n\x00",
        {"stdout": "\n", "stderr": "itfcode: -:1:2: '\ufffd' (U+FFFD) is not a digit 0-9\n",
         "status": 1}),
    "UTF-16 without its byte-order mark is said to be": (
        [], "12\n".encode("utf-16-le"),
        {"stdout": "\n\n", "stderr":
         "itfcode: -:1:2: U+0000 (control) is not a digit 0-9 (the input looks like UTF-16 "
         "without its byte-order mark: save it as UTF-8, or as UTF-16 with the mark)\n"
         "itfcode: -:2:1: U+0000 (control) is not a digit 0-9\n", "status": 1}),
    "FF alone at the start is a byte (of cp1252)": (
        [], b"\xff12\n", {"stdout": "\n", "stderr":
                         "itfcode: -:1:1: 'ÿ' (U+00FF) is not a digit 0-9\n" + NOT_UTF8 % 1,
                         "status": 1}),

    # The input's encoding: a byte-order mark says it, else valid UTF-8 is UTF-8, else cp1252.
    "not UTF-8: read as cp1252, said once with the first such line": (
        [], b"12\n34\n1\xe9\n5\x806\n",
        {"stdout": "É-Ê\nÉCÊ\n\n\n", "stderr":
         "itfcode: -:3:2: 'é' (U+00E9) is not a digit 0-9\n"
         "itfcode: -:4:2: '€' (U+20AC) is not a digit 0-9\n" + NOT_UTF8 % 3, "status": 1}),
    "valid UTF-8 is UTF-8": (
        [], "12\n1é\n".encode(),
        {"stdout": "É-Ê\n\n", "stderr": "itfcode: -:2:2: 'é' (U+00E9) is not a digit 0-9\n",
         "status": 1}),
    "--input-encoding cp1252: no note, even for bytes that would be UTF-8": (
        ["--input-encoding", "CP1252"], "1é\n".encode(),
        {"stdout": "\n", "stderr": "itfcode: -:1:2: 'Ã' (U+00C3) is not a digit 0-9\n",
         "status": 1}),
    "--input-encoding utf-16: little-endian without the mark": (
        ["--input-encoding=utf-16"], "12\r\n34".encode("utf-16-le"),
        {"stdout": "É-Ê\nÉCÊ\n", "stderr": "", "status": 0}),
    "unknown input encoding": (["--input-encoding", "latin1"], b"", usage(
        "unknown input encoding 'latin1': use auto, utf-8, utf-16 or cp1252")),

    # CSV in and out.
    "--csv: a column by name, the header extended, other fields as they came": (
        ["--csv", "--itf14", "--column", "gtin"],
        b'name,gtin,note\r\n"Box, large",1234567890123," ""a"" "\r\n',
        {"stdout": b'name,gtin,note,GTIN-14,Code string\r\n"Box, large",1234567890123," ""a"" ",'
                   + "12345678901231,É-CYo{-@Ê\r\n".encode(), "stderr": "", "status": 0}),
    "--csv: a refused row keeps its fields and gets empty new ones": (
        ["--csv", "--column=2", "--delimiter", ";"], b"a;12\nb;1x\nc\n\nd;\"3\n4\"\n",
        {"stdout": "a;12;12;É-Ê\nb;1x;;\nc;;;\n\nd;\"3\n4\";;\n", "stderr":
         "itfcode: -:2:4: 'x' is not a digit 0-9\n"
         "itfcode: -:3: 1 field, no column 2\n"
         "itfcode: -:5:5: U+000A (control) is not a digit 0-9\n", "status": 1}),
    "--csv: tab delimiter, a byte-order mark kept, a quoted column": (
        ["--csv", "--delimiter=tab", "--header", "--check"],
        b'\xef\xbb\xbfDigits\n"123"\n',
        {"stdout": b'\xef\xbb\xbfDigits\tDigits\tCode string\n"123"\t1236\t' +
                   "É-EÊ\n".encode(), "stderr": "", "status": 0}),
    "--csv: a code string holding a quote or the delimiter is quoted": (
        ["--csv"], b"0111\n", {"stdout": '0111,0111,"É"",Ê"\n', "stderr": "", "status": 0}),
    "--csv: --trim inside the field": (
        ["--csv", "--trim"], b'" 12 "\n', {"stdout": '" 12 ",12,É-Ê\n', "stderr": "",
                                            "status": 0}),
    "--csv: UTF-16 input written as UTF-16LE with its mark, code strings too": (
        ["--csv", "--delimiter", "tab", "--column", "2"],
        b"\xfe\xff" + "n°\t12\r\n".encode("utf-16-be"),
        {"stdout": "\ufeffn°\t12\t12\tÉ-Ê\r\n".encode("utf-16-le"), "stderr": "",
         "status": 0}),
    "--csv --encoding utf-8: a UTF-16 input's rows in UTF-8, with the mark": (
        ["--csv", "--column", "2", "--encoding", "utf-8"],
        b"\xff\xfe" + "n°\t12\n".encode("utf-16-le"),
        {"stdout": "\ufeffn°\t12\t12\tÉ-Ê\n", "stderr": "", "status": 0}),
    "--csv --encoding utf-16le: a UTF-8 input's rows in UTF-16LE, a mark added": (
        ["--csv", "--column", "2", "--encoding", "utf-16le"], "é,12\n".encode(),
        {"stdout": "\ufeffé,12,12,É-Ê\n".encode("utf-16-le"), "stderr": "", "status": 0}),
    "--csv --encoding cp1252: a character cp1252 lacks is '?', said once": (
        ["--csv", "--column", "2", "--encoding", "cp1252"], "\ufeff中,12\nΩ,34\né,56\n".encode(),
        {"stdout": "?,12,12,É-Ê\n?,34,34,ÉCÊ\né,56,56,ÉYÊ\n".encode("cp1252"),
         "stderr": "itfcode: -:1: '中' (U+4E2D) and 1 more character cannot be written in "
                   "cp1252: written as '?' (--encoding utf-8 writes every character)\n",
         "status": 0}),
    "--csv --itf14: rows that may hold GTIN-13s, said once with the first": (
        ["--csv", "--itf14", "--column", "GTIN"],
        b"Name,GTIN\nBox,1234567890123\nTin,4006381333931\n",
        {"stdout": "Name,GTIN,GTIN-14,Code string\nBox,1234567890123,12345678901231,É-CYo{-@Ê\n"
                   "Tin,4006381333931,40063813339314,ÉI'G.B~/Ê\n", "stderr":
         "itfcode: -:3: 4006381333931 ends in a GTIN-13's check digit: it may be a GTIN-13 with "
         "its check digit, which --itf14 took as 13 digits without their check digit and added "
         "one; --gtin takes a GTIN-13 as such\n", "status": 0}),
    "--csv: a column name the header lacks": (
        ["--csv", "--column", "GTIN"], b"a,b\n12,34\n",
        {"stdout": b"", "stderr": "itfcode: -:1: the header row has no column 'GTIN' (--column)\n",
         "status": 2}),
    "--column without --csv": (["--column", "2", "12"], b"", usage(
        "--column is for CSV input: add --csv")),
    "--csv with arguments": (["--csv", "12"], b"", usage(
        "--csv reads rows from a file or standard input, not DIGITS arguments")),
    "--column 0": (["--csv", "--column", "0"], b"", usage(
        "--column takes a number from 1 to 10000 or a name; got '0'")),
    "--delimiter unknown": (["--csv", "--delimiter", "|"], b"", usage(
        "--delimiter takes comma, semicolon or tab (or , ;); got '|'")),

    # The delimiter found from the first row, or named in words that every shell passes as
    # they are (cmd.exe keeps quotes in an argument, sh ends a command at ';').
    "--csv: the delimiter found from the header row, written back the same": (
        ["--csv", "--gtin", "--column", "GTIN"], b'"Nom, court";GTIN\nBo\xeete;4006381333931\n',
        {"stdout": b'"Nom, court";GTIN;GTIN-14;Code string\nBo\xeete;4006381333931;' +
                   "04006381333931;É%!`rBH@Ê\n".encode("cp1252"), "stderr": NOT_UTF8 % 2,
         "status": 0}),
    "--csv: a tab file found without --delimiter": (
        ["--csv", "--column", "2"], b"a\t12\n", {"stdout": "a\t12\t12\tÉ-Ê\n", "stderr": "",
                                                 "status": 0}),
    "--delimiter semicolon wins over what the row holds": (
        ["--csv", "--delimiter", "semicolon", "--column", "2"], b"a,b;12\n",
        {"stdout": "a,b;12;12;É-Ê\n", "stderr": "", "status": 0}),
    "--delimiter comma, the header split by semicolons: said": (
        ["--csv", "--delimiter", "comma", "--column", "GTIN"], b"Article;GTIN\nBox;12\n",
        {"stdout": b"", "stderr": "itfcode: -:1: the header row has no column 'GTIN' "
         "(--column), but it holds ';' (semicolon): if that separates its fields, give "
         "--delimiter semicolon\n", "status": 2}),
    "--delimiter=tab, the header split by commas: said": (
        ["--csv", "--delimiter=tab", "--column", "GTIN"], b"Article,GTIN\n",
        {"stdout": b"", "stderr": "itfcode: -:1: the header row has no column 'GTIN' "
         "(--column), but it holds ',' (comma): if that separates its fields, give "
         "--delimiter comma\n", "status": 2}),

    # Rows that would put the new columns under other names, and a quote never closed.
    "--csv: a row longer than the header is refused, its fields kept": (
        ["--csv", "--itf14", "--column", "GTIN"],
        b"Name,GTIN\nBox,4006381333931,extra note\nTin,1234567890123\n",
        {"stdout": "Name,GTIN,GTIN-14,Code string\nBox,4006381333931,extra note,,\n"
                   "Tin,1234567890123,12345678901231,É-CYo{-@Ê\n", "stderr":
         "itfcode: -:2: 3 fields, more than the header's 2: the new columns would not be under "
         "their names (a delimiter in a field that is not quoted?)\n", "status": 1}),
    "--csv: a row longer than the first row, without a header": (
        ["--csv", "--column", "2"], b"a,12\nb,34,c\n",
        {"stdout": "a,12,12,É-Ê\nb,34,c,,\n", "stderr":
         "itfcode: -:2: 3 fields, more than the first row's 2: the new columns would not be "
         "under their names (a delimiter in a field that is not quoted?)\n", "status": 1}),
    "--csv: a quote never closed is named, with the lines it took": (
        ["--csv", "--column", "2"], b"a,12\n\"b,34\nc,56\nd,78\n",
        {"stdout": "a,12,12,É-Ê\n\"b,34\nc,56\nd,78,,,\n", "stderr":
         "itfcode: -:2:1: this quote is never closed: the row took the 3 lines to the end of "
         "the input\n", "status": 1}),
}


def as_bytes(value):
    return value if isinstance(value, bytes) else value.encode("utf-8")


class Runner:
    def __init__(self, program, runner):
        self.command = ([runner] if runner else []) + [program]
        self.env = dict(os.environ, WINEDEBUG="-all")

        self.emulated = bool(runner)

    def run(self, args, stdin, cwd, stdout=None, timeout=120):
        """Standard output is captured, or goes to the file `stdout` (then b"" is returned)."""
        done = subprocess.run(self.command + args, input=stdin, cwd=cwd, env=self.env,
                              timeout=timeout, stdout=stdout or subprocess.PIPE,
                              stderr=subprocess.PIPE)
        return done.stdout or b"", done.stderr.decode("utf-8", "replace"), done.returncode


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runner", help="emulator to run the program with (wine)")
    parser.add_argument("program")
    args = parser.parse_args()
    runner = Runner(os.path.abspath(args.program), args.runner)
    failures = []

    def check(name, got, expected):
        """`got`: (stdout, stderr, status), or (stderr, status, file) when "file" is expected."""
        if "file" in expected:
            stderr, status, content = got
            got = (b"", stderr, status, content)
            want = (b"", expected["stderr"], expected["status"], expected["file"])
        else:
            stdout, stderr, status = got
            want = (as_bytes(expected["stdout"]), expected["stderr"], expected["status"])
        if tuple(got) != want:
            failures.append(name)
            print("FAIL %s\n  got      %r\n  expected %r" % (
                name, tuple(v[:300] if isinstance(v, (bytes, str)) else v for v in got), want))
        else:
            print("ok   %s" % name)

    with tempfile.TemporaryDirectory() as work:
        os.mkdir(os.path.join(work, "folder"))
        for name, (arguments, stdin, expected) in CASES.items():
            check(name, runner.run(arguments, stdin, work), expected)

        # --input reads a file like standard input (a relative name, which Wine maps too).
        with open(os.path.join(work, "codes.txt"), "wb") as f:
            f.write(b"\xef\xbb\xbf12\r\n\r\nab\r\n34")
        check("--input FILE", runner.run(["--input", "codes.txt"], b"", work),
              {"stdout": "É-Ê\n\n\nÉCÊ\n",
               "stderr": "itfcode: codes.txt:3:1: 'a' is not a digit 0-9\n", "status": 1})

        # The longest line taken, a line one byte longer (refused, not kept), with CR LF, and
        # the lines after it.
        longest = b"12" * (MAX_LINE // 2)
        stdin = longest + b"\r\n" + longest + b"3\r\n" + b"4" * (3 * MAX_LINE) + b"\n34\n"
        stdout, stderr, status = runner.run([], stdin, work)
        expected_first = as_bytes("É" + "-" * (MAX_LINE // 2) + "Ê\n")
        too_long = "longer than 1000000 bytes, the longest line taken"
        check("line length limit", (stdout, stderr, status),
              {"stdout": expected_first + as_bytes("\n\nÉCÊ\n"),
               "stderr": "itfcode: -:2: %s\nitfcode: -:3: %s\n" % (too_long, too_long), "status": 1})

        # Excel's "CSV (séparateur: point-virgule)" on a French Windows: cp1252, ';', CR LF,
        # no-break spaces in the numbers. Every row comes back in cp1252, the code strings too.
        fixture = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures",
                               "excel_fr_semicolon.csv")
        with open(fixture, "rb") as f:
            french = f.read()
        with open(os.path.join(work, "export.csv"), "wb") as f:
            f.write(french)
        rows = french.decode("cp1252").split("\r\n")[:-1]
        new = {1: ";GTIN-14;Code string", 2: ";04006381333931;É%!`rBH@Ê",
               3: ";04006381333948;É%!`rBHQÊ", 4: ";;", 5: ';09780201379624;"É*o#""FÅ9Ê"'}
        expected = "".join(row + new[n] + "\r\n" for n, row in enumerate(rows, 1))
        refused = ("itfcode: export.csv:4:19: 11 digits: a GTIN has 8, 12, 13 or 14 digits, its "
                   "check digit included\n")
        note = NOT_UTF8.replace("-:", "export.csv:")
        for options, encoding in (([], "cp1252"), (["--encoding", "utf-8"], "utf-8"),
                                  (["--encoding", "utf-16le"], "utf-16-le")):
            check("Excel's French CSV (cp1252) written in %s" % encoding,
                  runner.run(["--gtin", "--csv", "--input", "export.csv", "--column",
                              "GTIN-13 (UC)"] + options, b"", work),
                  {"stdout": ("\ufeff" if encoding == "utf-16-le" else "").encode(encoding) +
                   expected.encode(encoding), "stderr": refused + note % 1, "status": 1})

        # cp1252 found only after the first block of 128 KiB, all ASCII, was written as UTF-8:
        # the rest is read as cp1252 all the same, and written in UTF-8.
        ascii_rows = b"a,12\n" * 30000
        stdout, stderr, status = runner.run(["--csv", "--column", "2"],
                                            ascii_rows + b"caf\xe9,34\n", work)
        tail = "\ncafé,34,34,ÉCÊ\n".encode()
        check("cp1252 found after the first block: the output stays UTF-8",
              (stdout[-len(tail):], stderr, status),
              {"stdout": tail, "stderr":
               "itfcode: -:30001: not UTF-8: the whole input is read as Windows-1252 (cp1252), but "
               "the output was begun in UTF-8 before this line and stays so (with "
               "--input-encoding cp1252 it is cp1252); give --input-encoding if it is another\n",
               "status": 0})

        # A quote never closed past the length limit: named with the lines it took, not only
        # as a row too long; a closed one that long says both.
        rows = b"a,12\n" * (MAX_LINE // 5 + 1)
        for closing, message in (
                (b"", "-:2:1: this quote is never closed: the row took the %d lines to the end of "
                      "the input, longer than 1000000 bytes" % (MAX_LINE // 5 + 2)),
                (b'",34\nz,56\n', "-:2:1: the row whose quoted field opens here took %d lines and "
                                 "is longer than 1000000 bytes, the longest row taken" %
                                 (MAX_LINE // 5 + 3))):
            stdin = b"Name,GTIN\n\"x,1\n" + rows + closing
            stdout, stderr, status = runner.run(["--csv", "--column", "GTIN"], stdin, work)
            check("a quote that runs past the length limit (%s)" % (
                "closed" if closing else "never closed"), (stdout, stderr, status),
                {"stdout": b"Name,GTIN,Digits,Code string\n,,,\n" +
                 (b"z,56,56," + "ÉYÊ\n".encode() if closing else b""),
                 "stderr": "itfcode: %s\n" % message, "status": 1})

        # Runs of lines of one width are taken from the read buffer and encoded many at a time;
        # --trim keeps every line on the general path, and with no space or tab in the input both
        # must give the very same bytes in every output encoding: runs broken by a refused line
        # (a bad byte, a wrong check digit), a blank one, another width, CR LF among LF, the last
        # line with or without its line end, over blocks of 128 KiB.
        def with_check_digit(body):
            total = sum(int(d) * (3 if i % 2 == len(body) % 2 else 1)
                        for i, d in enumerate(body, 1))
            return body + str(-total % 10)

        rng = random.Random(16)
        for mode, width in (([], 12), ([], 14), ([], 20), (["--check"], 13), (["--check"], 17),
                            (["--itf14"], 13), (["--itf14"], 14), (["--gtin"], 13)):
            lines = []
            while len(lines) < 40000:
                run_width = width if rng.random() < 0.8 else rng.choice([0, 2, width + 1])
                end = "\r\n" if rng.random() < 0.3 else "\n"
                for _ in range(rng.choice([1, 3, 50, 2000])):
                    text = "".join(rng.choice("0123456789") for _ in range(run_width))
                    # Mostly right check digits where they are checked, so that runs go on.
                    if run_width == 14 and mode == ["--itf14"] and rng.random() < 0.99:
                        text = with_check_digit(text[:13])
                    if mode == ["--gtin"] and run_width == 13 and rng.random() < 0.99:
                        text = with_check_digit(text[:12])
                    if text and rng.random() < 0.01:
                        text = text[:-1] + rng.choice("x\r\x00é")
                    lines.append(text + (end if rng.random() < 0.98 else "\n"))
            if rng.random() < 0.5:
                lines[-1] = lines[-1].rstrip("\r\n")
            stdin = "".join(lines).encode()
            for encoding in ("utf-8", "utf-16le", "cp1252"):
                options = mode + ["--encoding", encoding]
                fast = runner.run(options, stdin, work)
                general = runner.run(options + ["--trim"], stdin, work)
                name = "runs of one width as the general path gives them (%s, %d, %s)" % (
                    " ".join(mode) or "plain", width, encoding)
                check(name, fast, {"stdout": general[0], "stderr": general[1],
                                   "status": general[2]})

        # Lists of mixed widths take the same fast path line by line, by the widths each mode
        # takes: a GTIN list of 8, 12, 13 and 14 digits (some check digits wrong), 6 to 30 digits
        # in the plain mode, 13 and 14 with --itf14, odd widths with --check, each with widths it
        # refuses, blank and bad lines, CR LF among LF, lines past the widest of the fast path.
        for mode, widths in (([], (6, 8, 10, 12, 14, 16, 18, 20, 24, 30, 13, 66)),
                             (["--check"], (7, 9, 11, 13, 17, 12, 65)),
                             (["--itf14"], (13, 14, 12)),
                             (["--gtin"], (8, 12, 13, 14, 11)),
                             (["--gtin", "--indicator", "3"], (8, 12, 13, 14))):
            lines = []
            for _ in range(30000):
                width = rng.choice(widths) if rng.random() < 0.995 else 0
                text = "".join(rng.choice("0123456789") for _ in range(width))
                if width > 1 and rng.random() < 0.97 and (
                        "--gtin" in mode or ("--itf14" in mode and width == 14)):
                    text = with_check_digit(text[:-1])
                if text and rng.random() < 0.005:
                    text = text[:-1] + rng.choice("x\r\x00é")
                lines.append(text + ("\r\n" if rng.random() < 0.2 else "\n"))
            if rng.random() < 0.5:
                lines[-1] = lines[-1].rstrip("\r\n")
            stdin = "".join(lines).encode()
            # Through Wine, where a run takes a second or more, one of the encodings in turn.
            encodings = ("utf-8", "utf-16le", "cp1252")
            if runner.emulated:
                encodings = (encodings[len(mode) % 3],)
            for encoding in encodings:
                options = mode + ["--encoding", encoding]
                fast = runner.run(options, stdin, work)
                general = runner.run(options + ["--trim"], stdin, work)
                name = "mixed widths as the general path gives them (%s, %s)" % (
                    " ".join(mode) or "plain", encoding)
                check(name, fast, {"stdout": general[0], "stderr": general[1],
                                   "status": general[2]})

        # CSV rows on one line whose fields close their quotes are taken straight from the read
        # buffer; --trim keeps every row on the CSV reader's path. Rows of each kind among them:
        # quoted fields (with the delimiter, a doubled quote, a line end, text after the closing
        # quote, one never closed), short and long rows, blank rows, bad digits, CR LF among LF.
        def csv_field():
            return rng.choice(("Item 1", "", "x\"y", "é", '"Carton, 12; 1 l"', '""', '"q"',
                               '"two\nlines"', '"dq""x"', '"after"x', "t\tab"))

        for k, mode in enumerate((["--itf14"], ["--gtin"], [], ["--check"])):
            # Through Wine one delimiter a mode, in turn.
            delimiters = (",", ";", "\t")
            for delimiter in delimiters if not runner.emulated else (delimiters[k % 3],):
                rows = [delimiter.join(("Name", "GTIN", "Note"))]
                for _ in range(6000):
                    width = rng.choice((8, 12, 13, 14, 13, 13, 6, 17, 70))
                    value = "".join(rng.choice("0123456789") for _ in range(width))
                    if rng.random() < 0.9:
                        value = with_check_digit(value[:-1])
                    if rng.random() < 0.01:
                        value = value[:-1] + rng.choice('x"é')
                    if rng.random() < 0.1:
                        value = '"%s"' % value.replace('"', '""')
                    cells = [csv_field(), value, csv_field()]
                    if rng.random() < 0.02:
                        cells = cells[:rng.choice((1, 2))] if rng.random() < 0.5 else cells + ["x"]
                    if rng.random() < 0.01:
                        cells = []
                    rows.append(delimiter.join(cells))
                stdin = "".join(r + ("\r\n" if rng.random() < 0.3 else "\n") for r in rows)
                stdin = ("\ufeff" if rng.random() < 0.5 else "") + stdin
                for options in (mode + ["--csv", "--column", "GTIN"],
                                mode + ["--csv", "--column", "2", "--encoding", "utf-16le"]):
                    fast = runner.run(options, stdin.encode(), work)
                    general = runner.run(options + ["--trim"], stdin.encode(), work)
                    name = "CSV rows as the CSV reader gives them (%s, %r)" % (
                        " ".join(options), delimiter)
                    check(name, fast, {"stdout": general[0], "stderr": general[1],
                                       "status": general[2]})

        for option in ("--help", "-h"):
            stdout, stderr, status = runner.run([option], b"", work)
            ok = status == 0 and stdout.startswith(b"Usage: itfcode [options] [DIGITS...]\n") \
                and all(re.search(rb"\n +(-\w, )?%s " % re.escape(o), stdout)
                        for o in (b"--itf14", b"--gtin", b"--indicator D", b"--with-digits",
                                  b"--x-mm SIZE", b"--csv", b"--output FILE", b"--trim")) \
                and stderr == ""
            print("%s %s" % ("ok  " if ok else "FAIL", option))
            if not ok:
                failures.append(option)

        # -o writes the text output to a file.
        check("-o FILE", runner.run(["-o", "out.txt", "12", "x"], b"", work),
              {"stdout": b"", "stderr": "itfcode: argument 2:1: 'x' is not a digit 0-9\n",
               "status": 1})
        out = os.path.join(work, "out.txt")
        with open(out, "rb") if os.path.exists(out) else open(os.devnull, "rb") as f:
            check("-o FILE holds the lines", (f.read(), "", 1),
                  {"stdout": "É-Ê\n\n", "stderr": "", "status": 1})

        # Its own output as input: refused at once, the file left as it was (the shell's >>,
        # and -o naming the input, which would empty it before it is read).
        own = os.path.join(work, "own.txt")
        for how, arguments in ((">>", ["--input", "own.txt"]),
                               ("-o", ["--input", "own.txt", "-o", "own.txt"])):
            with open(own, "wb") as f:
                f.write(b"12\n")
            with open(own, "ab") as f:
                try:
                    got = runner.run(arguments, b"", work, stdout=f if how == ">>" else None,
                                     timeout=5)
                except subprocess.TimeoutExpired:
                    got = (b"", "did not end", -1)
            with open(own, "rb") as f:
                kept = f.read(100)
            check("input file is output file (%s)" % how, got[1:] + (kept,),
                  {"stdout": b"", "stderr": "itfcode: own.txt: input file is output file\n" +
                   TRY_HELP, "status": 2, "file": b"12\n"})

        # A write that fails is said with its reason (no /dev/full under Wine).
        if not runner.emulated and os.path.exists("/dev/full"):
            with open("/dev/full", "wb") as full:
                got = runner.run(["--help"], b"", work, stdout=full)
            check("--help > /dev/full", got,
                  {"stdout": b"", "stderr": "itfcode: standard output: No space left on device\n",
                   "status": 2})

    if failures:
        print("%d of the cases failed: %s" % (len(failures), ", ".join(failures)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
