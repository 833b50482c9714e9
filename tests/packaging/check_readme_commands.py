#!/usr/bin/python3
"""Runs the command lines of the packages' README.txt (packaging/README.txt) as a user types
them, with the itfcode built here: every `itfcode ...` line of both languages, in a scratch
folder that holds the input files they name (stock.csv, with Excel's semicolons, and
gtin13.txt), must exit 0 and write something, and each language shows the CSV use (--csv with
--delimiter). The double-quoted ";" is the one form that cmd.exe, PowerShell and sh all pass as
a semicolon, so the lines are split as sh splits them.
Usage: check_readme_commands.py ITFCODE README.txt. Exit 0 when every line runs, 1 otherwise.
"""

import re
import shlex
import subprocess
import sys
import tempfile
from pathlib import Path

INPUTS = {
    "stock.csv": "Article;GTIN\r\nVis M4;4006381333931\r\nCarton;14006381333938\r\n",
    "gtin13.txt": "4006381333931\n4006381333948\n",
}
# The two command-line sections, from their titles to the next unindented line.
SECTION = re.compile(r"^(?:La ligne de commande|The command line)\b.*\n((?:[ \t]+.*\n|\n)*)",
                     re.M)


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    itfcode, readme = str(Path(argv[0]).resolve()), Path(argv[1]).read_text(encoding="utf-8-sig")
    failures, ran = [], 0
    sections = SECTION.findall(readme)
    if len(sections) != 2:
        failures.append("%d command-line sections found, expected one in each language"
                        % len(sections))
    for number, section in enumerate(sections, 1):
        lines = [line.strip() for line in section.splitlines() if line.strip().startswith("itfcode ")]
        commands = [re.split(r"\s{3,}", line)[0] for line in lines]
        if not any("--csv" in c and "--delimiter" in c for c in commands):
            failures.append("section %d shows no CSV command line with --delimiter" % number)
        for command in commands:
            words = shlex.split(command)
            if ">" in words:  # the redirection: what it would write is standard output
                words = words[:words.index(">")]
            with tempfile.TemporaryDirectory() as scratch:
                for name, text in INPUTS.items():
                    Path(scratch, name).write_text(text, encoding="utf-8", newline="")
                run = subprocess.run([itfcode] + words[1:], cwd=scratch, capture_output=True,
                                     timeout=60)
                made = sorted(set(p.name for p in Path(scratch).iterdir()) - set(INPUTS))
            ran += 1
            if run.returncode != 0:
                failures.append("%s: exit status %d: %s" % (command, run.returncode,
                                                            run.stderr.decode(errors="replace").strip()))
            elif not run.stdout and not made:
                failures.append("%s: wrote nothing" % command)
    for failure in failures:
        print("FAIL: %s" % failure)
    print("%d command lines ran" % ran if not failures else "%d failed checks" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
