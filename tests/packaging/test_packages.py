#!/usr/bin/python3
"""Checks the packages that scripts/package.sh makes.

  zip       the zip holds exactly the programs, fonts and documents, the same bytes as the build
  setup     the setup program's version record, and the hardening check of tests/pe
  AllUsers  (Wine) silent install for all users: files, Uninstall key, shortcut, fonts listed by
            another program, the installed codbar.exe's preview font; silent uninstall leaves the
            prefix as it was
  Upgrade   (Wine) installing twice, then uninstalling, leaves the prefix as it was
  PerUser   (Wine) silent install for the current user: files and HKCU values where Windows
            expects them, nothing for all users; uninstall leaves the prefix as it was

The Wine scenarios run in the fresh prefix that in_fresh_prefix.sh makes (WINEPREFIX). Exit 0
when every check holds, 1 otherwise.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import zipfile

import pefile

FONTS_KEY = r"software\microsoft\windows nt\currentversion\fonts"
UNINSTALL_KEY = r"software\microsoft\windows\currentversion\uninstall\codbar"
START_MENU_ALL = r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs"
SHORTCUT = "Codbar.lnk"
UNINSTALLER = "Uninstall.exe"
# NSIS's stubs are built without base relocations on purpose: makensis rewrites the stub and
# cannot carry relocations along (Debian's nsis 3.08-3+deb12u1, upstream bugs 1131 and 1283).
NSIS_RELOCATION_FAILURES = ("no base relocation directory", "IMAGE_FILE_RELOCS_STRIPPED")


class Checks:
    """Collects failed checks, so that one run reports all of them."""

    def __init__(self):
        self.failures = []

    def expect(self, condition, message):
        if not condition:
            self.failures.append(message)
            print("FAIL: %s" % message)
        return condition

    def equal(self, actual, expected, what):
        return self.expect(actual == expected, "%s: %r, expected %r" % (what, actual, expected))


# --- Wine ------------------------------------------------------------------------------------

def prefix():
    return os.environ["WINEPREFIX"]


def unix_path(windows_path):
    drive, rest = windows_path.split(":", 1)
    return os.path.join(prefix(), "drive_%s" % drive.lower(), *rest.strip("\\").split("\\"))


def wine(*args, timeout=120):
    """Runs a Windows program and waits until it, and any program it left, has ended."""
    result = subprocess.run(["wine", *args], stdin=subprocess.DEVNULL, capture_output=True,
                            timeout=timeout)
    subprocess.run(["wineserver", "-w"], timeout=timeout, check=True)
    errors = result.stderr.decode("utf-8", "replace").strip()
    if errors:
        print("%s: %s" % (os.path.basename(args[0]), errors))
    return result.returncode, result.stdout.decode("utf-8", "replace").replace("\r", "")


def unescape_reg(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            if n == "x":
                digits = re.match(r"[0-9a-fA-F]{1,4}", text[i + 2:]).group(0)
                out.append(chr(int(digits, 16)))
                i += 2 + len(digits)
                continue
            out.append({"n": "\n", "r": "\r", "t": "\t", "0": "\0"}.get(n, n))
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def quoted_end(text, start):
    """Index of the closing quote of the string opening at text[start]."""
    i = start + 1
    while text[i] != '"':
        i += 2 if text[i] == "\\" else 1
    return i


def read_hive(path):
    """A Wine .reg file as {key (lower case): {value name (lower case): value}}. String values
    are decoded; other values keep their text form (dword:..., hex:...)."""
    keys, current = {}, None
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        while line.endswith("\\") and i < len(lines) and not line.startswith("["):
            line = line[:-1] + lines[i].lstrip()
            i += 1
        if line.startswith("["):
            end = line.rindex("]")
            current = keys.setdefault(unescape_reg(line[1:end]).lower(), {})
        elif current is not None and line[:1] in ('"', "@"):
            if line.startswith("@"):
                name, rest = "", line[2:]
            else:
                end = quoted_end(line, 0)
                name, rest = unescape_reg(line[1:end]).lower(), line[end + 2:]
            if rest.startswith('"'):
                value = unescape_reg(rest[1:quoted_end(rest, 0)])
            else:
                value = rest
            current[name] = value
    return keys


def registry():
    return {"HKLM": read_hive(os.path.join(prefix(), "system.reg")),
            "HKCU": read_hive(os.path.join(prefix(), "user.reg"))}


def dword(value):
    return int(value.split(":", 1)[1], 16) if value and value.startswith("dword:") else None


# What Wine itself changes from one program to the next, whatever the program.
VOLATILE_KEYS = (
    r"software\microsoft\windows\currentversion\explorer\shell folders",
    "software\\wine\\",  # Wine's own state, e.g. the X11 driver's, the DLL redirects
    r"system\currentcontrolset\control\session manager\environment",
    r"software\microsoft\windows\currentversion\explorer\user shell folders",
    r"system\currentcontrolset\control\class",  # the display driver's, on every start
    r"system\currentcontrolset\control\video",
)
PENDING_RENAMES = (r"system\currentcontrolset\control\session manager", "pendingfilerenameoperations")
TEMP_PATH = re.compile(r"\\\\\?\?\\\\C:\\\\(users\\\\[^\\]+\\\\Temp|windows\\\\temp)\\\\",
                       re.IGNORECASE)
# Temporary folders: the uninstaller runs from a copy of itself there.
VOLATILE_DIRS = re.compile(r"(users/[^/]+/AppData/Local/Temp|users/[^/]+/Temp|windows/temp)(/|$)",
                           re.IGNORECASE)


def only_temporary_files(key_and_name, value):
    """True for the pending deletions of the uninstaller's copy in the temporary folder, which
    NSIS leaves to the next start."""
    if key_and_name != PENDING_RENAMES:
        return False
    paths = [p for p in re.split(r"\\0", value[value.find('"') + 1:].rstrip('"')) if p]
    return all(TEMP_PATH.match(p) for p in paths)


def snapshot():
    """Every file under drive_c and every registry value, less what Wine changes by itself."""
    files = set()
    root = os.path.join(prefix(), "drive_c")
    for folder, dirs, names in os.walk(root):
        relative = os.path.relpath(folder, root)
        if VOLATILE_DIRS.match(relative):
            dirs[:] = []
            continue
        files.update(os.path.normpath(os.path.join(relative, n)) for n in names)
        files.update(os.path.normpath(os.path.join(relative, d)) + "/" for d in dirs)
    values = set()
    for hive, keys in registry().items():
        for key, entries in keys.items():
            if key.startswith(VOLATILE_KEYS):
                continue
            values.add((hive, key, None, None))
            values.update((hive, key, name, value) for name, value in entries.items()
                          if not only_temporary_files((key, name), value))
    return files, values


# Windows' own places for per-user programs and fonts, which a fresh Wine prefix does not have
# yet: the installer makes them and they may stay, empty.
STANDARD_FOLDERS = re.compile(r"users/[^/]+/AppData/Local/(Programs|Microsoft/Windows/Fonts)/$")
STANDARD_KEYS = {("HKCU", FONTS_KEY, None, None), ("HKCU", r"software\microsoft\windows\currentversion\uninstall", None, None)}


def expect_same_prefix(checks, before, after, when):
    left_folders = {f for f in after[0] - before[0] if STANDARD_FOLDERS.match(f)}
    empty = {f for f in left_folders if not any(g != f and g.startswith(f) for g in after[0])}
    after = (after[0] - empty, after[1] - STANDARD_KEYS)
    for what, old, new in (("file", before[0], after[0]), ("registry value", before[1], after[1])):
        for item in sorted(new - old, key=str):
            checks.expect(False, "%s: %s left: %s" % (when, what, item))
        for item in sorted(old - new, key=str):
            checks.expect(False, "%s: %s gone: %s" % (when, what, item))


def listed_families(args):
    status, out = wine(args.list_fonts)
    return set(out.splitlines()) if status == 0 else set()


# --- Checks of an install ------------------------------------------------------------------

def zip_members(manifest):
    with zipfile.ZipFile(manifest["zip"]) as z:
        folder = manifest["zip_folder"] + "/"
        return {n[len(folder):]: z.read(n) for n in z.namelist() if n.startswith(folder)}


def expect_installed(checks, manifest, hive, instdir, fonts_dir, start_menu):
    """The files, the fonts and their registration, the Uninstall key and the shortcut."""
    packaged = zip_members(manifest)
    in_instdir = set(manifest["programs"] + manifest["documents"] + [UNINSTALLER])
    folder = unix_path(instdir)
    checks.equal(sorted(os.listdir(folder)) if os.path.isdir(folder) else None,
                 sorted(in_instdir), "files in %s" % instdir)
    for name in manifest["programs"] + manifest["documents"]:
        path = os.path.join(folder, name)
        checks.expect(os.path.isfile(path) and open(path, "rb").read() == packaged.get(name),
                      "%s\\%s is not the packaged file" % (instdir, name))

    reg = registry()[hive]
    fonts_key = reg.get(FONTS_KEY, {})
    for font in manifest["fonts"]:
        path = os.path.join(unix_path(fonts_dir), font["file"])
        checks.expect(os.path.isfile(path) and open(path, "rb").read() == packaged[font["file"]],
                      "%s\\%s is not the packaged font" % (fonts_dir, font["file"]))
        # HKLM names the file in the Windows Fonts folder; per-user values hold the full path.
        expected = font["file"] if hive == "HKLM" else "%s\\%s" % (fonts_dir, font["file"])
        checks.equal(fonts_key.get(("%s (TrueType)" % font["name"]).lower()), expected,
                     "%s Fonts value of %s" % (hive, font["name"]))

    key = reg.get(UNINSTALL_KEY, {})
    checks.expect(key, "no %s\\%s key" % (hive, UNINSTALL_KEY))
    uninstaller = '"%s\\%s"' % (instdir, UNINSTALLER)
    checks.expect(key.get("displayname"), "Uninstall key without DisplayName")
    checks.equal(key.get("displayversion"), manifest["version"], "DisplayVersion")
    checks.equal(key.get("publisher"), "Barlab", "Publisher")
    checks.equal(key.get("uninstallstring"), uninstaller, "UninstallString")
    checks.equal(key.get("quietuninstallstring"), uninstaller + " /S", "QuietUninstallString")
    installed_kb = sum(os.path.getsize(os.path.join(folder, n)) for n in in_instdir
                       if os.path.isfile(os.path.join(folder, n)))
    installed_kb += sum(len(packaged[f["file"]]) for f in manifest["fonts"])
    installed_kb //= 1024
    size = dword(key.get("estimatedsize"))
    checks.expect(size is not None and installed_kb <= size <= installed_kb + 16,
                  "EstimatedSize %s KB for %d KB of files" % (size, installed_kb))

    link = os.path.join(unix_path(start_menu), SHORTCUT)
    target = ("%s\\codbar.exe" % instdir).lower()
    data = open(link, "rb").read().lower() if os.path.isfile(link) else b""
    checks.expect(target.encode("utf-16-le") in data or target.encode("latin-1") in data,
                  "no shortcut %s\\%s to %s" % (start_menu, SHORTCUT, target))
    return key


def uninstall(checks, key):
    command = key.get("quietuninstallstring", "")
    match = re.fullmatch(r'"([^"]+)"(.*)', command)
    if not checks.expect(match, "no QuietUninstallString to run: %r" % command):
        return
    status, _ = wine(match.group(1), *match.group(2).split())
    checks.equal(status, 0, "exit status of %s" % command)


def expect_hardening(checks, checker, image):
    """The image passes tests/pe's check, but for the relocations no NSIS stub has."""
    result = subprocess.run([sys.executable, checker, image], capture_output=True, text=True)
    print(result.stdout, end="")
    failures = [line for line in result.stderr.splitlines() if line.startswith("FAIL:")]
    unexpected = [f for f in failures if not any(k in f for k in NSIS_RELOCATION_FAILURES)]
    checks.expect(result.returncode in (0, 1) and not unexpected,
                  "hardening check of %s (status %d): %s" % (image, result.returncode,
                                                             "; ".join(unexpected) or "-"))
    if failures and not unexpected:
        print("known: %s has no base relocations, as every NSIS stub (see README)" % image)


# --- Scenarios -------------------------------------------------------------------------------

def check_zip(checks, manifest, args):
    members = zip_members(manifest)
    with zipfile.ZipFile(manifest["zip"]) as z:
        outside = [n for n in z.namelist() if not n.startswith(manifest["zip_folder"] + "/")]
    checks.equal(outside, [], "entries outside the folder %s" % manifest["zip_folder"])
    fonts = [f["file"] for f in manifest["fonts"]]
    expected = manifest["programs"] + manifest["documents"] + fonts
    checks.equal(sorted(members), sorted(expected), "files in the zip")

    # In step with the build: the programs and fonts the build puts in bin/ are the packaged ones.
    bin_dir, resources = manifest["bin"], manifest["resources"]
    bin_fonts = sorted(n for n in os.listdir(bin_dir) if re.fullmatch(r"Barlab.*\.ttf", n))
    source_fonts = sorted(n for n in os.listdir(resources) if re.fullmatch(r"Barlab.*\.ttf", n))
    checks.equal(sorted(fonts), source_fonts, "packaged fonts against resources/Barlab*.ttf")
    checks.equal(sorted(fonts), bin_fonts, "packaged fonts against the build's bin/")
    for program in ("codbar.exe", "itfcode.exe"):
        checks.equal(program in manifest["programs"], os.path.isfile(os.path.join(bin_dir, program)),
                     "%s packaged as it is built" % program)
    sources = {name: os.path.join(bin_dir, name) for name in manifest["programs"]}
    sources.update({name: os.path.join(resources, name) for name in fonts})
    root = os.path.dirname(resources)
    sources.update({"README.txt": os.path.join(root, "README.md"),
                    "LICENSE.txt": os.path.join(root, "LICENSE"),
                    "OFL.txt": os.path.join(resources, "OFL.txt"),
                    "FONTS-NOTICE.txt": os.path.join(resources, "FONTS-NOTICE.txt")})
    checks.equal("FONTS-NOTICE.txt" in manifest["documents"],
                 os.path.isfile(sources["FONTS-NOTICE.txt"]), "FONTS-NOTICE.txt packaged as present")
    for name, data in members.items():
        source = sources.get(name)
        checks.expect(source and os.path.isfile(source) and open(source, "rb").read() == data,
                      "%s in the zip differs from %s (run scripts/package.sh)" % (name, source))


def version_from_header(resources):
    text = open(os.path.join(resources, "version.h")).read()
    return tuple(int(re.search(r"#define CODBAR_VERSION_%s (\d+)" % part, text).group(1))
                 for part in ("MAJOR", "MINOR", "PATCH", "BUILD"))


def check_setup(checks, manifest, args):
    setup = manifest["setup"]
    version = version_from_header(manifest["resources"])
    pe = pefile.PE(setup)
    checks.equal(pe.FILE_HEADER.Machine, 0x8664, "machine (AMD64)")
    fixed = pe.VS_FIXEDFILEINFO[0] if getattr(pe, "VS_FIXEDFILEINFO", None) else None
    if checks.expect(fixed, "%s has no version record" % setup):
        numbers = (fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF,
                   fixed.FileVersionLS >> 16, fixed.FileVersionLS & 0xFFFF)
        checks.equal(numbers, version, "file version against resources/version.h")
        strings = {}
        for info in pe.FileInfo[0]:
            for table in getattr(info, "StringTable", []):
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
        checks.equal(strings.get("ProductVersion"), "%d.%d.%d" % version[:3], "ProductVersion")
        checks.equal(strings.get("CompanyName"), "Barlab", "CompanyName")
        checks.equal(strings.get("ProductName"), "Codbar", "ProductName")
        checks.expect(strings.get("FileDescription"), "no FileDescription")
    expect_hardening(checks, args.checker, setup)


def local_app_data():
    status, out = wine("cmd", "/c", "echo", "%LOCALAPPDATA%")
    return out.strip()


def check_all_users(checks, manifest, args):
    before = snapshot()
    families_before = listed_families(args)
    status, _ = wine(manifest["setup"], "/S", "/ALLUSERS")
    checks.equal(status, 0, "exit status of the silent install for all users")
    instdir = r"C:\Program Files\Codbar"
    key = expect_installed(checks, manifest, "HKLM", instdir, r"C:\windows\Fonts", START_MENU_ALL)
    checks.expect(UNINSTALL_KEY not in registry()["HKCU"], "an HKCU Uninstall key as well")

    families = listed_families(args)
    for font in manifest["fonts"]:
        checks.expect(font["family"] not in families_before,
                      "%s was listed before the install" % font["family"])
        checks.expect(font["family"] in families, "%s is not listed by another program"
                      % font["family"])
    status, out = wine(args.preview_font, instdir + r"\codbar.exe")
    print(out, end="")
    checks.equal(status, 0, "exit status of the installed codbar.exe's run")
    checks.expect("preview font: Barlab ITF\n" in out, "the preview is not drawn in Barlab ITF")
    if args.checker:
        expect_hardening(checks, args.checker, os.path.join(unix_path(instdir), UNINSTALLER))

    uninstall(checks, key)
    expect_same_prefix(checks, before, snapshot(), "after the silent uninstall")
    families = listed_families(args)
    for font in manifest["fonts"]:
        checks.expect(font["family"] not in families,
                      "%s is still listed after the uninstall" % font["family"])


def check_upgrade(checks, manifest, args):
    before = snapshot()
    for attempt in ("first", "second"):
        status, _ = wine(manifest["setup"], "/S", "/ALLUSERS")
        checks.equal(status, 0, "exit status of the %s install" % attempt)
    key = expect_installed(checks, manifest, "HKLM", r"C:\Program Files\Codbar",
                           r"C:\windows\Fonts", START_MENU_ALL)
    uninstall(checks, key)
    expect_same_prefix(checks, before, snapshot(), "after installing twice and uninstalling")


def check_per_user(checks, manifest, args):
    local = local_app_data()
    roaming = local.rsplit("\\", 1)[0] + r"\Roaming"
    before = snapshot()
    status, _ = wine(manifest["setup"], "/S")
    checks.equal(status, 0, "exit status of the silent install for the current user")
    key = expect_installed(checks, manifest, "HKCU", local + r"\Programs\Codbar",
                           local + r"\Microsoft\Windows\Fonts",
                           roaming + r"\Microsoft\Windows\Start Menu\Programs")
    hklm = registry()["HKLM"]
    checks.expect(UNINSTALL_KEY not in hklm, "an HKLM Uninstall key for a per-user install")
    for font in manifest["fonts"]:
        checks.expect(("%s (TrueType)" % font["name"]).lower() not in hklm.get(FONTS_KEY, {}),
                      "%s registered in HKLM" % font["name"])
        checks.expect(not os.path.exists(unix_path(r"C:\windows\Fonts\%s" % font["file"])),
                      "%s copied to C:\\windows\\Fonts" % font["file"])
    checks.expect(not os.path.exists(unix_path(r"C:\Program Files\Codbar")),
                  "a Program Files folder for a per-user install")
    # Wine 8 does not load fonts registered per user, so they are not listed here (README).
    families = listed_families(args)
    print("per-user fonts listed by Wine: %s" % (
        ", ".join(f["family"] for f in manifest["fonts"] if f["family"] in families) or "none"))

    uninstall(checks, key)
    expect_same_prefix(checks, before, snapshot(), "after the silent per-user uninstall")


SCENARIOS = {"zip": check_zip, "setup": check_setup, "AllUsers": check_all_users,
             "Upgrade": check_upgrade, "PerUser": check_per_user}


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--manifest", required=True)
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    parser.add_argument("--checker", help="tests/pe/check_pe_hardening.py")
    parser.add_argument("--list-fonts", help="list_fonts.exe")
    parser.add_argument("--preview-font", help="preview_font.exe")
    args = parser.parse_args(argv)
    try:
        with open(args.manifest) as f:
            manifest = json.load(f)
    except OSError as error:
        print("FAIL: no package manifest (%s): configure the windows preset" % error)
        return 1
    for package in (manifest["setup"], manifest["zip"]):
        if not os.path.isfile(package):
            print("FAIL: %s is missing: run bash scripts/package.sh first" % package)
            return 1
    checks = Checks()
    SCENARIOS[args.scenario](checks, manifest, args)
    print("%d failed checks" % len(checks.failures) if checks.failures else "OK")
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
