#!/usr/bin/python3
"""Checks the packages that scripts/package.sh makes.

  zip       the zip holds exactly the programs, fonts, workbook templates, documents and the
            manual (every link leading to a page and heading it holds), the same bytes as the
            build; the user's README.txt (CR LF, both languages, only files it ships)
  setup     the setup program's version record, and the hardening check of tests/pe
  AllUsers  (Wine) the pages in English, the finish page's picture the kit's own; silent install for all users with /ADDTOPATH: files,
            Uninstall key, shortcuts, fonts listed by another program, the installed codbar.exe's
            preview font, the install folder added to the system PATH and announced; the quiet
            uninstall returns when it is done and leaves the prefix and PATH as they were
  Upgrade   (Wine) installing twice with /ADDTOPATH, then uninstalling, leaves the prefix as it
            was and PATH with one entry in between
  PerUser   (Wine) on Windows 7: the silent per-user install refused, the pages in French and
            only all users offered; on Windows 10: silent install for the current user with
            /ADDTOPATH: files and HKCU values where Windows expects them, nothing for all users,
            the user's PATH; the uninstall takes out that entry alone and leaves the prefix as
            it was; a PATH too long to change is left whole, with exit status 122 from the
            install, which is otherwise whole, and from an uninstall

  UserFiles (Wine) per user on Windows 10: the workbook shortcut opens a template; a workbook
            filled from it in Documents, the Calc template changed in place, a file of the
            user's own and an earlier version's filled workbook in the install folder survive
            a reinstall, an upgrade (which replaces the template an earlier setup installed)
            and the uninstall, which removes all else
  InUse     (Wine) the silent uninstall closes the open window and leaves nothing for the next
            start; with a file held by a program that will not let go it exits 32 and removes
            nothing; an install cancels the deletions an earlier uninstall marked on its files,
            which survive `wineboot -r`, and keeps the others

The Wine scenarios run in the fresh prefix that in_fresh_prefix.sh makes (WINEPREFIX). Exit 0
when every check holds, 1 otherwise.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import time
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


def wine(*args, timeout=120, wait_for_all=True, env=None):
    """Runs a Windows program and waits until it, and unless told otherwise any program it left,
    has ended."""
    result = subprocess.run(["wine", *args], stdin=subprocess.DEVNULL, capture_output=True,
                            timeout=timeout, env=env)
    if wait_for_all:
        wait_for_wine()
    errors = result.stderr.decode("utf-8", "replace").strip()
    if errors:
        print("%s: %s" % (os.path.basename(args[0]), errors))
    return result.returncode, result.stdout.decode("utf-8", "replace").replace("\r", "")


def wait_for_wine(timeout=120):
    """Waits until every program has ended and the registry is on disk."""
    subprocess.run(["wineserver", "-w"], timeout=timeout, check=True)


def windows_path(unix):
    """A file of the host as Windows programs in the prefix name it (Wine's Z: drive)."""
    return "Z:" + os.path.abspath(unix).replace("/", "\\")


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


class ExpandString(str):
    """A REG_EXPAND_SZ value, decoded but not expanded."""


def read_hive(path):
    """A Wine .reg file as {key (lower case): {value name (lower case): value}}. String values
    are decoded (REG_EXPAND_SZ ones as ExpandString); other values keep their text form
    (dword:..., hex:...)."""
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
            elif rest.startswith('str(2):"'):
                body = rest[len("str(2):"):]
                value = ExpandString(unescape_reg(body[1:quoted_end(body, 0)]))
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
# The console's settings, which Wine writes the first time a console program (the uninstaller's
# batch file) runs; Windows has them from the start.
VOLATILE_EXACT_KEYS = {"console"}
# Only the temporary folders' own subfolders are left out, never their files: the uninstaller
# leaves no copy of itself there, nor a deletion for the next start.
def snapshot():
    """Every file under drive_c and every registry value, less what Wine changes by itself."""
    files = set()
    root = os.path.join(prefix(), "drive_c")
    for folder, dirs, names in os.walk(root):
        relative = os.path.relpath(folder, root)
        files.update(os.path.normpath(os.path.join(relative, n)) for n in names)
        files.update(os.path.normpath(os.path.join(relative, d)) + "/" for d in dirs)
    values = set()
    for hive, keys in registry().items():
        for key, entries in keys.items():
            if key.startswith(VOLATILE_KEYS) or key in VOLATILE_EXACT_KEYS:
                continue
            values.add((hive, key, None, None))
            values.update((hive, key, name, value) for name, value in entries.items())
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
        return {n[len(folder):]: z.read(n) for n in z.namelist()
                if n.startswith(folder) and not n.endswith("/")}


def packaged_names(manifest):
    """What goes into the install folder (and the zip's folder), less the fonts: the programs,
    documents and workbooks, and every file under the packaged folders."""
    names = manifest["programs"] + manifest["documents"] + manifest["extra_files"]
    for folder in manifest["extra_folders"]:
        source = manifest["sources"][folder]
        for parent, _, files in os.walk(source):
            names += [os.path.relpath(os.path.join(parent, f), os.path.dirname(source))
                      .replace(os.sep, "/") for f in files]
    return names


def installed_files(folder):
    found = []
    for parent, _, files in os.walk(folder):
        found += [os.path.relpath(os.path.join(parent, f), folder).replace(os.sep, "/")
                  for f in files]
    return sorted(found)


def shortcut_target(path):
    """The text of a .lnk file, lower case, to look for its target in."""
    return open(path, "rb").read().lower() if os.path.isfile(path) else b""


def expect_shortcut(checks, link, target):
    data = shortcut_target(link)
    target = target.lower()
    checks.expect(target.encode("utf-16-le") in data or target.encode("latin-1") in data,
                  "no shortcut %s to %s" % (link, target))


def expect_installed(checks, manifest, hive, instdir, fonts_dir, start_menu):
    """The files, the fonts and their registration, the Uninstall key and the shortcuts."""
    packaged = zip_members(manifest)
    names = packaged_names(manifest)
    folder = unix_path(instdir)
    checks.equal(installed_files(folder), sorted(names + [UNINSTALLER]), "files in %s" % instdir)
    for name in names:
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
    # _?= keeps the uninstaller in its folder: no copy in the temporary folder, and the caller
    # waits for the whole uninstall.
    checks.equal(key.get("uninstallstring"), "%s _?=%s" % (uninstaller, instdir), "UninstallString")
    checks.equal(key.get("quietuninstallstring"), "%s /S _?=%s" % (uninstaller, instdir),
                 "QuietUninstallString")
    installed_kb = sum(os.path.getsize(os.path.join(folder, n)) for n in names + [UNINSTALLER]
                       if os.path.isfile(os.path.join(folder, n)))
    installed_kb += sum(len(packaged[f["file"]]) for f in manifest["fonts"])
    installed_kb //= 1024
    size = dword(key.get("estimatedsize"))
    # Two folders, each measured in whole KB.
    checks.expect(size is not None and installed_kb - 2 <= size <= installed_kb + 16,
                  "EstimatedSize %s KB for %d KB of files" % (size, installed_kb))

    start = unix_path(start_menu)
    expect_shortcut(checks, os.path.join(start, SHORTCUT), "%s\\codbar.exe" % instdir)
    for shortcut in manifest["shortcuts"]:
        expect_shortcut(checks, os.path.join(start, shortcut["title"] + ".lnk"),
                        "%s\\%s" % (instdir, shortcut["target"]))
    return key


def uninstall(checks, key, manifest, instdir, fonts_dir, args, expected_status=0, kept=()):
    """Runs the QuietUninstallString, through the WM_SETTINGCHANGE listener, and checks that
    when it returns the programs, documents and fonts are gone already, but for the files named
    in kept (relative to instdir), which the user changed or added. Returns the broadcasts it
    saw."""
    command = key.get("quietuninstallstring", "")
    match = re.fullmatch(r'"([^"]+)"(.*)', command)
    if not checks.expect(match, "no QuietUninstallString to run: %r" % command):
        return []
    # The arguments go on as separate words, which the listener joins again with spaces: the
    # _?= path, with its spaces, reaches the uninstaller unquoted, as NSIS requires.
    status, out = wine(args.setting_change, match.group(1), *match.group(2).split(),
                       wait_for_all=False)
    checks.equal(status, expected_status, "exit status of %s" % command)
    folder = unix_path(instdir)
    left = [n for n in installed_files(folder) if n != UNINSTALLER] if os.path.isdir(folder) else []
    left += [f["file"] for f in manifest["fonts"]
             if os.path.exists(os.path.join(unix_path(fonts_dir), f["file"]))]
    checks.equal(left, sorted(kept), "files left when the quiet uninstall returned")
    wait_for_wine()
    return out.splitlines()


SYSTEM_ENVIRONMENT_KEY = r"system\currentcontrolset\control\session manager\environment"
USER_ENVIRONMENT_KEY = "environment"
ENVIRONMENT_BROADCAST = "WM_SETTINGCHANGE Environment"


def path_value(hive):
    key = SYSTEM_ENVIRONMENT_KEY if hive == "HKLM" else USER_ENVIRONMENT_KEY
    return registry()[hive].get(key, {}).get("path")


def expect_path(checks, hive, expected, when):
    """PATH of the hive is the expected text, and still REG_EXPAND_SZ."""
    value = path_value(hive)
    checks.equal(value, expected, "%s PATH %s" % (hive, when))
    checks.expect(isinstance(value, ExpandString), "%s PATH %s is not REG_EXPAND_SZ" % (hive, when))


def set_user_path(checks, value, attempts=3):
    """Sets HKCU's PATH with Wine's reg and reads it back: a reg that failed would otherwise leave
    the old PATH for the next step to work on."""
    for _ in range(attempts):
        status, _ = wine("reg", "add", r"HKCU\Environment", "/v", "Path", "/t", "REG_EXPAND_SZ",
                         "/d", value, "/f")
        if status == 0 and path_value("HKCU") == value:
            return
    checks.expect(False, "reg could not set HKCU PATH to %d characters" % len(value))


def install(checks, manifest, args, *switches, expected_status=0):
    """Runs the setup program through the WM_SETTINGCHANGE listener: the broadcasts it saw."""
    status, out = wine(args.setting_change, windows_path(manifest["setup"]), *switches)
    checks.equal(status, expected_status,
                 "exit status of the setup program %s" % " ".join(switches))
    return out.splitlines()


def page_texts(args, manifest, pages, language, *switches):
    """The texts of the setup program's first pages, run with the system language given (fr_FR,
    en_US) and the switches: {page number: [line per control]}."""
    env = dict(os.environ, LANG="%s.UTF-8" % language, LC_ALL="%s.UTF-8" % language)
    if language != "en_US":
        # The language's locale, compiled into the prefix: Wine takes the system language from
        # the C library's locale, which a bare system has only for C.
        locales = os.path.join(prefix(), "locales")
        os.makedirs(locales, exist_ok=True)
        subprocess.run(["localedef", "-i", language, "-f", "UTF-8",
                        os.path.join(locales, "%s.UTF-8" % language)], check=True,
                       capture_output=True)
        env["LOCPATH"] = locales
    status, out = wine(args.page_texts, str(pages), windows_path(manifest["setup"]), *switches,
                       env=env)
    texts, page = {}, None
    for line in out.splitlines() if status == 0 else []:
        if re.fullmatch(r"page \d+", line):
            page = texts.setdefault(int(line.split()[1]), [])
        elif page is not None:
            page.append(line)
    return texts


def expect_pages(checks, texts, expected, where):
    """expected: {page number: [lines the page must show]}."""
    for number, lines in expected.items():
        shown = texts.get(number, [])
        for line in lines:
            checks.expect(line in shown, "%s, page %d: no line %r in %r" % (where, number, line, shown))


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

# Names in the README.txt that a user would look for beside it; the command-line examples'
# file names (gtin.txt, carton.svg) are left out.
MENTIONED_FILE = re.compile(r"\b[\w-]+\.(?:exe|ttf|xlsx|ods|xltx|ots|txt|png|svg|pdf|html)\b",
                            re.IGNORECASE)
BUILD_WORDS = re.compile(r"\b(cmake|apt-get|apt|bash|make|scripts/|ninja|wine|sudo)\b")


def expect_user_readme(checks, data, manifest, shipped):
    """README.txt: the committed text with Windows' line ends and the version, UTF-8 with the
    byte-order mark Notepad wants, French and English, short, about the files it ships only."""
    source = open(manifest["readme_source"], "rb").read()
    expected = source.replace(b"@codbar_package_version@", manifest["version"].encode())
    checks.expect(b"\r" not in source, "packaging/README.txt has CR in git: keep LF there")
    checks.expect(data == expected.replace(b"\n", b"\r\n"),
                  "README.txt is not packaging/README.txt with CR LF and the version")
    checks.equal(data.count(b"\n"), data.count(b"\r\n"), "README.txt: LF without CR")
    checks.equal(data.count(b"\r"), data.count(b"\r\n"), "README.txt: CR without LF")
    checks.expect(data.startswith(b"\xef\xbb\xbf"), "README.txt has no UTF-8 byte-order mark")
    try:
        text = data.decode("utf-8-sig")
    except UnicodeDecodeError as error:
        checks.expect(False, "README.txt is not UTF-8: %s" % error)
        return
    lines = text.split("\r\n")
    if lines[-1] == "":
        lines.pop()  # what follows the last line end
    checks.expect(len(lines) <= 140, "README.txt has %d lines: more than two pages" % len(lines))
    checks.expect(all(len(line) <= 100 for line in lines), "README.txt has lines over 100 characters")
    checks.expect("Codbar %s" % manifest["version"] in lines[0], "README.txt's title has no version")
    for heading in ("FRANÇAIS", "ENGLISH"):
        checks.expect(heading in lines, "README.txt has no part %s" % heading)
    prose = [line for line in lines if not line.lstrip().startswith("itfcode ")]
    for name in sorted({m.group(0) for line in prose for m in MENTIONED_FILE.finditer(line)}):
        checks.expect(name in shipped, "README.txt names %s, which the package does not hold" % name)
    for font in manifest["fonts"]:
        checks.expect(font["file"] in text and font["family"] in text,
                      "README.txt does not say what %s (%s) is for" % (font["file"], font["family"]))
    build = sorted({m.group(0) for line in lines for m in BUILD_WORDS.finditer(line)})
    checks.equal(build, [], "build words in README.txt")


def check_zip(checks, manifest, args):
    members = zip_members(manifest)
    with zipfile.ZipFile(manifest["zip"]) as z:
        outside = [n for n in z.namelist() if not n.startswith(manifest["zip_folder"] + "/")]
    checks.equal(outside, [], "entries outside the folder %s" % manifest["zip_folder"])
    fonts = [f["file"] for f in manifest["fonts"]]
    expected = packaged_names(manifest) + fonts
    checks.equal(sorted(members), sorted(expected), "files in the zip")
    # The workbooks as templates, which open as new documents: never a workbook that the user
    # would fill in the program's folder.
    for workbook in ("itf-codes.xltx", "itf-codes.ots"):
        checks.expect(workbook in members, "%s is not in the zip" % workbook)
    for workbook in ("itf-codes.xlsx", "itf-codes.ods"):
        checks.expect(workbook not in members, "%s, a workbook to fill, is in the zip" % workbook)
    checks.equal([s["target"] for s in manifest["shortcuts"] if s["target"].startswith("itf-codes")],
                 ["itf-codes.xltx"], "Start-menu shortcuts to the workbooks")
    # The label page and the JavaScript package, from the wasm build.
    web = [n for n in members if n.startswith("web/")]
    checks.expect("web/label-sheets.html" in web and
                  any(re.fullmatch(r"web/barlab-itf-[\d.]+\.tgz", n) for n in web),
                  "the label page or the JavaScript package is not in the zip's web/: %s" % web)
    checks.expect(any(s["target"] == "web\\label-sheets.html" for s in manifest["shortcuts"]),
                  "no Start-menu shortcut to web\\label-sheets.html")

    # The manual: a page for every page of docs/, with the pictures they show, every link to a
    # page of the manual itself, and a shortcut to its index.
    docs = os.path.join(os.path.dirname(manifest["resources"]), "docs")
    pages = sorted(n[:-3] for n in os.listdir(docs) if n.endswith(".md"))
    for page in pages + ["index"]:
        name = "manual/%s.html" % page
        if not checks.expect(name in members, "%s is not in the zip" % name):
            continue
        text = members[name].decode("utf-8")
        for target in re.findall(r'(?:href|src)="([^"]+)"', text):
            if re.match(r"[a-z]+:", target):
                continue
            path, _, anchor = target.partition("#")
            path = "manual/" + path if path else name
            checks.expect(path in members, "%s links to %s, which the zip does not hold"
                          % (name, target))
            if anchor and path in members:
                checks.expect(('id="%s"' % anchor).encode() in members[path],
                              "%s links to %s, a heading %s does not have" % (name, target, path))
    checks.expect(any(s["target"] == "manual\\index.html" for s in manifest["shortcuts"]),
                  "no Start-menu shortcut to manual\\index.html")

    # In step with the build: the programs and fonts the build puts in bin/ are the packaged ones.
    bin_dir, resources = manifest["bin"], manifest["resources"]
    bin_fonts = sorted(n for n in os.listdir(bin_dir) if re.fullmatch(r"Barlab.*\.ttf", n))
    source_fonts = sorted(n for n in os.listdir(resources) if re.fullmatch(r"Barlab.*\.ttf", n))
    checks.equal(sorted(fonts), source_fonts, "packaged fonts against resources/Barlab*.ttf")
    checks.equal(sorted(fonts), bin_fonts, "packaged fonts against the build's bin/")
    for program in ("codbar.exe", "itfcode.exe"):
        checks.equal(program in manifest["programs"], os.path.isfile(os.path.join(bin_dir, program)),
                     "%s packaged as it is built" % program)
    root = os.path.dirname(resources)
    sources = {name: os.path.join(bin_dir, name) for name in manifest["programs"]}
    sources.update({name: os.path.join(resources, name) for name in fonts})
    sources.update({"LICENSE.txt": os.path.join(root, "LICENSE"),
                    "OFL.txt": os.path.join(resources, "OFL.txt"),
                    "FONTS-NOTICE.txt": os.path.join(resources, "FONTS-NOTICE.txt"),
                    "itf-codes.xltx": os.path.join(root, "spreadsheet", "itf-codes.xltx"),
                    "itf-codes.ots": os.path.join(root, "spreadsheet", "itf-codes.ots")})
    # What other parts added with codbar_package_extra(): from where the build says.
    for name in manifest["extra_files"]:
        sources.setdefault(name, manifest["sources"][name])
    for folder in manifest["extra_folders"]:
        parent = os.path.dirname(manifest["sources"][folder])
        sources.update({n: os.path.join(parent, n) for n in packaged_names(manifest)
                        if n.startswith(folder + "/")})
    checks.equal("FONTS-NOTICE.txt" in manifest["documents"],
                 os.path.isfile(sources["FONTS-NOTICE.txt"]), "FONTS-NOTICE.txt packaged as present")
    for name, data in members.items():
        if name == "README.txt":
            expect_user_readme(checks, data, manifest, {n.rsplit("/", 1)[-1] for n in members})
            continue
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


def set_windows_version(version):
    status, _ = wine("winecfg", "/v", version)
    if status != 0:
        raise RuntimeError("winecfg /v %s failed (%d)" % (version, status))


def check_all_users(checks, manifest, args):
    # The pages in English, the first language, on a system in neither of the two; on Windows
    # 7 for all users, in Program Files.
    texts = page_texts(args, manifest, 4, "en_US")
    expect_pages(checks, texts, {
        1: ["The programs are under the MIT licence."],
        2: ["The fonts are under the SIL Open Font License 1.1."],
        3: ["(disabled) For &me only (no administrator rights needed)",
            "(checked) For &all users (administrator rights needed)",
            "Put itfcode (the command line) on &PATH"],
        4: [r"C:\Program Files\Codbar"]}, "English pages on Windows 7")
    expect_own_wizard_picture(checks, manifest)

    before = snapshot()
    system_path = path_value("HKLM")
    user_path = path_value("HKCU")
    families_before = listed_families(args)
    broadcasts = install(checks, manifest, args, "/S", "/ALLUSERS", "/ADDTOPATH")
    instdir = r"C:\Program Files\Codbar"
    fonts_dir = r"C:\windows\Fonts"
    key = expect_installed(checks, manifest, "HKLM", instdir, fonts_dir, START_MENU_ALL)
    checks.expect(UNINSTALL_KEY not in registry()["HKCU"], "an HKCU Uninstall key as well")
    expect_path(checks, "HKLM", system_path + ";" + instdir, "after the install")
    checks.equal(path_value("HKCU"), user_path, "HKCU PATH after an install for all users")
    checks.expect(ENVIRONMENT_BROADCAST in broadcasts,
                  "the install did not announce the new PATH: %r" % broadcasts)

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

    broadcasts = uninstall(checks, key, manifest, instdir, fonts_dir, args)
    checks.expect(ENVIRONMENT_BROADCAST in broadcasts,
                  "the uninstall did not announce the PATH it changed: %r" % broadcasts)
    expect_path(checks, "HKLM", system_path, "after the uninstall")
    expect_same_prefix(checks, before, snapshot(), "after the silent uninstall")
    families = listed_families(args)
    for font in manifest["fonts"]:
        checks.expect(font["family"] not in families,
                      "%s is still listed after the uninstall" % font["family"])


def expect_own_wizard_picture(checks, manifest):
    """The picture of the finish page is the kit's own: the setup program that page_texts ended
    left its plug-in folder, with the picture the pages draw, in the temporary folder."""
    status, out = wine("cmd", "/c", "echo", "%TEMP%")
    temp = unix_path(out.strip())
    pictures = [os.path.join(temp, d, "modern-wizard.bmp") for d in os.listdir(temp)
                if os.path.isfile(os.path.join(temp, d, "modern-wizard.bmp"))]
    own = open(os.path.join(manifest["resources"], "setup-wizard.bmp"), "rb").read()
    checks.expect(pictures, "no page picture in %s: the setup program shows none" % temp)
    for picture in pictures:
        checks.expect(open(picture, "rb").read() == own,
                      "the finish page shows %s, not resources/setup-wizard.bmp" % picture)


def check_upgrade(checks, manifest, args):
    before = snapshot()
    system_path = path_value("HKLM")
    instdir = r"C:\Program Files\Codbar"
    for attempt in ("first", "second"):
        install(checks, manifest, args, "/S", "/ALLUSERS", "/ADDTOPATH")
        expect_path(checks, "HKLM", system_path + ";" + instdir, "after the %s install" % attempt)
    key = expect_installed(checks, manifest, "HKLM", instdir, r"C:\windows\Fonts", START_MENU_ALL)
    uninstall(checks, key, manifest, instdir, r"C:\windows\Fonts", args)
    expect_path(checks, "HKLM", system_path, "after the uninstall")
    expect_same_prefix(checks, before, snapshot(), "after installing twice and uninstalling")


# Windows 7, as Wine 8 reports itself in a new prefix: per-user fonts would not load there.
ERROR_OLD_WIN_VERSION = 1150
# The setup program's status when it did everything but change a PATH too long for its strings.
ERROR_INSUFFICIENT_BUFFER = 122


def check_per_user(checks, manifest, args):
    before = snapshot()
    status, _ = wine(windows_path(manifest["setup"]), "/S")
    checks.equal(status, ERROR_OLD_WIN_VERSION % 256,
                 "exit status of a silent per-user install on Windows 7")
    expect_same_prefix(checks, before, snapshot(), "after the refused per-user install")
    # The pages in French, from the system's language; only all users is offered.
    texts = page_texts(args, manifest, 3, "fr_FR")
    expect_pages(checks, texts, {
        1: ["Les programmes sont sous licence MIT."],
        2: ["Les polices sont sous licence SIL Open Font License 1.1."],
        3: ["Qui utilise Codbar",
            "(disabled) Pour &moi seulement (sans droits d'administrateur)",
            "(checked) Pour &tous les utilisateurs (droits d'administrateur nécessaires)",
            "Les polices pour un seul utilisateur demandent Windows 10 version 1809 ou plus "
            "récent : sur ce Windows, installez pour tous les utilisateurs.",
            "Mettre itfcode (la ligne de commande) dans le &PATH"]}, "French pages on Windows 7")

    set_windows_version("win10")
    local = local_app_data()
    # On Windows 10 for the current user by default, in its own Programs folder; /ADDTOPATH
    # ticks the box.
    texts = page_texts(args, manifest, 4, "fr_FR", "/ADDTOPATH")
    expect_pages(checks, texts, {
        3: ["(checked) Pour &moi seulement (sans droits d'administrateur)",
            "Pour &tous les utilisateurs (droits d'administrateur nécessaires)",
            "(checked) Mettre itfcode (la ligne de commande) dans le &PATH"],
        4: [local + r"\Programs\Codbar"]}, "French pages on Windows 10")
    checks.expect(not any("1809" in line for line in texts.get(3, [])),
                  "the Windows 10 1809 notice on Windows 10")
    roaming = local.rsplit("\\", 1)[0] + r"\Roaming"
    instdir = local + r"\Programs\Codbar"
    fonts_dir = local + r"\Microsoft\Windows\Fonts"
    # A PATH of the user's own, which the install adds to and the uninstall gives back.
    user_path = r"C:\tools;%USERPROFILE%\bin"
    wine("reg", "add", r"HKCU\Environment", "/v", "Path", "/t", "REG_EXPAND_SZ", "/d", user_path,
         "/f")
    before = snapshot()
    system_path = path_value("HKLM")
    broadcasts = install(checks, manifest, args, "/S", "/ADDTOPATH")
    key = expect_installed(checks, manifest, "HKCU", instdir, fonts_dir,
                           roaming + r"\Microsoft\Windows\Start Menu\Programs")
    expect_path(checks, "HKCU", user_path + ";" + instdir, "after the install")
    checks.equal(path_value("HKLM"), system_path, "HKLM PATH after a per-user install")
    checks.expect(ENVIRONMENT_BROADCAST in broadcasts,
                  "the install did not announce the new PATH: %r" % broadcasts)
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

    # The user adds a folder after the install's: the uninstall takes out its own entry alone.
    later = user_path + ";" + instdir + r";C:\later"
    wine("reg", "add", r"HKCU\Environment", "/v", "Path", "/t", "REG_EXPAND_SZ", "/d", later, "/f")
    broadcasts = uninstall(checks, key, manifest, instdir, fonts_dir, args)
    checks.expect(ENVIRONMENT_BROADCAST in broadcasts,
                  "the uninstall did not announce the PATH it changed: %r" % broadcasts)
    expect_path(checks, "HKCU", user_path + r";C:\later", "after the uninstall")
    wine("reg", "add", r"HKCU\Environment", "/v", "Path", "/t", "REG_EXPAND_SZ", "/d", user_path,
         "/f")
    expect_same_prefix(checks, before, snapshot(), "after the silent per-user uninstall")

    # A PATH longer than the setup program's strings hold is left whole: the silent install does
    # all the rest and says so in its exit status.
    long_path = ";".join(r"C:\tools\folder%03d" % i for i in range(80))
    set_user_path(checks, long_path)
    install(checks, manifest, args, "/S", "/ADDTOPATH", expected_status=ERROR_INSUFFICIENT_BUFFER)
    expect_path(checks, "HKCU", long_path, "of %d characters after the install" % len(long_path))
    key = expect_installed(checks, manifest, "HKCU", instdir, fonts_dir,
                           roaming + r"\Microsoft\Windows\Start Menu\Programs")
    checks.expect("pathentry" not in key, "a PathEntry recorded for a PATH left as it was")
    uninstall(checks, key, manifest, instdir, fonts_dir, args)
    expect_path(checks, "HKCU", long_path, "of %d characters after the uninstall" % len(long_path))

    # Likewise the uninstall, when PATH has grown too long since the install put its entry there.
    set_user_path(checks, user_path)
    install(checks, manifest, args, "/S", "/ADDTOPATH")
    key = registry()["HKCU"].get(UNINSTALL_KEY, {})
    grown = user_path + ";" + instdir + ";" + long_path
    set_user_path(checks, grown)
    uninstall(checks, key, manifest, instdir, fonts_dir, args,
              expected_status=ERROR_INSUFFICIENT_BUFFER)
    expect_path(checks, "HKCU", grown, "of %d characters after the uninstall" % len(grown))


def sha256(data):
    import hashlib

    return hashlib.sha256(data).hexdigest()


def filled_workbook(source, target, gtins):
    """A copy of a shipped workbook with GTINs typed into its ITF-14 sheet, as a user saves it."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                    "spreadsheet"))
    import workbook_tools

    workbook_tools.fill(source, target, {"ITF-14": [(g, "") for g in gtins]})
    return open(target, "rb").read()


def check_user_files(checks, manifest, args):
    """What the user fills survives a reinstall, an upgrade and the uninstall: a workbook made
    from the template and saved in Documents, the template itself edited and saved in place, a
    file of their own in the program's folder and a workbook that an earlier version left
    there. Only the files that still hold the bytes a setup program installed are replaced or
    removed."""
    set_windows_version("win10")
    local = local_app_data()
    instdir = local + r"\Programs\Codbar"
    fonts_dir = local + r"\Microsoft\Windows\Fonts"
    folder = unix_path(instdir)
    status, out = wine("cmd", "/c", "echo", "%USERPROFILE%")
    documents = os.path.join(unix_path(out.strip()), "Documents")
    packaged = zip_members(manifest)
    before = snapshot()
    work = os.path.join(prefix(), "..", "user-files")
    os.makedirs(work, exist_ok=True)
    root = os.path.dirname(manifest["resources"])

    # What a workbook of an earlier version, filled where it was installed, holds.
    legacy = filled_workbook(os.path.join(root, "spreadsheet", "itf-codes.xlsx"),
                             os.path.join(work, "legacy.xlsx"), ["4006381333931"])
    os.makedirs(folder, exist_ok=True)
    open(os.path.join(folder, "itf-codes.xlsx"), "wb").write(legacy)

    install(checks, manifest, args, "/S")
    key = registry()["HKCU"].get(UNINSTALL_KEY, {})
    start = unix_path(roaming_start_menu(local))
    expect_shortcut(checks, os.path.join(start, "Codbar - Classeur ITF - ITF workbook.lnk"),
                    instdir + r"\itf-codes.xltx")
    for name, part, declared in (
            ("itf-codes.xltx", "[Content_Types].xml", b"spreadsheetml.template.main+xml"),
            ("itf-codes.ots", "mimetype", b"opendocument.spreadsheet-template")):
        path = os.path.join(folder, name)
        if checks.expect(os.path.isfile(path), "no template %s installed" % name):
            with zipfile.ZipFile(path) as z:
                checks.expect(declared in z.read(part), "%s is not a template" % name)
    checks.equal(open(os.path.join(folder, "itf-codes.xlsx"), "rb").read(), legacy,
                 "the earlier version's filled itf-codes.xlsx after the install")

    # The user fills a workbook made from the template and saves it in Documents; edits the
    # Calc template itself and saves it over the installed one; adds a file of their own.
    os.makedirs(documents, exist_ok=True)
    templates = {n: os.path.join(folder, n) if os.path.isfile(os.path.join(folder, n))
                 else manifest["sources"][n] for n in ("itf-codes.xltx", "itf-codes.ots")}
    saved = filled_workbook(templates["itf-codes.xltx"], os.path.join(documents, "cartons.xlsx"),
                            ["07612345678900"])
    edited = filled_workbook(templates["itf-codes.ots"], os.path.join(work, "edited.ots"),
                             ["14006381333938"])
    open(os.path.join(folder, "itf-codes.ots"), "wb").write(edited)
    own = b"Article;GTIN\r\nVis;4006381333931\r\n"
    open(os.path.join(folder, "my-cartons.csv"), "wb").write(own)
    # And in a packaged folder: a page of their own, and the label page changed.
    notes = b"<p>Our carton sizes</p>\n"
    open(os.path.join(folder, "manual", "our-cartons.html"), "wb").write(notes)
    page = packaged["web/label-sheets.html"].replace(b"</title>", b" (ours)</title>", 1)
    checks.expect(page != packaged["web/label-sheets.html"], "the label page has no title to change")
    open(os.path.join(folder, "web", "label-sheets.html"), "wb").write(page)
    user_files = {os.path.join(documents, "cartons.xlsx"): saved,
                  os.path.join(folder, "itf-codes.ots"): edited,
                  os.path.join(folder, "my-cartons.csv"): own,
                  os.path.join(folder, "itf-codes.xlsx"): legacy,
                  os.path.join(folder, "manual", "our-cartons.html"): notes,
                  os.path.join(folder, "web", "label-sheets.html"): page}

    def expect_user_bytes(when):
        for path, data in user_files.items():
            checks.expect(os.path.isfile(path) and open(path, "rb").read() == data,
                          "%s: %s is not the user's file" % (when, path))

    install(checks, manifest, args, "/S")
    expect_user_bytes("after a reinstall")
    checks.expect(open(os.path.join(folder, "itf-codes.xltx"), "rb").read() ==
                  packaged["itf-codes.xltx"], "the untouched template after a reinstall")

    # An upgrade: the Excel template as an earlier setup program installed it, with the hash it
    # recorded; the new one replaces it, and still keeps what the user changed.
    older = open(os.path.join(root, "spreadsheet", "itf-codes.xlsx"), "rb").read()
    open(os.path.join(folder, "itf-codes.xltx"), "wb").write(older)
    wine("reg", "add", r"HKCU\%s" % UNINSTALL_KEY, "/v", "SHA-256 itf-codes.xltx", "/t", "REG_SZ",
         "/d", sha256(older), "/f")
    install(checks, manifest, args, "/S")
    expect_user_bytes("after an upgrade")
    checks.expect(open(os.path.join(folder, "itf-codes.xltx"), "rb").read() ==
                  packaged["itf-codes.xltx"], "the earlier template was not replaced by the upgrade")

    key = registry()["HKCU"].get(UNINSTALL_KEY, {})
    uninstall(checks, key, manifest, instdir, fonts_dir, args,
              kept=["itf-codes.ots", "itf-codes.xlsx", "manual/our-cartons.html", "my-cartons.csv",
                    "web/label-sheets.html"])
    expect_user_bytes("after the uninstall")
    for path in user_files:
        os.remove(path)
    for parent, _, _ in sorted(os.walk(folder), reverse=True):
        if not os.listdir(parent):
            os.rmdir(parent)
    shutil.rmtree(work, ignore_errors=True)
    expect_same_prefix(checks, before, snapshot(), "after the uninstall, less the user's files")


def roaming_start_menu(local):
    return local.rsplit("\\", 1)[0] + r"\Roaming\Microsoft\Windows\Start Menu\Programs"


PENDING_KEY = r"system\currentcontrolset\control\session manager"


def pending_operations():
    """The files marked for deletion or renaming at the next start, lower case."""
    value = registry()["HKLM"].get(PENDING_KEY, {}).get("pendingfilerenameoperations", "")
    if value.startswith("str(7):"):
        body = value[len("str(7):"):]
        return [s.lower() for s in unescape_reg(body[1:quoted_end(body, 0)]).split("\0") if s]
    return []


def check_in_use(checks, manifest, args):
    """The window open during the uninstall: a silent uninstall closes it and removes every
    file, leaving nothing for the next start; a program that holds a file and will not let go
    stops it with ERROR_SHARING_VIOLATION, all still installed. An install cancels what an
    earlier uninstall left for the next start on its files, which then survive the restart."""
    instdir = r"C:\Program Files\Codbar"
    fonts_dir = r"C:\windows\Fonts"
    folder = unix_path(instdir)
    install(checks, manifest, args, "/S", "/ALLUSERS")
    key = registry()["HKLM"].get(UNINSTALL_KEY, {})
    window = subprocess.Popen(["wine", instdir + r"\codbar.exe"], stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    found = False
    for _ in range(60):
        found = subprocess.run(["xdotool", "search", "--classname", "codbar.exe"],
                               capture_output=True).returncode == 0
        if found:
            break
        time.sleep(0.5)
    checks.expect(found, "the installed codbar.exe opened no window")
    checks.equal(quiet_uninstall(key), 0, "exit status of the silent uninstall with the window open")
    try:
        window.wait(timeout=30)
    except subprocess.TimeoutExpired:
        subprocess.run(["wineserver", "-k"], timeout=60)
        window.wait(timeout=30)
        checks.expect(False, "the window still runs after the uninstall")
    wait_for_wine()
    checks.equal(installed_files(folder) if os.path.isdir(folder) else [], [],
                 "files left by the uninstall with the window open")
    checks.equal([p for p in pending_operations() if "codbar" in p], [],
                 "files left for the next start by the uninstall")

    # A program that will not let go of itfcode.exe.
    install(checks, manifest, args, "/S", "/ALLUSERS")
    key = registry()["HKLM"].get(UNINSTALL_KEY, {})
    holder = subprocess.Popen(["wine", windows_path(args.file_lock), "hold",
                               instdir + r"\itfcode.exe"], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    checks.equal(holder.stdout.readline().strip(), b"held", "file_lock hold")
    status = quiet_uninstall(key)
    checks.equal(status, ERROR_SHARING_VIOLATION,
                 "exit status of the silent uninstall while itfcode.exe is held")
    holder.stdin.close()
    holder.wait(timeout=30)
    wait_for_wine()
    key = expect_installed(checks, manifest, "HKLM", instdir, fonts_dir, START_MENU_ALL)
    checks.equal([p for p in pending_operations() if "codbar" in p], [],
                 "files left for the next start by the uninstall that stopped")

    # What an earlier uninstall left for the next start: the new install cancels it on its own
    # files and keeps the rest.
    font = manifest["fonts"][0]["file"]
    other = r"C:\users\Public\other.tmp"
    open(unix_path(other), "wb").write(b"not the kit's")
    status, _ = wine(windows_path(args.file_lock), "delete-at-restart", instdir + r"\codbar.exe",
                     fonts_dir + "\\" + font, other)
    checks.equal(status, 0, "file_lock delete-at-restart")
    checks.expect(any(p.endswith(r"\codbar\codbar.exe") for p in pending_operations()),
                  "the deletion of codbar.exe was not marked: %r" % pending_operations())
    install(checks, manifest, args, "/S", "/ALLUSERS")
    checks.equal([p for p in pending_operations() if "codbar" in p or "barlab" in p], [],
                 "deletions of the kit's files kept by the install")
    wine("wineboot", "-r")
    checks.expect(not os.path.exists(unix_path(other)),
                  "the other file's deletion did not run at the restart: the install dropped it")
    key = expect_installed(checks, manifest, "HKLM", instdir, fonts_dir, START_MENU_ALL)
    uninstall(checks, key, manifest, instdir, fonts_dir, args)


def quiet_uninstall(key):
    """Runs the QuietUninstallString; its exit status, not waiting for the other programs."""
    command = re.fullmatch(r'"([^"]+)"(.*)', key.get("quietuninstallstring", ""))
    if not command:
        return None
    return wine(command.group(1), *command.group(2).split(), wait_for_all=False)[0]


# A silent uninstall that found a program of the kit still running.
ERROR_SHARING_VIOLATION = 32

SCENARIOS = {"zip": check_zip, "setup": check_setup, "AllUsers": check_all_users,
             "Upgrade": check_upgrade, "PerUser": check_per_user, "UserFiles": check_user_files,
             "InUse": check_in_use}


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--manifest", required=True)
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    parser.add_argument("--checker", help="tests/pe/check_pe_hardening.py")
    parser.add_argument("--list-fonts", help="list_fonts.exe")
    parser.add_argument("--preview-font", help="preview_font.exe")
    parser.add_argument("--page-texts", help="page_texts.exe")
    parser.add_argument("--setting-change", help="setting_change.exe")
    parser.add_argument("--file-lock", help="file_lock.exe")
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
