#!/usr/bin/python3
"""The hardening check refuses deliberately weak images, made in a temp folder.

Each weakness comes from the MinGW-w64 linker where it has an option for it (ASLR, DEP,
relocations, a C++ runtime DLL); pefile writes the two it has none for (a writable code section,
a 32-bit header) into a good image.

Usage: weak_images_test.py --cc x86_64-w64-mingw32-gcc-posix --cxx x86_64-w64-mingw32-g++-posix
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import pefile

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_pe_hardening.py")

HELLO_C = r"""
#include <windows.h>
#include <stdio.h>
int main(void) {
    printf("%lu\n", GetCurrentProcessId());
    return 0;
}
"""

HELLO_CXX = r"""
#include <iostream>
#include <string>
int main(int argc, char**) {
    std::string s(argc, 'x');
    std::cout << s << '\n';
    return 0;
}
"""

CC = None
CXX = None


def run_checker(path):
    result = subprocess.run([sys.executable, CHECKER, path], capture_output=True, text=True,
                            check=False)
    return result.returncode, result.stdout + result.stderr


class WeakImages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="pe_hardening_")
        for name, text in [("hello.c", HELLO_C), ("hello.cpp", HELLO_CXX)]:
            with open(os.path.join(cls.dir, name), "w") as f:
                f.write(text)
        cls.good = cls.link("good.exe", CC, "hello.c")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    @classmethod
    def link(cls, out, compiler, *args):
        out = os.path.join(cls.dir, out)
        subprocess.run([compiler, "-O1", *args, "-o", out], cwd=cls.dir, check=True)
        return out

    def rewritten(self, name, change):
        """A copy of the good image with `change` made to it by pefile."""
        pe = pefile.PE(self.good)
        change(pe)
        path = os.path.join(self.dir, name)
        pe.write(filename=path)
        pe.close()
        return path

    def assert_refused(self, path, *messages):
        rc, out = run_checker(path)
        self.assertEqual(rc, 1, out)
        self.assertNotIn("Traceback", out)
        for message in messages:
            self.assertIn(message, out)

    def test_the_default_link_passes(self):
        rc, out = run_checker(self.good)
        self.assertEqual(rc, 0, out)

    def test_weak_links_are_refused(self):
        # ld drops HIGH_ENTROPY_VA along with DYNAMIC_BASE: it means nothing without ASLR.
        cases = [
            (CC, ["hello.c", "-Wl,--disable-dynamicbase"],
             ["DYNAMIC_BASE (0x0040) is not set", "HIGH_ENTROPY_VA (0x0020) is not set"]),
            (CC, ["hello.c", "-Wl,--disable-high-entropy-va"], ["HIGH_ENTROPY_VA (0x0020)"]),
            (CC, ["hello.c", "-Wl,--disable-nxcompat"], ["NX_COMPAT (0x0100) is not set"]),
            (CC, ["hello.c", "-Wl,--disable-reloc-section"], ["no base relocation directory"]),
            (CXX, ["hello.cpp"], ["imports libstdc++-6.dll, which is not a Windows system DLL"]),
        ]
        for number, (compiler, args, messages) in enumerate(cases):
            with self.subTest(args=" ".join(args)):
                self.assert_refused(self.link("weak%d.exe" % number, compiler, *args), *messages)

    def test_rewritten_images_are_refused(self):
        def writable_code(pe):
            text = next(s for s in pe.sections if s.Name.rstrip(b"\0") == b".text")
            text.Characteristics |= pefile.SECTION_CHARACTERISTICS["IMAGE_SCN_MEM_WRITE"]

        def pe32_header(pe):
            pe.OPTIONAL_HEADER.Magic = pefile.OPTIONAL_HEADER_MAGIC_PE

        for name, change, message in [
                ("wx.exe", writable_code, "section .text is both writable and executable"),
                ("pe32.exe", pe32_header, "not PE32+")]:
            with self.subTest(name):
                self.assert_refused(self.rewritten(name, change), message)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--cc", required=True, help="MinGW-w64 C compiler")
    parser.add_argument("--cxx", required=True, help="MinGW-w64 C++ compiler")
    args, rest = parser.parse_known_args()
    CC, CXX = args.cc, args.cxx
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
