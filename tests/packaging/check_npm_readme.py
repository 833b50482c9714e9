#!/usr/bin/python3
"""Checks that the npm package's README.md (web/package/README.md) stands on its own, as it is
read on its own inside the tarball: it names every export of the package's index.d.ts, and
points to no file of the repository the tarball does not carry (docs/, build/, other .md pages).
Usage: check_npm_readme.py PACKAGE_DIR. Exit 0 when it holds, 1 otherwise.
"""

import re
import sys
from pathlib import Path

# What only the repository has: its folders and its manual's pages.
REPOSITORY_PATH = re.compile(r"\b(?:docs|build|scripts|core|cli|web|tests)/|\b[\w-]+\.md\b")


def main(argv):
    if len(argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    package = Path(argv[0])
    readme = (package / "README.md").read_text(encoding="utf-8")
    types = (package / "index.d.ts").read_text(encoding="utf-8")
    exports = re.findall(r"^export (?:declare )?(?:function|const|class) (\w+)", types, re.M)
    failures = ["README.md does not say what %s is" % name for name in exports
                if not re.search(r"`%s\b" % re.escape(name), readme)]
    for number, line in enumerate(readme.splitlines(), 1):
        for match in REPOSITORY_PATH.finditer(line):
            if match.group(0) != "README.md":
                failures.append("README.md line %d points into the repository: %s"
                                % (number, match.group(0)))
    if not exports:
        failures.append("no export found in index.d.ts")
    for failure in failures:
        print("FAIL: %s" % failure)
    print("%d exports described" % len(exports) if not failures
          else "%d failed checks" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
