#!/usr/bin/python3
"""Checks itfcode's manual page against the program:
  every option that `itfcode --help` lists has its entry (a .TP tag) in the manual page, and the
  manual page describes no option the help does not list; the version in its .TH line is the
  one `itfcode --version` prints; groff reads it without a warning.
Usage: check_man_page.py ITFCODE MANUAL_PAGE. Exit 0 when all holds, 1 otherwise.
"""

import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])(--?[A-Za-z0-9][\w-]*|--)(?![\w-])")


def help_options(itfcode):
    """The options of the help's option lines ("  --name VALUE   description"): the words
    before the description, which starts after two spaces."""
    out = subprocess.run([itfcode, "--help"], capture_output=True, text=True, check=True).stdout
    options = set()
    for line in out.splitlines():
        if re.match(r"  +-", line):
            column = re.split(r" {2,}", line.strip(), maxsplit=1)[0]
            options.update(OPTION.findall(column))
    return options


def roff_text(line):
    """A roff line as it reads: escapes of dashes and fonts undone, the macro name left out."""
    line = re.sub(r"\\f[BIRP]|\\f\(..|\\&", "", line).replace("\\-", "-")
    return re.sub(r"^\.(B|I|BI|IB|BR|RB|IR|RI)\s+", "", line)


def manual_options(path):
    """The options of the OPTIONS section's .TP tags."""
    lines = open(path, encoding="utf-8").read().splitlines()
    options, section = set(), None
    for i, line in enumerate(lines):
        if line.startswith(".SH"):
            section = line[3:].strip().strip('"')
        elif section == "OPTIONS" and line.startswith(".TP") and i + 1 < len(lines):
            tag = roff_text(lines[i + 1])
            options.update(OPTION.findall(tag.replace('"', " ")))
    return options, lines


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    itfcode, page = argv
    failures = []
    listed = help_options(itfcode)
    described, lines = manual_options(page)
    if not listed:
        failures.append("no option found in itfcode --help")
    for option in sorted(listed - described):
        failures.append("%s is in itfcode --help but has no entry in %s" % (option, page))
    for option in sorted(described - listed - {"--"}):
        failures.append("%s has an entry in %s but is not in itfcode --help" % (option, page))

    version = subprocess.run([itfcode, "--version"], capture_output=True, text=True,
                             check=True).stdout.strip()
    title = next((l for l in lines if l.startswith(".TH ")), "")
    if version not in title:
        failures.append("the .TH line %r does not name %r" % (title, version))

    lint = subprocess.run(["groff", "-t", "-man", "-ww", "-z", page], capture_output=True,
                          text=True)
    if lint.returncode != 0 or lint.stderr.strip():
        failures.append("groff warns: %s" % lint.stderr.strip())

    for failure in failures:
        print("FAIL: %s" % failure)
    print("%d options in the help, all in the manual page" % len(listed) if not failures
          else "%d failed checks" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
