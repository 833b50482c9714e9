#!/usr/bin/python3
"""Installs the native build into a new prefix with `cmake --install` and checks what lands there:
exactly itfcode in bin/, its manual page in share/man/man1 (which man finds there), the fonts in
share/fonts/truetype/barlab, the workbooks and other packaged extras in share/codbar, the
licences in share/doc/codbar; the same bytes as their sources, and an itfcode that runs.
Usage: check_install.py --build DIR --source DIR --fonts A.ttf,B.ttf --extras LIST --prefix DIR
(LIST: the file that names the packaged extras, one path a line: packaging/extras.txt of the build)
Exit 0 when all holds, 1 otherwise.
"""

import argparse
import os
import shutil
import subprocess
import sys


def files_under(root):
    found = set()
    for parent, _, names in os.walk(root):
        found.update(os.path.relpath(os.path.join(parent, n), root) for n in names)
    return found


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    for name in ("--build", "--source", "--fonts", "--extras", "--prefix"):
        parser.add_argument(name, required=True)
    args = parser.parse_args(argv)
    failures = []

    shutil.rmtree(args.prefix, ignore_errors=True)
    result = subprocess.run(["cmake", "--install", args.build, "--prefix", args.prefix],
                            capture_output=True, text=True)
    if result.returncode != 0:
        print("FAIL: cmake --install: %s" % result.stderr.strip())
        return 1

    # Where each file must land, and the file it must be a copy of.
    source = args.source
    expected = {
        "bin/itfcode": os.path.join(args.build, "bin", "itfcode"),
        "share/man/man1/itfcode.1": os.path.join(source, "cli", "itfcode.1"),
        "share/doc/codbar/LICENSE": os.path.join(source, "LICENSE"),
        "share/doc/codbar/OFL.txt": os.path.join(source, "resources", "OFL.txt"),
    }
    notice = os.path.join(source, "resources", "FONTS-NOTICE.txt")
    if os.path.isfile(notice):
        expected["share/doc/codbar/FONTS-NOTICE.txt"] = notice
    for font in args.fonts.split(","):
        expected["share/fonts/truetype/barlab/" + font] = os.path.join(source, "resources", font)
    with open(args.extras) as f:
        extras = [line for line in f.read().splitlines() if line]
    for workbook in ("itf-codes.xltx", "itf-codes.ots"):
        if not any(os.path.basename(e) == workbook for e in extras):
            failures.append("%s is not among the packaged extras" % workbook)
    for extra in extras:
        name = os.path.basename(extra)
        if os.path.isdir(extra):
            for inner in files_under(extra):
                expected[os.path.join("share/codbar", name, inner)] = os.path.join(extra, inner)
        else:
            expected["share/codbar/" + name] = extra

    installed = files_under(args.prefix)
    for path in sorted(installed - set(expected)):
        failures.append("installed but not expected: %s" % path)
    for path in sorted(set(expected) - installed):
        failures.append("not installed: %s" % path)
    for path in sorted(installed & set(expected)):
        with open(os.path.join(args.prefix, path), "rb") as f, open(expected[path], "rb") as g:
            if f.read() != g.read():
                failures.append("%s is not a copy of %s" % (path, expected[path]))

    itfcode = os.path.join(args.prefix, "bin", "itfcode")
    if os.path.isfile(itfcode):
        run = subprocess.run([itfcode, "--itf14", "0001234567890"], capture_output=True)
        wanted = subprocess.run([expected["bin/itfcode"], "--itf14", "0001234567890"],
                                capture_output=True)
        if not os.access(itfcode, os.X_OK) or run.returncode != 0 or run.stdout != wanted.stdout:
            failures.append("the installed itfcode does not run as the built one (%d: %r)"
                            % (run.returncode, run.stdout))
    # man finds the page under the prefix, by its name, as after a real install.
    page = subprocess.run(["man", "-M", os.path.join(args.prefix, "share", "man"), "-P", "cat",
                           "itfcode"], capture_output=True, text=True,
                          env=dict(os.environ, MANWIDTH="80"))
    if page.returncode != 0 or "ITFCODE(1)" not in page.stdout:
        failures.append("man -M PREFIX/share/man itfcode: %s" % (page.stderr.strip() or "no page"))

    for failure in failures:
        print("FAIL: %s" % failure)
    print("%d files installed where expected" % len(installed) if not failures
          else "%d failed checks" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
