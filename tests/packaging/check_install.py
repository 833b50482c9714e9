#!/usr/bin/python3
"""Installs the native build into a new prefix with `cmake --install` and checks what lands there:
exactly itfcode in bin/, its manual page in share/man/man1 (which man finds there), the fonts in
share/fonts/truetype/barlab, the workbooks and other packaged extras in share/codbar, the
licences in share/doc/codbar; the same bytes as their sources, and an itfcode that runs. The C
library: its header in include/, libbarlab_itf.so with its SONAME link in lib/, its pkg-config
file and CMake package, through which a C program builds and runs against the prefix.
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


USER_PROGRAM = r"""
#include <stdio.h>
#include <barlab_itf.h>
int main(void) {
    char code[32];
    int length = barlab_itf_encode(NULL, "4006381333931", -1, BARLAB_ITF_GTIN,
                                   BARLAB_ITF_NO_INDICATOR, code, sizeof code);
    printf("%d %s\n", length, code);
    return length == 11 ? 0 : 1;
}
"""
# The code string of GTIN-13 4006381333931 in UTF-8 (its length in bytes): start, the pairs of
# 04006381333931, stop.
USER_OUTPUT = "11 \u00c9%!`rBH@\u00ca\n".encode("utf-8")


def check_library_users(prefix):
    """Builds a C program against the installed library with pkg-config and with CMake's
    find_package, and runs each: a wrong path in either file fails here."""
    failures = []
    work = os.path.join(prefix, "..", "library-users")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    with open(os.path.join(work, "user.c"), "w") as f:
        f.write(USER_PROGRAM)
    with open(os.path.join(work, "CMakeLists.txt"), "w") as f:
        f.write("cmake_minimum_required(VERSION 3.25)\nproject(user C)\n"
                "find_package(barlab_itf 2 REQUIRED)\nadd_executable(user user.c)\n"
                "target_link_libraries(user PRIVATE barlab_itf::barlab_itf)\n")
    env = dict(os.environ, PKG_CONFIG_PATH=os.path.join(prefix, "lib", "pkgconfig"),
               LD_LIBRARY_PATH=os.path.join(prefix, "lib"))
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "barlab_itf"], env=env,
                           capture_output=True, text=True)
    if flags.returncode != 0:
        return ["pkg-config barlab_itf: %s" % flags.stderr.strip()]
    programs = {"pkg-config": os.path.join(work, "user-pkg-config")}
    build = subprocess.run(["cc", "-std=c99", "-Wall", "-Werror", "-pedantic",
                            os.path.join(work, "user.c"), "-o", programs["pkg-config"]] +
                           flags.stdout.split(), capture_output=True, text=True)
    if build.returncode != 0:
        failures.append("cc with pkg-config's flags: %s" % build.stderr.strip())
    built = os.path.join(work, "build")
    steps = [["cmake", "-S", work, "-B", built, "-DCMAKE_PREFIX_PATH=" + os.path.abspath(prefix)],
             ["cmake", "--build", built]]
    for step in steps:
        run = subprocess.run(step, capture_output=True, text=True)
        if run.returncode != 0:
            failures.append("%s: %s" % (" ".join(step[:2]), (run.stdout + run.stderr).strip()))
            break
    else:
        programs["find_package"] = os.path.join(built, "user")
    for how, program in programs.items():
        if not os.path.isfile(program):
            continue
        run = subprocess.run([program], env=env, capture_output=True)
        if run.returncode != 0 or run.stdout != USER_OUTPUT:
            failures.append("a program built with %s gives %r, not %r" % (how, run.stdout, USER_OUTPUT))
    return failures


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

    expected["include/barlab_itf.h"] = os.path.join(source, "capi", "include", "barlab_itf.h")
    installed = files_under(args.prefix)
    # The library's files are made by the install (the package files) or named by the version.
    library = [p for p in installed if p.startswith("lib/") and
               (os.path.basename(p).startswith("libbarlab_itf.so") or
                p.startswith("lib/cmake/barlab_itf/barlab_itf") and p.endswith(".cmake") or
                p == "lib/pkgconfig/barlab_itf.pc")]
    for path in library:
        expected[path] = None
    for must in ("lib/libbarlab_itf.so", "lib/libbarlab_itf.so.1", "lib/pkgconfig/barlab_itf.pc",
                 "lib/cmake/barlab_itf/barlab_itfConfig.cmake"):
        if must not in installed:
            failures.append("not installed: %s" % must)
    for path in sorted(installed - set(expected)):
        failures.append("installed but not expected: %s" % path)
    for path in sorted(set(expected) - installed):
        failures.append("not installed: %s" % path)
    for path in sorted(installed & set(expected)):
        if expected[path] is None:
            continue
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

    failures += check_library_users(args.prefix)
    for failure in failures:
        print("FAIL: %s" % failure)
    print("%d files installed where expected" % len(installed) if not failures
          else "%d failed checks" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
