#!/usr/bin/python3
"""Where itfcode's images go (--svg PATH, --png PATH, --zpl PATH), case by case: the files and folders there before the
run, the command line, what comes out (standard output, standard error, exit status) and what the
target holds afterwards. Each case runs in a folder of its own.

Usage: check_image_target.py [--runner WINE] PROGRAM
"""

import argparse
import os
import re
import sys
import tempfile

from check_itfcode import Runner

TRY_HELP = "Try 'itfcode --help'.\n"
OLD = b"<svg>an earlier run's image</svg>"
ONE_FILE = ("is one file, which holds the first code: this code and the later ones get no image "
            "(for one image a code, give a folder ending in /)")


def usage(message):
    return {"stdout": b"", "stderr": re.escape("itfcode: %s\n%s" % (message, TRY_HELP)),
            "status": 2}


def reason(text):
    """A message that ends in the system's reason: any text where REASON stands."""
    return re.escape(text).replace("REASON", ".+")


# name: (files before (name -> bytes, or None for a folder), arguments, standard input,
#        expected {stdout, stderr (a regular expression), status},
#        files after (name -> "svg" or "png" for a new image, "zpl N" for a file of N ZPL labels,
#        bytes for this content, None for absent)).
CASES = {
    "a name without a slash that is no folder is one file": (
        {}, ["--svg", "labels", "12", "34", "56"], b"",
        {"stdout": "É-Ê\nÉCÊ\nÉYÊ\n",
         "stderr": re.escape("itfcode: argument 2: --svg 'labels' %s\n" % ONE_FILE), "status": 1},
        {"labels": "svg"}),
    "the second code of one file reported once, every text line written": (
        {}, ["--svg", "one.svg"], b"12\nx\n34\n56\n",
        {"stdout": "É-Ê\n\nÉCÊ\nÉYÊ\n",
         "stderr": re.escape("itfcode: -:2:1: 'x' is not a digit 0-9\n"
                             "itfcode: -:3: --svg 'one.svg' %s\n" % ONE_FILE), "status": 1},
        {"one.svg": "svg"}),
    "one file in a missing folder: a usage error before any line": (
        {}, ["--svg", "nodir/x.svg", "12", "34"], b"",
        {"stdout": b"", "stderr": reason("itfcode: cannot write 'nodir/x.svg': REASON\n" + TRY_HELP),
         "status": 2},
        {"nodir": None}),
    "one file in a file, not a folder: a usage error": (
        {"plain.txt": b"x"}, ["--svg", "plain.txt/x.svg", "12"], b"",
        {"stdout": b"",
         "stderr": reason("itfcode: cannot write 'plain.txt/x.svg': REASON\n" + TRY_HELP),
         "status": 2},
        {"plain.txt": b"x"}),
    "one file not made when no code is encoded": (
        {}, ["--svg", "none.svg", "1x"], b"",
        {"stdout": "\n", "stderr": re.escape("itfcode: argument 1:2: 'x' is not a digit 0-9\n"),
         "status": 1},
        {"none.svg": None}),
    "an existing file kept when no code is encoded": (
        {"keep.svg": OLD}, ["--svg", "keep.svg", "1x"], b"",
        {"stdout": "\n", "stderr": re.escape("itfcode: argument 1:2: 'x' is not a digit 0-9\n"),
         "status": 1},
        {"keep.svg": OLD}),
    "an existing file replaced by the code": (
        {"old.svg": OLD}, ["--svg", "old.svg", "12"], b"",
        {"stdout": "É-Ê\n", "stderr": "", "status": 0},
        {"old.svg": "svg"}),
    "a name ending in a slash is a folder, made with its parents": (
        {}, ["--svg", "new/deep/"], b"12\n\nx\n34\n",
        {"stdout": "É-Ê\n\n\nÉCÊ\n",
         "stderr": re.escape("itfcode: -:3:1: 'x' is not a digit 0-9\n"), "status": 1},
        {"new/deep/000001.svg": "svg", "new/deep/000002.svg": None, "new/deep/000003.svg": None,
         "new/deep/000004.svg": "svg"}),
    "an existing folder named without a slash": (
        {"lab": None}, ["--svg", "lab", "12", "34"], b"",
        {"stdout": "É-Ê\nÉCÊ\n", "stderr": "", "status": 0},
        {"lab/000001.svg": "svg", "lab/000002.svg": "svg", "lab": "folder"}),
    "a folder with an earlier run's images is refused, nothing written": (
        {"lab": None, "lab/000005.svg": OLD, "lab/000011.svg": OLD},
        ["--svg", "lab/"], b"12\n34\n",
        {"stdout": b"",
         "stderr": re.escape("itfcode: --svg 'lab/' holds 2 images of an earlier run "
                             "(000005.svg, ...): empty the folder or name another, so that no "
                             "old code is printed with the new ones\n" + TRY_HELP), "status": 2},
        {"lab/000005.svg": OLD, "lab/000011.svg": OLD, "lab/000001.svg": None}),
    "other files in the folder do not count as images": (
        {"lab": None, "lab/notes.txt": b"n", "lab/logo.svg": OLD, "lab/12345.svg": OLD},
        ["--svg", "lab/", "12"], b"",
        {"stdout": "É-Ê\n", "stderr": "", "status": 0},
        {"lab/000001.svg": "svg", "lab/notes.txt": b"n", "lab/logo.svg": OLD}),
    "--png and --svg share a folder, each refusing only earlier images of its own kind": (
        {"lab": None, "lab/000001.svg": OLD},
        ["--png", "lab/", "--dpi", "254", "--x-mm", "0.5", "12", "34"], b"",
        {"stdout": "É-Ê\nÉCÊ\n", "stderr": "", "status": 0},
        {"lab/000001.png": "png", "lab/000002.png": "png", "lab/000001.svg": OLD}),
    "a folder with an earlier run's PNGs is refused for --png, nothing written": (
        {"lab": None, "lab/000002.PNG": OLD},
        ["--png", "lab/", "--svg", "lab/", "12"], b"",
        {"stdout": b"",
         "stderr": re.escape("itfcode: --png 'lab/' holds 1 image of an earlier run "
                             "(000002.PNG): empty the folder or name another, so that no "
                             "old code is printed with the new ones\n" + TRY_HELP), "status": 2},
        {"lab/000002.PNG": OLD, "lab/000001.svg": None, "lab/000001.png": None}),
    "one PNG file and one SVG file for one code": (
        {}, ["--png", "a.png", "--svg", "a.svg", "--itf14", "1234567890123"], b"",
        {"stdout": "É-CYo{-@Ê\n", "stderr": re.escape(
            "itfcode: the PNG's module is 6 dots at 300 dpi, 0.508 mm (0.495 mm asked)\n"),
         "status": 0},
        {"a.png": "png", "a.svg": "svg"}),
    "one ZPL file holds every label in order, an earlier file replaced; a refused line gets none": (
        {"all.zpl": OLD}, ["--itf14", "--zpl", "all.zpl", "--dpi", "203", "--label-size", "4x2in"],
        b"1234567890123\nx\n4006381333931\n",
        {"stdout": "É-CYo{-@Ê\n\nÉI'G.B~/Ê\n", "stderr": re.escape(
            "itfcode: the ZPL label's module is 4 dots at 203 dpi, 0.5005 mm (0.495 mm asked)\n"
            "itfcode: -:2:1: 'x' is not a digit 0-9\n"), "status": 1},
        {"all.zpl": "zpl 2"}),
    "a ZPL folder gets one file a label": (
        {}, ["--itf14", "--zpl", "z/", "--dpi", "300", "1234567890123", "x", "4006381333931"], b"",
        {"stdout": "É-CYo{-@Ê\n\nÉI'G.B~/Ê\n", "stderr": re.escape(
            "itfcode: the ZPL label's module is 6 dots at 300 dpi, 0.508 mm (0.495 mm asked)\n"
            "itfcode: argument 2:1: 'x' is not a digit 0-9\n"), "status": 1},
        {"z/000001.zpl": "zpl 1", "z/000002.zpl": None, "z/000003.zpl": "zpl 1"}),
    "a symbol larger than the ZPL label: no label, the text line written": (
        {}, ["--itf14", "--zpl", "s.zpl", "--dpi", "600", "--label-size", "80x40mm", "1234567890123"],
        b"",
        {"stdout": "É-CYo{-@Ê\n", "stderr": re.escape(
            "itfcode: the ZPL label's module is 12 dots at 600 dpi, 0.508 mm (0.495 mm asked)\n"
            "itfcode: argument 1: no label in 's.zpl': the symbol is 84.8 x 46.2 mm, larger than "
            "the label of 80.0 x 40.0 mm\n"), "status": 1},
        {"s.zpl": None}),
    "the input as the one image file: a usage error, the input kept": (
        {"codes.svg": b"12\n"}, ["--svg", "codes.svg", "--input", "codes.svg"], b"",
        {"stdout": b"", "stderr": re.escape("itfcode: codes.svg: input file is the image file of "
                                            "--svg\n" + TRY_HELP), "status": 2},
        {"codes.svg": b"12\n"}),
    "a folder inside a file cannot be made: a usage error": (
        {"plain.txt": b"x"}, ["--svg", "plain.txt/sub/", "12"], b"",
        {"stdout": b"",
         "stderr": reason("itfcode: cannot create the folder 'plain.txt/sub/': REASON\n" +
                          TRY_HELP), "status": 2},
        {"plain.txt": b"x"}),
}


def as_bytes(value):
    return value if isinstance(value, bytes) else value.encode("utf-8")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runner", help="emulator to run the program with (wine)")
    parser.add_argument("program")
    args = parser.parse_args()
    runner = Runner(os.path.abspath(args.program), args.runner)
    failures = []

    with tempfile.TemporaryDirectory() as root:
        for number, (name, (before, arguments, stdin, expected, after)) in \
                enumerate(CASES.items()):
            work = os.path.join(root, "case%02d" % number)
            os.mkdir(work)
            for path, content in before.items():
                full = os.path.join(work, path)
                if content is None:
                    os.makedirs(full, exist_ok=True)
                else:
                    with open(full, "wb") as f:
                        f.write(content)
            stdout, stderr, status = runner.run(arguments, stdin, work)
            problems = []
            if stdout != as_bytes(expected["stdout"]):
                problems.append("stdout %r" % stdout[:300])
            if not re.fullmatch(expected["stderr"], stderr, re.S):
                problems.append("stderr %r" % stderr[:300])
            if status != expected["status"]:
                problems.append("status %d" % status)
            for path, want in after.items():
                full = os.path.join(work, path)
                if want is None:
                    if os.path.exists(full):
                        problems.append("%s exists" % path)
                elif want == "folder":
                    if not os.path.isdir(full):
                        problems.append("%s is no folder" % path)
                else:
                    try:
                        with open(full, "rb") as f:
                            data = f.read()
                    except OSError as error:
                        problems.append("%s: %s" % (path, error))
                        continue
                    ok = data.startswith(b"<?xml") and b"<svg" in data if want == "svg" \
                        else data.startswith(b"\x89PNG\r\n\x1a\n") if want == "png" \
                        else (data.startswith(b"^XA") and data.count(b"^XA") == data.count(b"^XZ")
                              == int(want.split()[1])) if str(want).startswith("zpl ") \
                        else data == want
                    if not ok:
                        problems.append("%s holds %r" % (path, data[:60]))
            if problems:
                failures.append(name)
                print("FAIL %s\n  %s" % (name, "\n  ".join(problems)))
            else:
                print("ok   %s" % name)

    if failures:
        print("%d of the cases failed: %s" % (len(failures), ", ".join(failures)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
