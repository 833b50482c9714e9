"""Runs a generator under a Python that has the Debian modules it needs.

The generators use Debian's packaged modules (python3-fonttools, python3-pil, python3-openpyxl...),
which Debian's own /usr/bin/python3 has. A python3 earlier on PATH (pyenv, a virtual environment)
or one started with -S does not see them. Each generator calls require() before its first import of
such a module, with the modules it needs and the Debian packages that hold them:

    import system_python
    system_python.require({"fontTools": "python3-fonttools", "brotli": "python3-brotli"})

When one is missing, require() starts the same command again under /usr/bin/python3 (or the
interpreter named by CODBAR_SYSTEM_PYTHON); when that one lacks it too, the program ends with one
line that names the missing modules and the packages to install, never with a traceback. Only the
standard library is used here, so that any Python 3 can run it.
"""

import importlib.util
import os
import sys

SYSTEM_PYTHON = "/usr/bin/python3"
# Set across the hand-over, so that a second Python without the modules ends instead of looping.
HANDED_OVER = "CODBAR_HANDED_OVER_FROM"


def system_python():
    return os.environ.get("CODBAR_SYSTEM_PYTHON") or SYSTEM_PYTHON


def missing(modules):
    """The names in modules that this interpreter cannot import."""
    return [name for name in modules if importlib.util.find_spec(name) is None]


def require(modules):
    """Returns when every module of {import name: Debian package} can be imported, else hands over
    to the system's Python or ends the program with one line."""
    absent = missing(modules)
    if not absent:
        os.environ.pop(HANDED_OVER, None)  # a program this one starts chooses for itself again
        return
    program = os.path.basename(sys.argv[0])
    target = system_python()
    tried = os.environ.pop(HANDED_OVER, None)
    if tried is None and os.access(target, os.X_OK):
        os.environ[HANDED_OVER] = sys.executable
        try:
            os.execv(target, [target] + sys.argv)
        except OSError:
            os.environ.pop(HANDED_OVER, None)
    interpreters = " and ".join(dict.fromkeys(p for p in (tried or sys.executable, target) if p))
    packages = " ".join(dict.fromkeys(modules[name] for name in absent))
    sys.exit("%s: no Python with %s (tried %s): install %s" % (program, ", ".join(absent), interpreters, packages))
