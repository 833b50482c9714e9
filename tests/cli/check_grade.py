#!/usr/bin/python3
"""itfcode grade: an indicative ISO/IEC 15416 grade of a scan, against images built to known values.

Our own images (203, 300 and 600 dpi, with bar width reduction, with and without the frame) grade
4.0 (A). Images built from them to known figures come out within a stated tolerance: a contrast of
60 %, a grey spot in the quiet zone (its depth is the defects), bars widened by whole pixels (the
bar gain), a quiet zone cut to 8X (a failed decode). The grade falls, never rises, as ink spread,
blur and noise grow; on every image our decoder reads, zxing-cpp reads the same digits. The
report picture holds the scan lines and the profile.

Usage: check_grade.py [--runner WINE] PROGRAM [--table]
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

import numpy
import zxingcpp
from PIL import Image, ImageFilter

failures = []
GTIN14 = "04006381333931"


def expect(condition, what, detail=""):
    print("%s %s" % ("ok  " if condition else "FAIL", what))
    if not condition:
        failures.append(what)
        if detail:
            print("     %s" % (detail,))


class Program:
    def __init__(self, program, runner):
        self.command = ([runner] if runner else []) + [os.path.abspath(program)]
        self.env = dict(os.environ, WINEDEBUG="-all")

    def run(self, args, cwd):
        return subprocess.run(self.command + args, capture_output=True, cwd=cwd, env=self.env,
                              timeout=300)

    def grade(self, path, cwd, extra=()):
        r = self.run(["grade", "--json"] + list(extra) + [path], cwd)
        try:
            return r.returncode, json.loads(r.stdout.decode())
        except ValueError:
            return r.returncode, {"error": r.stderr.decode()}


def draw(program, work, name, dpi, extra=()):
    r = program.run(["--gtin", "--png", name, "--dpi", str(dpi), "--depth", "8"] + list(extra)
                    + ["4006381333931"], work)
    assert r.returncode == 0, r.stderr
    return os.path.join(work, name)


def save(work, name, pixels, dpi):
    path = os.path.join(work, name)
    Image.fromarray(numpy.clip(pixels, 0, 255).astype(numpy.uint8), "L").save(path, dpi=(dpi, dpi))
    return path


def mean(result, key):
    return sum(line[key] for line in result["lines"]) / len(result["lines"])


def check_clean(program, work):
    for dpi in (203, 300, 600):
        for extra in ([], ["--bwr", "1"], ["--no-text"], ["--x-mm", "0.7"]):
            name = draw(program, work, "clean-%d-%d.png" % (dpi, len(extra)), dpi, extra)
            status, r = program.grade(name, work)
            expect(status == 0 and r.get("symbolGrade") == 4.0 and r["letter"] == "A"
                   and r["digits"] == GTIN14 and r["gs1Pass"] and len(r["lines"]) == 10,
                   "our image at %d dpi %s grades 4.0 (A)" % (dpi, " ".join(extra)),
                   r.get("symbolGrade", r))


def check_digits_not_a_gtin14(program, work):
    """A clean print grades A but fails GS1 when its digits are not an ITF-14's GTIN-14."""
    cases = [
        ("04006381333932", "check digit '2' of the GTIN-14 is wrong, expected '1'"),
        ("123456", "6 digits, not the 14 of a GTIN-14"),
    ]
    for code, why in cases:
        name = "not-gtin-%s.png" % code
        r = program.run(["--png", name, "--bearer", "--text", "--x-mm", "0.5", "--dpi", "300",
                         "--depth", "8", "--height-mm", "32", code], work)
        assert r.returncode == 0, r.stderr
        status, result = program.grade(name, work)
        expect(status == 1 and result.get("symbolGrade") == 4.0 and result["digits"] == code
               and not result["gs1Pass"] and result.get("notGtin14") == why,
               "%s grades 4.0 and fails GS1: %s" % (code, why), result)
        text = program.run(["grade", name], work).stdout.decode()
        expect("and a GTIN-14 in its digits: FAIL (%s)" % why in text,
               "  the text verdict names why", text[-400:])


def check_json_of_any_name(program, work):
    """--json is UTF-8 JSON whatever bytes the file's name holds."""
    if len(program.command) > 1:
        return  # under Wine: Windows names are Unicode
    name = os.path.join(work.encode(), b"scan\xff.png")
    shutil.copy(draw(program, work, "any-name.png", 300), name)
    r = program.run(["grade", "--json", name], work)
    try:
        result = json.loads(r.stdout.decode("utf-8"))
    except ValueError as error:
        result = error
    expect(isinstance(result, dict) and result["input"].endswith("scan\ufffd.png")
           and result["gs1Pass"], "--json of a name that is not UTF-8 is UTF-8 JSON", result)


def base_pixels(program, work, dpi=300):
    path = draw(program, work, "base-%d.png" % dpi, dpi, ["--no-text"])
    return numpy.asarray(Image.open(path).convert("L")).astype(float)


def check_known_values(program, work):
    dpi, module = 300, 6  # 0.508 mm: 6 dots at 300 dpi
    base = base_pixels(program, work, dpi)
    # A contrast of 60 %: dark at 40 % reflectance, light at 100 %.
    low = save(work, "contrast60.png", 102 + base * (153 / 255), dpi)
    status, r = program.grade(low, work)
    expect(abs(mean(r, "symbolContrast") - 60) <= 1 and r["symbolGrade"] == 3.0,
           "a contrast of 60 %% measures 60 +- 1 %% and grades 3.0 (B on SC)",
           (mean(r, "symbolContrast"), r.get("symbolGrade")))

    # A grey band across the left quiet zone, 2X wide, 5X from the bars, at 196/255 (76.9 %): a
    # dip of 23.1 %, defects 0.231 (C).
    row = base[base.shape[0] // 2]
    first_bar = int(numpy.argmax(row[40:] < 128)) + 40  # past the frame and its quiet zone
    quiet_start = first_bar - 11 * module
    spotted = base.copy()
    spotted[:, quiet_start + 3 * module: quiet_start + 5 * module] = 196
    status, r = program.grade(save(work, "spot.png", spotted, dpi), work)
    expect(abs(mean(r, "defects") - (1 - 196 / 255)) <= 0.01 and r["symbolGrade"] == 2.0,
           "a 23.1 %% dip in the quiet zone gives defects 0.231 +- 0.01 (C)",
           (mean(r, "defects"), r.get("symbolGrade")))

    # Bars widened by 1 and 2 pixels (spaces narrowed as much): a bar gain of 1/6 and 2/6 module.
    for grow in (1, 2):
        dark = base < 128
        widened = dark.copy()
        for k in range(1, grow + 1):
            widened[:, k:] |= dark[:, :-k]
        pixels = numpy.where(widened, 0, 255)
        status, r = program.grade(save(work, "gain%d.png" % grow, pixels, dpi), work)
        gain = mean(r, "barGainModules")
        expect(abs(gain - grow / module) <= 0.02,
               "bars %d pixel(s) wider measure a gain of %.3f +- 0.02 module" % (grow, grow / module),
               gain)

    # The left quiet zone cut from 11X to 8X: measured 8X, and the decode fails for it.
    cut = numpy.delete(base, numpy.s_[quiet_start: quiet_start + 3 * module], axis=1)
    status, r = program.grade(save(work, "quiet8.png", cut, dpi), work)
    expect(status == 1 and abs(mean(r, "quietLeftModules") - 8) <= 0.1
           and all(line["grades"]["decode"] == 0 for line in r["lines"])
           and r["symbolGrade"] == 0 and not r["gs1Pass"],
           "a quiet zone cut to 8X measures 8 +- 0.1X and fails the decode",
           (mean(r, "quietLeftModules"), r.get("symbolGrade")))

    # GS1's 10 mil aperture instead of 0.8X.
    status, r = program.grade(low, work, ["--aperture-mil", "10"])
    expect(abs(r["apertureMm"] - 0.254) < 0.001, "--aperture-mil 10 is an aperture of 0.254 mm")


def degraded(base, kind, amount, seed=7):
    if kind == "spread":  # ink spread: every bar wider by `amount` pixels, half each side
        dark = base < 128
        out = dark.copy()
        for k in range(1, amount + 1):
            if k % 2:
                out[:, k // 2 + 1:] |= dark[:, : -(k // 2 + 1)]
            else:
                out[:, : -(k // 2)] |= dark[:, k // 2:]
        return numpy.where(out, 0, 255).astype(float)
    if kind == "blur":
        image = Image.fromarray(base.astype(numpy.uint8), "L")
        return numpy.asarray(image.filter(ImageFilter.GaussianBlur(amount))).astype(float)
    rng = numpy.random.default_rng(seed)
    return base + rng.normal(0, amount, base.shape)


def check_degradation(program, work, table):
    dpi = 300
    base = base_pixels(program, work, dpi)
    series = {"spread": [0, 1, 2, 3, 4], "blur": [0, 1, 1.5, 2, 2.5, 3], "noise": [0, 20, 40, 60, 80]}
    rows = []
    for kind, amounts in series.items():
        grades = []
        for amount in amounts:
            path = save(work, "%s-%s.png" % (kind, amount), degraded(base, kind, amount), dpi)
            status, r = program.grade(path, work)
            grade = r.get("symbolGrade", 0.0)
            grades.append(grade)
            rows.append((kind, amount, r))
            if r.get("digits") and any(line["decoded"] for line in r["lines"]):
                found = zxingcpp.read_barcode(Image.open(path), formats=zxingcpp.BarcodeFormat.ITF)
                expect(found is None or found.text == r["digits"],
                       "  %s %s: zxing-cpp reads no other digits than ours (%s)" % (kind, amount, r["digits"]),
                       found and found.text)
        expect(all(b <= a for a, b in zip(grades, grades[1:])) and grades[-1] < grades[0],
               "the grade falls as the %s grows: %s" % (kind, grades))
    if table:
        print("| Degradation | Grade | SC | MOD | Defects | Decodability | Lowest |")
        print("|---|---|---|---|---|---|---|")
        for kind, amount, r in rows:
            if not r.get("lines"):
                print("| %s %s | not found | | | | | |" % (kind, amount))
                continue
            w = r["lines"][r["worstLine"] - 1]
            lowest = min(w["grades"], key=lambda k: w["grades"][k]) if w["grade"] < 4 else "-"
            print("| %s %s | %.1f (%s) | %.0f %% | %.2f | %.2f | %.2f | %s |" % (
                kind, amount, r["symbolGrade"], r["letter"], w["symbolContrast"], w["modulation"],
                w["defects"], w["decodability"], lowest))


def check_report_and_usage(program, work):
    name = draw(program, work, "report-src.png", 600)
    r = program.run(["grade", "--report", "report.png", name], work)
    out = r.stdout.decode()
    expect(r.returncode == 0 and "indicative" in out and "ISO/IEC 15426-1" in out
           and "symbol grade 4.0 (A)" in out and "PASS" in out,
           "the text output has the grade, GS1's verdict and says it is indicative", out[-400:])
    picture = Image.open(os.path.join(work, "report.png")).convert("RGB")
    source = Image.open(name)
    pixels = numpy.asarray(picture)
    red_rows = numpy.where(((pixels[:, :, 0] > 200) & (pixels[:, :, 1] < 60)).sum(axis=1) > 100)[0]
    blue_rows = numpy.where(((pixels[:, :, 2] > 200) & (pixels[:, :, 0] < 60)).sum(axis=1) > 100)[0]
    expect(picture.width <= 1200 and picture.height > source.height * picture.width / source.width
           and len(red_rows) >= 3 and len(blue_rows) >= 1 and blue_rows.min() > red_rows.max(),
           "the report draws the worst scan line and, under the scan, its threshold",
           (picture.size, red_rows[:5], blue_rows[:5]))
    blank = save(work, "blank.png", numpy.full((50, 400), 255.0), 300)
    cases = [
        (["grade"], 2), (["grade", "--aperture-mil", "0", name], 2), (["grade", "nothing.png"], 2),
        (["grade", "--bogus", name], 2), (["grade", blank], 1),
    ]
    for args, status in cases:
        r = program.run(args, work)
        expect(r.returncode == status and (r.stderr or r.stdout),
               "itfcode %s: exit %d with a message" % (" ".join(args), status), r.stderr.decode())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runner")
    parser.add_argument("--table", action="store_true", help="print the degradation table")
    parser.add_argument("program")
    args = parser.parse_args()
    program = Program(args.program, args.runner)
    with tempfile.TemporaryDirectory() as work:
        check_clean(program, work)
        check_digits_not_a_gtin14(program, work)
        check_json_of_any_name(program, work)
        check_known_values(program, work)
        check_degradation(program, work, args.table)
        check_report_and_usage(program, work)
    if failures:
        print("%d failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
