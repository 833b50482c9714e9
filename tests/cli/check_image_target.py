#!/usr/bin/python3
"""Where itfcode's images go (--svg PATH, --png PATH, --zpl PATH), case by case: the files and
folders there before the run, the command line, what comes out (standard output, standard error, exit status) and what the
target holds afterwards. Each case runs in a folder of its own.

Then the cases that take more than one command: a link placed in a folder while a run reads a pipe,
two runs into one folder, a full disk, a run killed while it writes.

Where the system makes files without a name (Linux's O_TMPFILE), a folder's images are made so
and named once whole; every case runs again with --no-unnamed-files LIB, a preloaded library under
which open() refuses O_TMPFILE as a file system without it does, so that itfcode's other way (a
scratch file renamed into place) is tested too, and with --named-through-proc LIB, under which
linkat() refuses AT_EMPTY_PATH as older Linux does without a capability (the files are then
named through /proc/self/fd).

Usage: check_image_target.py [--runner WINE] [--no-unnamed-files LIB] [--named-through-proc LIB]
                             PROGRAM
"""

import argparse
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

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


VICTIM = b"a file outside the image folder"
LOCK_IN_USE = ("is in use by another run of itfcode%s: if no run writes there any more (one was "
               "stopped before it could clean up), delete %s and try again")
MADE_THERE = "is a name of a file that"
OWN_FILE = "makes (an image or its lock): give each output a file of its own"
SAME_FILE = "%s is the same file as %s: give each output a file of its own"
DEVICE = ("names a device, not a file (NUL, CON, PRN, AUX, COM1-9 and LPT1-9 are devices on "
          "Windows, with any extension): name another")
LONG = "/".join(["folder-%02d-" % n + "x" * 40 for n in range(6)])  # 305 characters
GTIN_DIGITS = ("É%!`rBH@Ê\n", "É!!!ÅGSkÊ\n")  # 04006381333931, 00000096385074


def link(target):
    return ("link", target)


def hard_link(target):
    return ("hard link", target)


# name: (files before (name -> bytes, None for a folder, link(target) for a symbolic link, or
#        hard_link(name) for a second name of a file made before it), arguments, standard input,
#        expected {stdout, stderr (a regular expression), status},
#        files after (name -> "svg" or "png" for a new image, "zpl N" for a file of N ZPL labels,
#        bytes for this content, None for absent, "folder"), and optionally the one system the
#        case is for ("posix": Wine's programs see no Unix links; "windows": device names).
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
        b"1234567890123\nx\n4006381333932\n",
        {"stdout": "É-CYo{-@Ê\n\nÉI'G.B~6Ê\n", "stderr": re.escape(
            "itfcode: the ZPL label's module is 4 dots at 203 dpi, 0.5005 mm (0.495 mm asked)\n"
            "itfcode: -:2:1: 'x' is not a digit 0-9\n"), "status": 1},
        {"all.zpl": "zpl 2"}),
    "a ZPL folder gets one file a label": (
        {}, ["--itf14", "--zpl", "z/", "--dpi", "300", "1234567890123", "x", "4006381333932"], b"",
        {"stdout": "É-CYo{-@Ê\n\nÉI'G.B~6Ê\n", "stderr": re.escape(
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
    # Links, scratch files and locks.
    "one file that is a link is refused, the file it points to kept": (
        {"victim": VICTIM, "a.svg": link("victim")}, ["--svg", "a.svg", "12"], b"",
        usage("--svg 'a.svg' is a symbolic link: nothing is written through a link; name the "
              "file itself"),
        {"victim": VICTIM}, "posix"),
    "names of the old write test are left alone, a link there not followed": (
        {"victim": VICTIM, "d": None, "d/000000.svg.itfcode-probe": link("../victim"),
         "d/000000.png.itfcode-probe": b"mine"},
        ["--svg", "d/", "--png", "d/", "12"], b"",
        {"stdout": "É-Ê\n", "stderr": "itfcode: the PNG's module .*\n", "status": 0},
        {"victim": VICTIM, "d/000000.png.itfcode-probe": b"mine", "d/000001.svg": "svg",
         "d/000001.png": "png", "d/.itfcode-svg.lock": None, "d/.itfcode-png.lock": None},
        "posix"),
    "a lock left by a run that was stopped: refused, naming it and how to clear it": (
        {"d": None, "d/.itfcode-svg.lock": b"process 4242 on far-away-host, started "
                                           b"2026-01-02 03:04:05 UTC\n"},
        ["--svg", "d", "12"], b"",
        usage("--svg 'd' " + LOCK_IN_USE % (" (process 4242 on far-away-host, started "
                                            "2026-01-02 03:04:05 UTC)", "'d/.itfcode-svg.lock'")),
        {"d/.itfcode-svg.lock": b"process 4242 on far-away-host, started 2026-01-02 03:04:05 "
                                b"UTC\n", "d/000001.svg": None}),
    "a lock that is a link: refused, the file it points to kept": (
        {"victim": VICTIM, "d": None, "d/.itfcode-png.lock": link("../victim")},
        ["--png", "d/", "12"], b"",
        usage("--png 'd/' " + LOCK_IN_USE % ("", "'d/.itfcode-png.lock'")),
        {"victim": VICTIM, "d/000001.png": None}, "posix"),
    "a lock of --png does not hold the folder for --svg": (
        {"d": None, "d/.itfcode-png.lock": b"process 1 on h, started x\n"},
        ["--svg", "d/", "12"], b"",
        {"stdout": "É-Ê\n", "stderr": "", "status": 0},
        {"d/000001.svg": "svg", "d/.itfcode-png.lock": b"process 1 on h, started x\n",
         "d/.itfcode-svg.lock": None}),
    "folders made for a run that is refused later are removed again": (
        {}, ["--svg", "new/deep/", "--png", "new/deep/", "-o", "nodir/out.txt", "12"], b"",
        {"stdout": b"",
         "stderr": reason("itfcode: cannot write 'nodir/out.txt': REASON\n" + TRY_HELP),
         "status": 2},
        {"new": None}),
    "a folder given as it exists is kept when the run is refused": (
        {"d": None}, ["--svg", "d/sub/", "-o", "nodir/out.txt", "12"], b"",
        {"stdout": b"",
         "stderr": reason("itfcode: cannot write 'nodir/out.txt': REASON\n" + TRY_HELP),
         "status": 2},
        {"d": "folder", "d/sub": None, "d/.itfcode-svg.lock": None}),
    # Two outputs on one file.
    "the text output and the SVG on one file": (
        {}, ["--svg", "x.svg", "-o", "x.svg", "12"], b"",
        usage(SAME_FILE % ("--svg 'x.svg'", "-o 'x.svg'")), {"x.svg": None}),
    "the SVG and the PNG on one file": (
        {}, ["--svg", "x.img", "--png", "x.img", "12"], b"",
        usage(SAME_FILE % ("--png 'x.img'", "--svg 'x.img'")), {"x.img": None}),
    "one existing file under two spellings": (
        {"sub": None, "x.svg": OLD}, ["--svg", "x.svg", "--output", "sub/../x.svg", "12"], b"",
        usage(SAME_FILE % ("--svg 'x.svg'", "-o 'sub/../x.svg'")), {"x.svg": OLD}),
    "a new file under two spellings": (
        {"sub": None}, ["--png", "./sub/x.png", "--svg", "sub/x.png", "12"], b"",
        usage(SAME_FILE % ("--png './sub/x.png'", "--svg 'sub/x.png'")), {"sub/x.png": None}),
    "one file under two names, by a second (hard) link": (
        {"a.svg": OLD, "b.png": hard_link("a.svg")}, ["--svg", "a.svg", "--png", "b.png", "12"],
        b"", usage(SAME_FILE % ("--png 'b.png'", "--svg 'a.svg'")), {"a.svg": OLD}),
    # A file named as the images of a folder target, or as its lock, would be replaced by one,
    # or removed with the lock when the run ends.
    "a one-file image named as an image of the folder": (
        {}, ["--png", "d/000001.svg", "--svg", "d/", "12"], b"",
        usage("--png 'd/000001.svg' %s --svg 'd/' %s" % (MADE_THERE, OWN_FILE)), {"d": None}),
    "the text output named as the lock of the folder": (
        {"d": None}, ["--svg", "d", "-o", "d/.itfcode-svg.lock", "12"], b"",
        usage("-o 'd/.itfcode-svg.lock' %s --svg 'd' %s" % (MADE_THERE, OWN_FILE)),
        {"d": "folder", "d/.itfcode-svg.lock": None}),
    "an image file named as the lock, by another spelling of the folder": (
        {"d": None, "d/sub": None}, ["--svg", "d/./", "--png", "d/sub/../.itfcode-svg.lock", "12"], b"",
        usage("--png 'd/sub/../.itfcode-svg.lock' %s --svg 'd/./' %s" % (MADE_THERE, OWN_FILE)),
        {"d": "folder", "d/.itfcode-svg.lock": None}),
    "names of the folder's images by digits, and of another kind, are free": (
        {"d": None}, ["--svg", "d/", "--image-names", "digits", "--png", "d/12.png",
                      "-o", "d/12.txt", "12"], b"",
        {"stdout": b"", "stderr": "itfcode: the PNG's module .*\n", "status": 0},
        {"d/12.svg": "svg", "d/12.png": "png", "d/12.txt": "É-Ê\n".encode()}),
    "the input as the text output, by another name": (
        {"codes.txt": b"12\n"}, ["--input", "codes.txt", "-o", "./codes.txt"], b"",
        usage("codes.txt: input file is output file"), {"codes.txt": b"12\n"}),
    # Image names.
    "--image-names digits: the GTIN-14s, a name written twice refused at its line": (
        {}, ["--gtin", "--svg", "d/", "--image-names", "digits"],
        b"4006381333931\n96385074\n04006381333931\n",
        {"stdout": GTIN_DIGITS[0] + GTIN_DIGITS[1] + GTIN_DIGITS[0],
         "stderr": re.escape(
             "itfcode: -:3: no image 'd/04006381333931.svg': that name was written for line 1 "
             "already, with the same digits (--image-names digits writes each name once a "
             "run)\n"), "status": 1},
        {"d/04006381333931.svg": "svg", "d/00000096385074.svg": "svg", "d/000001.svg": None}),
    "--image-names digits: the digits encoded, with their check digit": (
        {}, ["--check", "--png", "d/", "--image-names=digits", "123"], b"",
        {"stdout": "É-EÊ\n", "stderr": "itfcode: the PNG's module .*\n", "status": 0},
        {"d/1236.png": "png"}),
    "--image-names line is the default": (
        {}, ["--svg", "d/", "--image-names", "line", "12"], b"",
        {"stdout": "É-Ê\n", "stderr": "", "status": 0}, {"d/000001.svg": "svg"}),
    "--image-names digits counts any digits as an earlier image": (
        {"d": None, "d/12.svg": OLD}, ["--svg", "d/", "--image-names", "digits", "34"], b"",
        usage("--svg 'd/' holds 1 image of an earlier run (12.svg): empty the folder or name "
              "another, so that no old code is printed with the new ones"),
        {"d/12.svg": OLD, "d/34.svg": None}),
    "--image-names takes line or digits": (
        {}, ["--svg", "d/", "--image-names", "gtin", "12"], b"",
        usage("--image-names takes line or digits; got 'gtin'"), {"d": None}),
    "--image-names is for the images": (
        {}, ["--image-names", "digits", "12"], b"",
        usage("--image-names is for the image: add --svg PATH, --png PATH or --zpl PATH"), {}),
    # Windows: long paths and device names.
    "a folder path of 305 characters": (
        {}, ["--svg", LONG + "/", "12", "34"], b"",
        {"stdout": "É-Ê\nÉCÊ\n", "stderr": "", "status": 0},
        {LONG + "/000001.svg": "svg", LONG + "/000002.svg": "svg"}),
    # Windows drops a name's trailing dots and spaces: "x.svg " is x.svg.
    "one file named with and without a trailing space": (
        {}, ["--svg", "x.svg ", "--png", "x.svg", "12"], b"",
        usage(SAME_FILE % ("--png 'x.svg'", "--svg 'x.svg '")), {"x.svg": None}, "windows"),
    "an image of the folder named with a trailing dot": (
        {}, ["--svg", "e/", "--png", "e/000001.svg.", "12"], b"",
        usage("--png 'e/000001.svg.' %s --svg 'e/' %s" % (MADE_THERE, OWN_FILE)), {"e": None},
        "windows"),
    "a device name as the one image file": (
        {}, ["--svg", "NUL", "12"], b"", usage("--svg 'NUL' " + DEVICE), {}, "windows"),
    "a device name with an extension": (
        {}, ["--png", "aux.png", "12"], b"", usage("--png 'aux.png' " + DEVICE), {}, "windows"),
    "a device name in a folder path": (
        {}, ["--svg", "labels/COM1/", "12"], b"", usage("--svg 'labels/COM1/' " + DEVICE),
        {"labels": None}, "windows"),
    "a device name as the text output": (
        {}, ["-o", "con.txt", "12"], b"",
        usage("-o 'con.txt' names a device, not a file (CON, PRN, AUX, COM1-9 and LPT1-9 are "
              "devices on Windows, with any extension): name another"), {}, "windows"),
    "-o NUL discards the text, as >NUL does": (
        {}, ["-o", "NUL", "12"], b"", {"stdout": b"", "stderr": "", "status": 0}, {},
        "windows"),
}


def as_bytes(value):
    return value if isinstance(value, bytes) else value.encode("utf-8")



def wait_for(condition, seconds=30):
    """Polls `condition` until it holds; False when it never did."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.02)
    return False


class PipedRun:
    """itfcode reading its lines from a named pipe that the test writes to, line by line."""

    def __init__(self, runner, work, arguments):
        self.fifo = os.path.join(work, "lines.fifo")
        os.mkfifo(self.fifo)
        self.process = subprocess.Popen(runner.command + arguments + ["--input", "lines.fifo"],
                                        cwd=work, env=runner.env, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        # Opening the pipe waits for itfcode to open it too.
        self.pipe = open(self.fifo, "wb", buffering=0)

    def send(self, line):
        self.pipe.write(line)

    def finish(self, timeout=60):
        self.pipe.close()
        out, err = self.process.communicate(timeout=timeout)
        return out, err.decode("utf-8", "replace"), self.process.returncode


def image_complete(path):
    with open(path, "rb") as f:
        data = f.read()
    return data.rstrip().endswith(b"</svg>") if path.endswith(".svg") else \
        data.startswith(b"\x89PNG") and data.endswith(b"IEND\xaeB`\x82")


def check_link_placed_during_the_run(runner, work):
    """a link placed in the folder during the run is not written through"""
    victim = os.path.join(work, "victim")
    with open(victim, "wb") as f:
        f.write(VICTIM)
    run = PipedRun(runner, work, ["--png", "d/"])
    # The first image proves that the run has checked its folder: the link comes after that,
    # however slowly the run started (a sanitized build takes its time between lock and scan).
    run.send(b"12\n")
    first = os.path.join(work, "d", "000001.png")
    problems = []
    if not wait_for(lambda: os.path.exists(first), 30):
        problems.append("no first image while the run reads")
    os.symlink("../victim", os.path.join(work, "d", "000002.png"))
    run.send(b"34\n56\n")
    out, err, status = run.finish()
    if out != "É-Ê\nÉCÊ\nÉYÊ\n".encode():
        problems.append("stdout %r" % out)
    want = ("itfcode: the PNG's module .*\nitfcode: lines.fifo:2: cannot write the image "
            "'d/000002.png': a file of that name appeared in the folder during the run, and is "
            "left as it is\n")
    if not re.fullmatch(want, err) or status != 1:
        problems.append("stderr %r, status %d" % (err, status))
    with open(victim, "rb") as f:
        if f.read() != VICTIM:
            problems.append("the file behind the link was written")
    if not os.path.islink(os.path.join(work, "d", "000002.png")):
        problems.append("the link was replaced")
    if sorted(os.listdir(os.path.join(work, "d"))) != ["000001.png", "000002.png", "000003.png"]:
        problems.append("the folder holds %r" % sorted(os.listdir(os.path.join(work, "d"))))
    return problems


def check_second_run_into_the_folder(runner, work):
    """a second run into a folder that a run holds is refused, and the lock goes at the end"""
    run = PipedRun(runner, work, ["--svg", "d/"])
    problems = []
    lock = os.path.join(work, "d", ".itfcode-svg.lock")
    holder = ""
    if not wait_for(lambda: os.path.exists(lock), 10):
        problems.append("no lock")
    else:
        with open(lock, "rb") as f:
            holder = f.read().decode("utf-8", "replace")
    if not re.fullmatch(r"process \d+ on .+, started \d{4}-\d\d-\d\d \d\d:\d\d:\d\d UTC\n",
                        holder):
        problems.append("the lock says %r" % holder)
    out, err, status = runner.run(["--svg", "d", "78"], b"", work)
    want = usage("--svg 'd' " + LOCK_IN_USE % (" (%s)" % holder.strip(), "'d/.itfcode-svg.lock'"))
    if (out, status) != (b"", 2) or not re.fullmatch(want["stderr"], err):
        problems.append("second run: %r %r %d" % (out, err, status))
    run.send(b"12\n34\n")
    out, err, status = run.finish()
    if (out, err, status) != ("É-Ê\nÉCÊ\n".encode(), "", 0):
        problems.append("first run: %r %r %d" % (out, err, status))
    if sorted(os.listdir(os.path.join(work, "d"))) != ["000001.svg", "000002.svg"]:
        problems.append("the folder holds %r" % sorted(os.listdir(os.path.join(work, "d"))))
    return problems


def check_standard_output_as_the_image(runner, work):
    """standard output on the one image file is refused"""
    path = os.path.join(work, "x.svg")
    with open(path, "wb") as f:
        got = runner.run(["--svg", "x.svg", "12"], b"", work, stdout=f)
    want = usage(SAME_FILE % ("--svg 'x.svg'", "standard output"))
    problems = []
    if got[2] != 2 or not re.fullmatch(want["stderr"], got[1]):
        problems.append("%r %d" % (got[1], got[2]))
    if os.path.getsize(path) != 0:
        problems.append("x.svg was written")
    return problems


def full_disk_problems(folder, got, stopped_at, kind, reason):
    """What is wrong after a run into `folder` that ran out of room at line `stopped_at`."""
    out, err, status = got
    names = sorted(os.listdir(folder))
    written = len(names)
    problems = []
    want = ("(itfcode: the PNG's module .*\n)?itfcode: -:%d: cannot write the image '[^']*/%06d.%s': "
            "%s: the run stops here, with %d images? written whole by --%s\n"
            % (stopped_at, stopped_at, kind, reason, written, kind))
    if status != 2 or not re.fullmatch(want, err):
        problems.append("stderr %r, status %d" % (err[-300:], status))
    if names != ["%06d.%s" % (n, kind) for n in range(1, written + 1)]:
        problems.append("the folder holds %r" % names[:5])
    if stopped_at != written + 1:
        problems.append("stopped at line %d after %d images" % (stopped_at, written))
    broken = [n for n in names if not image_complete(os.path.join(folder, n))]
    if broken:
        problems.append("images not whole: %r" % broken[:5])
    if out.count(b"\n") != stopped_at:
        problems.append("%d text lines for a stop at line %d" % (out.count(b"\n"), stopped_at))
    return problems


def check_full_disk(runner, work):
    """a full disk: whole images only, one message with their count, the run stopped"""
    folder = os.path.join(work, "small")
    os.mkdir(folder)
    lines = b"".join(b"%d\n" % (10 ** 8 + n) for n in range(3000))
    arguments = ["--png", "small/", "--check"]
    if runner.emulated:
        # Wine's server opens the files: the small file system must be one it sees too.
        if os.geteuid() != 0:
            return "a small file system that Wine's server sees needs root"
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", folder], check=True)
        try:
            out, err, status = runner.run(arguments, lines, work)
            names = os.listdir(folder)
            shutil.copytree(folder, os.path.join(work, "copied"))
        finally:
            subprocess.run(["umount", folder], check=True)
    else:
        if not shutil.which("unshare"):
            return "no unshare to make a small file system with"
        # A small file system of its own, in a mount namespace (no root needed where the system
        # lets users have one).
        probe = subprocess.run(["unshare", "-rm", "mount", "-t", "tmpfs", "-o", "size=64k",
                                "tmpfs", folder], capture_output=True)
        if probe.returncode != 0:
            return "no file system of our own here: %s" % probe.stderr.decode().strip()
        os.mkdir(os.path.join(work, "copied"))
        command = " ".join(["mount -t tmpfs -o size=64k tmpfs small &&"] + runner.command +
                           arguments + [">out.txt", "2>err.txt;",
                                        "echo $? > status.txt; ls -a small > names.txt;",
                                        "cp small/*.png copied/"])
        subprocess.run(["unshare", "-rm", "sh", "-c", command], input=lines, cwd=work,
                       timeout=120)
        with open(os.path.join(work, "names.txt")) as f:
            names = [n for n in f.read().split() if n not in (".", "..")]
        with open(os.path.join(work, "out.txt"), "rb") as f:
            out = f.read()
        with open(os.path.join(work, "err.txt")) as f:
            err = f.read()
        with open(os.path.join(work, "status.txt")) as f:
            status = int(f.read())
    extra = [n for n in names if not n.endswith(".png")]
    match = re.search(r"-:(\d+): cannot write", err)
    reason = "Disk full" if runner.emulated else "No space left on device"
    problems = ["no message of the full disk: %r" % err[-300:]] if not match else \
        full_disk_problems(os.path.join(work, "copied"), (out, err, status), int(match.group(1)),
                           "png", reason)
    if extra:
        problems.append("left in the folder: %r" % extra)
    return problems


def check_full_disk_one_file(runner, work):
    """a full disk under the one file of all labels: the run stopped, the file not written"""
    if runner.emulated or not shutil.which("unshare"):
        return "natively, in a mount namespace of its own"
    folder = os.path.join(work, "small")
    os.mkdir(folder)
    probe = subprocess.run(["unshare", "-rm", "mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs",
                            folder], capture_output=True)
    if probe.returncode != 0:
        return "no file system of our own here: %s" % probe.stderr.decode().strip()
    # 1,000 labels of about 7 KB: the file fills 64 KiB long before its end.
    lines = b"".join(b"%013d\n" % (10 ** 12 + n) for n in range(1000))
    command = " ".join(["mount -t tmpfs -o size=64k tmpfs small &&"] + runner.command +
                       ["--itf14", "--zpl", "small/all.zpl", "--dpi", "203", ">out.txt",
                        "2>err.txt;", "echo $? > status.txt; ls -a small > names.txt"])
    subprocess.run(["unshare", "-rm", "sh", "-c", command], input=lines, cwd=work, timeout=120)
    read = lambda name: open(os.path.join(work, name), "rb").read()
    names = [n for n in read("names.txt").decode().split() if n not in (".", "..")]
    err, status, out = read("err.txt").decode(), int(read("status.txt")), read("out.txt")
    problems = []
    match = re.fullmatch(
        r"itfcode: the ZPL label's module .*\nitfcode: -:(\d+): cannot write 'small/all.zpl': "
        r"No space left on device: the run stops here, and 'small/all.zpl' is not written "
        r"\(no part of it is kept\)\n(itfcode: .* may be GTIN-13s .*\n)?", err)
    if not match or status != 2:
        problems.append("stderr %r, status %d" % (err[-300:], status))
    elif out.count(b"\n") != int(match.group(1)):
        problems.append("%d text lines for a stop at line %s" % (out.count(b"\n"), match.group(1)))
    if names:
        problems.append("left in the folder: %r" % names)
    return problems


def check_file_size_limit(runner, work):
    """the largest file allowed (ulimit -f) stops the run as a full disk does"""
    if runner.emulated:
        return "Wine turns the file size limit into a general failure, not a full disk"

    def limited():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (20000, 20000))

    problems = []
    # Lines, and CSV rows, whose third code's image is over the limit.
    for folder, extra, lines in (("d", [], b"12\n34\n" + b"1" * 400 + b"\n56\n"),
                                 ("rows", ["--csv"], b"12,a\n34,b\n" + b"1" * 400 + b",c\n56,d\n")):
        done = subprocess.run(runner.command + extra + ["--svg", folder + "/"], input=lines,
                              cwd=work, env=runner.env, capture_output=True,
                              preexec_fn=limited, timeout=60)
        got = (done.stdout, done.stderr.decode("utf-8", "replace"), done.returncode)
        problems += ["%s: %s" % (folder, problem) for problem in full_disk_problems(
            os.path.join(work, folder), got, 3, "svg", "File too large")]
    return problems


def unnamed_file_written(process, folder):
    """Whether `process` has a file without a name in `folder` open, with bytes in it: Linux
    shows one as "FOLDER/#INODE (deleted)" among its descriptors."""
    fds = "/proc/%d/fd" % process.pid
    try:
        for fd in os.listdir(fds):
            target = os.readlink(os.path.join(fds, fd))
            if target.startswith(os.path.realpath(folder) + "/#") and \
                    os.stat(os.path.join(fds, fd)).st_size > 0:
                return True
    except OSError:
        pass
    return False


def check_killed_run(runner, work):
    """a run killed while it writes a large image leaves no part of it under the image's name"""
    # The image takes some tens of milliseconds to write: a run that wrote it whole before it
    # was seen writing is tried again, in a folder of its own.
    for attempt in range(10):
        attempt_work = os.path.join(work, "attempt%d" % attempt)
        os.mkdir(attempt_work)
        run = PipedRun(runner, attempt_work, ["--svg", "d/", "--text", "--bearer"])
        run.send(b"12" * 50000 + b"\n")
        run.pipe.close()
        folder = os.path.join(attempt_work, "d")
        image = os.path.join(folder, "000001.svg")

        def files():
            return sorted(os.listdir(folder)) if os.path.isdir(folder) else []

        def writing():
            """While the image is written: its scratch file, or natively on Linux the file
            without a name that the run holds open; a file of the image's name is there only
            when it is whole, or when something is wrong."""
            if runner.unnamed and unnamed_file_written(run.process, folder):
                return True
            return any(n.startswith("000001.svg") and os.path.getsize(os.path.join(folder, n))
                       for n in files())
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and run.process.poll() is None and not writing():
            time.sleep(0.002)
        run.process.kill()
        run.process.communicate()
        left = files()
        if "000001.svg" not in left and not any(n.startswith("000001.svg.") for n in left) \
                and not runner.unnamed:
            return ["nothing written"]
        # Whole before the kill (the run may even have ended, and taken its lock away): again.
        if set(left) - {".itfcode-svg.lock"} == {"000001.svg"} and image_complete(image):
            continue
        problems = []
        if "000001.svg" in left and not image_complete(image):
            problems.append("000001.svg is half an image")
        # A file without a name goes with the killed process: only the lock stays (kill -9).
        if runner.unnamed and left != [".itfcode-svg.lock"]:
            problems.append("left in the folder: %r" % left)
        return problems
    return "every run wrote its image whole before it could be killed"


def check_interrupted_run(runner, work):
    """an interrupted run (Ctrl-C) removes its lock, so the next run may use the folder"""
    if runner.emulated:
        return "Wine gives a program whose input is a pipe no Ctrl-C of a console"
    run = PipedRun(runner, work, ["--svg", "d/", "--png", "d/"])
    problems = []
    locks = [os.path.join(work, "d", ".itfcode-%s.lock" % kind) for kind in ("svg", "png")]
    if not wait_for(lambda: all(os.path.exists(lock) for lock in locks), 10):
        problems.append("no locks")
    run.process.send_signal(signal.SIGINT)
    try:
        run.process.communicate(timeout=30)
    finally:
        run.pipe.close()
    if run.process.returncode == 0:
        problems.append("the run was not interrupted")
    left = sorted(os.listdir(os.path.join(work, "d")))
    if left:
        problems.append("left in the folder: %r" % left)
    return problems


RUN_CHECKS = [check_link_placed_during_the_run, check_second_run_into_the_folder,
              check_standard_output_as_the_image, check_full_disk, check_full_disk_one_file,
              check_file_size_limit,
              check_killed_run, check_interrupted_run]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runner", help="emulator to run the program with (wine)")
    parser.add_argument("--no-unnamed-files", metavar="LIB",
                        help="run every case again with LIB preloaded, which refuses O_TMPFILE")
    parser.add_argument("--named-through-proc", metavar="LIB",
                        help="run every case again with LIB preloaded, which refuses to name a "
                             "file by its descriptor (linkat's AT_EMPTY_PATH)")
    parser.add_argument("program")
    args = parser.parse_args()
    runner = Runner(os.path.abspath(args.program), args.runner)
    runner.unnamed = not runner.emulated
    failures = []
    runs = [("", runner)]
    if args.no_unnamed_files:
        scratch = Runner(os.path.abspath(args.program), args.runner)
        scratch.unnamed = False
        # A sanitizer's runtime would want to be the first library loaded.
        scratch.env.update(LD_PRELOAD=os.path.abspath(args.no_unnamed_files),
                           ASAN_OPTIONS="verify_asan_link_order=0")
        runs.append(("without unnamed files: ", scratch))
    if args.named_through_proc:
        proc = Runner(os.path.abspath(args.program), args.runner)
        proc.unnamed = not proc.emulated
        proc.env.update(LD_PRELOAD=os.path.abspath(args.named_through_proc),
                        ASAN_OPTIONS="verify_asan_link_order=0")
        runs.append(("named through /proc: ", proc))
    for prefix, runner in runs:
        failures += run_cases(runner, prefix)
    if failures:
        print("%d of the cases failed: %s" % (len(failures), ", ".join(failures)))
        return 1
    return 0


def makes_unnamed_files(folder):
    """Whether the system makes files without a name in `folder`, as itfcode then does."""
    try:
        os.close(os.open(folder, os.O_TMPFILE | os.O_WRONLY))
        return True
    except (AttributeError, OSError):
        return False


def run_cases(runner, prefix):
    """Every case and every run check with `runner`; the names of those that failed."""
    failures = []
    system = "windows" if runner.emulated else "posix"
    with tempfile.TemporaryDirectory() as root:
        runner.unnamed = runner.unnamed and makes_unnamed_files(root)
        for number, (name, (before, arguments, stdin, expected, after, *only)) in \
                enumerate(CASES.items()):
            name = prefix + name
            if only and only[0] != system:
                print("skip %s (for %s only)" % (name, only[0]))
                continue
            work = os.path.join(root, "case%02d" % number)
            os.mkdir(work)
            for path, content in before.items():
                full = os.path.join(work, path)
                if content is None:
                    os.makedirs(full, exist_ok=True)
                elif content[0] == "link":
                    os.symlink(content[1], full)
                elif content[0] == "hard link":
                    os.link(os.path.join(work, content[1]), full)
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

        for number, check in enumerate(RUN_CHECKS):
            work = os.path.join(root, "run%02d" % number)
            os.mkdir(work)
            try:
                problems = check(runner, work)
            except subprocess.TimeoutExpired as error:
                problems = ["timed out: %s" % error]
            name = prefix + check.__doc__.strip().splitlines()[0]
            if isinstance(problems, str):
                print("skip %s (%s)" % (name, problems))
            elif problems:
                failures.append(name)
                print("FAIL %s\n  %s" % (name, "\n  ".join(problems)))
            else:
                print("ok   %s" % name)
    return failures


if __name__ == "__main__":
    sys.exit(main())
