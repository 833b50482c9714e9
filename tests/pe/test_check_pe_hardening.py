#!/usr/bin/python3
"""Tests of check_pe_hardening.py on small programs linked with MinGW-w64 in a temp folder.

Each weakness is made by the linker itself where it has an option for it (ASLR, DEP, relocations,
DLL imports) and by patching a good image only where it has none (a writable code section, a
32-bit header).

Usage: test_check_pe_hardening.py --cc x86_64-w64-mingw32-gcc-posix \
           --cxx x86_64-w64-mingw32-g++-posix
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_pe_hardening.py")

HELLO_C = r"""
#include <windows.h>
#include <stdio.h>
int main(void) {
    printf("%lu\n", GetCurrentProcessId());
    return 0;
}
"""

# The same runtime pieces as the program: iostream, exceptions and a thread (winpthreads).
HELLO_CXX = r"""
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
int main(int argc, char**) {
    std::string s;
    std::thread t([&] { s = "x"; });
    t.join();
    try {
        if (argc > 5) throw std::runtime_error(s);
    } catch (const std::exception& e) {
        std::cout << e.what();
    }
    std::cout << s << '\n';
    return 0;
}
"""

HELPER_DLL_C = "__declspec(dllexport) int helper_value(void) { return 42; }\n"
USES_HELPER_C = """
__declspec(dllimport) int helper_value(void);
int main(void) { return helper_value() == 42 ? 0 : 1; }
"""

CC = None
CXX = None


def run_checker(path, *extra):
    result = subprocess.run([sys.executable, CHECKER, *extra, path], capture_output=True,
                            text=True, check=False)
    return result.returncode, result.stdout + result.stderr


def section_header_offsets(data):
    (pe_offset,) = struct.unpack_from("<I", data, 0x3C)
    count, optional_size = struct.unpack_from("<H12xH", data, pe_offset + 6)
    table = pe_offset + 24 + optional_size
    return {data[table + 40 * i:table + 40 * i + 8].rstrip(b"\0").decode(): table + 40 * i
            for i in range(count)}


class HardeningCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="pe_hardening_")
        for name, text in [("hello.c", HELLO_C), ("hello.cpp", HELLO_CXX),
                           ("helper.c", HELPER_DLL_C), ("uses_helper.c", USES_HELPER_C)]:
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

    def patched(self, name, patch):
        with open(self.good, "rb") as f:
            data = bytearray(f.read())
        patch(data)
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def assert_rejected(self, path, *messages, code=1):
        rc, out = run_checker(path)
        self.assertEqual(rc, code, out)
        for message in messages:
            self.assertIn(message, out)
        self.assertNotIn("Traceback", out)

    def assert_accepted(self, path, *extra):
        rc, out = run_checker(path, *extra)
        self.assertEqual(rc, 0, out)
        self.assertIn("OK:", out)
        self.assertNotIn("FAIL", out)
        return out

    # Accepted images.

    def test_default_link_is_accepted_and_its_flags_are_printed(self):
        out = self.assert_accepted(self.good)
        self.assertIn("PE32+", out)
        self.assertIn("HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT", out)
        self.assertIn("in .reloc", out)
        self.assertIn("imports KERNEL32.dll", out)  # upper case as MinGW writes it

    def test_static_cxx_runtime_is_accepted(self):
        exe = self.link("static_cxx.exe", CXX, "hello.cpp", "-static", "-static-libgcc",
                        "-static-libstdc++")
        out = self.assert_accepted(exe)
        self.assertNotIn("libstdc++", out)

    def test_api_set_dll_is_accepted_in_any_case(self):
        self.link("API-MS-WIN-Core-Helper-L1-1-0.dll", CC, "-shared", "helper.c")
        exe = self.link("uses_api_set.exe", CC, "uses_helper.c",
                        "API-MS-WIN-Core-Helper-L1-1-0.dll")
        out = self.assert_accepted(exe)
        self.assertIn("imports API-MS-WIN-Core-Helper-L1-1-0.dll", out)

    # Missing mitigation flags, one at a time and all together.

    def test_each_missing_flag_is_rejected_by_name(self):
        # ld drops HIGH_ENTROPY_VA along with DYNAMIC_BASE: it means nothing without ASLR.
        for option, flags in [("--disable-dynamicbase", ["DYNAMIC_BASE", "HIGH_ENTROPY_VA"]),
                              ("--disable-high-entropy-va", ["HIGH_ENTROPY_VA"]),
                              ("--disable-nxcompat", ["NX_COMPAT"])]:
            with self.subTest(option=option):
                exe = self.link("weak%s.exe" % option, CC, "hello.c", "-Wl," + option)
                rc, out = run_checker(exe)
                self.assertEqual(rc, 1, out)
                failures = [line.split()[1] for line in out.splitlines()
                            if line.startswith("FAIL")]
                self.assertEqual(sorted(failures), sorted(flags), out)

    def test_weak_link_is_rejected_for_every_flag(self):
        exe = self.link("weak.exe", CC, "hello.c",
                        "-Wl,--disable-dynamicbase,--disable-nxcompat,--disable-high-entropy-va")
        self.assert_rejected(exe, "DYNAMIC_BASE (0x0040) is not set",
                             "HIGH_ENTROPY_VA (0x0020) is not set", "NX_COMPAT (0x0100) is not set",
                             "DllCharacteristics: 0x0000")

    def test_image_without_relocations_is_rejected(self):
        exe = self.link("no_reloc.exe", CC, "hello.c", "-Wl,--disable-reloc-section")
        self.assert_rejected(exe, "no base relocation directory")

    # Sections and header, patched into the good image.

    def test_writable_code_section_is_rejected(self):
        def make_text_writable(data):
            at = section_header_offsets(data)[".text"] + 36
            (flags,) = struct.unpack_from("<I", data, at)
            struct.pack_into("<I", data, at, flags | 0x80000000)

        self.assert_rejected(self.patched("wx.exe", make_text_writable),
                             "section .text is both writable and executable")

    def test_executable_data_section_is_rejected(self):
        def make_data_executable(data):
            at = section_header_offsets(data)[".data"] + 36
            (flags,) = struct.unpack_from("<I", data, at)
            struct.pack_into("<I", data, at, flags | 0x20000000)

        self.assert_rejected(self.patched("xdata.exe", make_data_executable),
                             "section .data is both writable and executable")

    def test_pe32_header_is_rejected(self):
        def make_pe32(data):
            (pe_offset,) = struct.unpack_from("<I", data, 0x3C)
            struct.pack_into("<H", data, pe_offset + 24, 0x10B)

        self.assert_rejected(self.patched("pe32.exe", make_pe32), "not PE32+")

    # Imports.

    def test_dynamic_cxx_runtime_is_rejected(self):
        exe = self.link("dynamic_cxx.exe", CXX, "hello.cpp")
        self.assert_rejected(exe, "imports libstdc++-6.dll, which is not a Windows system DLL")

    def test_other_dll_is_rejected_unless_allowed(self):
        self.link("helper.dll", CC, "-shared", "helper.c")
        exe = self.link("uses_helper.exe", CC, "uses_helper.c", "helper.dll")
        self.assert_rejected(exe, "imports helper.dll, which is not a Windows system DLL")
        self.assert_accepted(exe, "--allow", "HELPER.dll")

    # Files that are no PE image.

    def test_unreadable_files_fail_with_a_message(self):
        with open(self.good, "rb") as f:
            head = f.read(0x100)
        truncated = os.path.join(self.dir, "truncated.exe")
        with open(truncated, "wb") as f:
            f.write(head)
        text = os.path.join(self.dir, "text.exe")
        with open(text, "w") as f:
            f.write("not a program\n")
        for path, message in [(truncated, "truncated file"), (text, "no MZ header"),
                              (os.path.join(self.dir, "missing.exe"), "No such file")]:
            with self.subTest(path=os.path.basename(path)):
                self.assert_rejected(path, "cannot read as a PE image", message, code=2)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--cc", required=True, help="MinGW-w64 C compiler")
    parser.add_argument("--cxx", required=True, help="MinGW-w64 C++ compiler")
    args, rest = parser.parse_known_args()
    CC, CXX = args.cc, args.cxx
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
