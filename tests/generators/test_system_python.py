#!/usr/bin/python3
"""Every generator runs as `python3 <generator>` with a python3 that lacks Debian's modules.

The python3 here is a wrapper that starts Debian's /usr/bin/python3 with -I -S: no site-packages,
no dist-packages, so none of fontTools, Pillow, openpyxl, odfpy or Brotli (the test checks that
first). Each generator must hand over to /usr/bin/python3 and write the committed files byte for
byte; with CODBAR_SYSTEM_PYTHON naming the same wrapper, so that no Python has the modules, each
must end with one line naming the modules and packages, write nothing, and not loop.

CODBAR_FONT_PROBE names the native font_probe program (for font/make_font_pictures.py).
"""

import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.dont_write_bytecode = True
ROOT = Path(__file__).resolve().parent.parent.parent
SYSTEM_PYTHON = "/usr/bin/python3"


def committed(*patterns):
    return sorted(path for pattern in patterns for path in ROOT.glob(pattern))


# (generator, its arguments for an output folder, the committed files it must write, the
# Debian packages its one-line refusal names)
GENERATORS = [
    ("font/make_fonts.py", lambda out: ["--out-dir", str(out)],
     lambda: committed("resources/Barlab*.ttf", "resources/Barlab*.woff2"),
     ["python3-fonttools", "python3-brotli"]),
    ("font/make_label_text_font.py", lambda out: ["--out", str(out / "LabelTextSans.ttf")],
     lambda: committed("resources/LabelTextSans.ttf"),
     ["python3-fonttools"]),
    ("spreadsheet/make_workbooks.py", lambda out: ["--out-dir", str(out)],
     lambda: committed("spreadsheet/itf-codes.xlsx", "spreadsheet/itf-codes.ods",
                       "spreadsheet/itf-codes.xltx", "spreadsheet/itf-codes.ots"),
     ["python3-openpyxl", "python3-odf", "python3-fonttools"]),
    ("scripts/make_pictures.py", lambda out: ["--out-dir", str(out)],
     lambda: committed("resources/codbar.ico", "resources/hand.cur", "resources/setup-wizard.bmp"),
     ["python3-pil"]),
    ("scripts/make_ocrb_digits.py", lambda out: ["--out", str(out / "ocrb_digits.h")],
     lambda: committed("core/image/ocrb_digits.h"),
     ["python3-fonttools"]),
    ("font/make_font_pictures.py",
     lambda out: ["--probe", os.environ.get("CODBAR_FONT_PROBE", ""), "--out-dir", str(out)],
     lambda: committed("docs/font-*.png"),
     ["python3-pil"]),
]
MODULES = ["fontTools", "PIL", "openpyxl", "odf", "brotli"]


class GeneratorsWithAnyPython(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="codbar-generators-")
        cls.bare_python = Path(cls.scratch.name) / "bin" / "python3"
        cls.bare_python.parent.mkdir()
        cls.bare_python.write_text('#!/bin/sh\nexec %s -I -S "$@"\n' % SYSTEM_PYTHON)
        cls.bare_python.chmod(0o755)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def run_generator(self, script, arguments, **extra_env):
        env = {k: v for k, v in os.environ.items() if not k.startswith("CODBAR_HANDED_OVER")}
        env.pop("CODBAR_SYSTEM_PYTHON", None)
        env["PATH"] = "%s:%s" % (self.bare_python.parent, env.get("PATH", "/usr/bin:/bin"))
        env.update(extra_env)
        # `python3 <generator>` as a user types it, python3 found on PATH.
        return subprocess.run(["python3", str(ROOT / script)] + arguments, env=env, cwd=ROOT,
                              capture_output=True, text=True, timeout=300)

    def test_the_wrapper_lacks_the_modules(self):
        for module in MODULES:
            with self.subTest(module=module):
                out = subprocess.run([str(self.bare_python), "-c", "import " + module],
                                     capture_output=True, text=True)
                self.assertNotEqual(out.returncode, 0, "%s imports %s" % (self.bare_python, module))

    def test_hands_over_and_writes_the_committed_files(self):
        for script, arguments, expected, _ in GENERATORS:
            with self.subTest(generator=script), tempfile.TemporaryDirectory(dir=self.scratch.name) as out:
                out = Path(out)
                run = self.run_generator(script, arguments(out))
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertNotIn("Traceback", run.stderr)
                files = expected()
                self.assertTrue(files, "no committed output of %s" % script)
                self.assertEqual(sorted(p.name for p in out.iterdir()), sorted(p.name for p in files))
                for path in files:
                    self.assertEqual((out / path.name).read_bytes(), path.read_bytes(),
                                     "%s differs from the committed %s" % (script, path.relative_to(ROOT)))

    def test_one_line_when_no_python_has_the_modules(self):
        for script, arguments, _, packages in GENERATORS:
            with self.subTest(generator=script), tempfile.TemporaryDirectory(dir=self.scratch.name) as out:
                out = Path(out)
                run = self.run_generator(script, arguments(out), CODBAR_SYSTEM_PYTHON=str(self.bare_python))
                self.assertNotEqual(run.returncode, 0)
                lines = run.stderr.splitlines()
                self.assertEqual(len(lines), 1, run.stderr)
                self.assertTrue(lines[0].startswith("%s: no Python with " % Path(script).name), lines[0])
                self.assertTrue(lines[0].endswith("install " + " ".join(packages)), lines[0])
                self.assertEqual(run.stdout, "")
                self.assertEqual(list(out.iterdir()), [])


if __name__ == "__main__":
    unittest.main()
