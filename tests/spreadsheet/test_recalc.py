#!/usr/bin/python3
"""Copies of the shipped .xlsx and .ods filled with 1,000 random text GTINs and indicators (ITF-14
sheet) and 1,000 random digit texts (ITF sheet), plus cells that are not text, recalculated by
headless LibreOffice under each of Calc's four "Conversion from text to number" settings, a
private profile for each:

- every text GTIN gives the GTIN-14 and code string of `itfcode --gtin --with-digits` (with
  `--indicator D`), every refused one an empty GTIN-14 and code string and the remark of its
  fault, which the test's own reading of the GS1 rules names;
- the ITF sheet gives plain itfcode's code strings;
- numbers, dates, logical values, error values, texts with spaces and empty cells give an empty
  code string and their remark, never a barcode, on both sheets;
- the four settings give the same sheets.

    test_recalc.py --itfcode PATH --work-dir DIR [--rows 1000] [--seed N]
"""

import argparse
import datetime
import random
import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "spreadsheet"))
import itf_formulas as F  # noqa: E402
import workbook_tools as W  # noqa: E402

Error = W.Error

# Texts that are not digits, as they come from a typed or pasted cell.
NOT_DIGITS = ["12345678901a3", "123456 789012", " 4006381333931", "4006381333931 ",
              "4006381\u00a0333931", "1.23456789E+12", "-123456789012", "12345678901\u0663",
              "\uff11\uff12\uff13\uff14\uff15\uff16\uff17\uff18", "GTIN", "12-34",
              "1234567890'23", '12"34', "12,34", "x", "=1+1"]

# Cells that are not text: each refused with the "type it as text" remark.
NOT_TEXT = [1234567890128, 4006381333931, 12345670, 0, 1.5, 1234567890123456,
            datetime.date(2026, 3, 1), True, False, Error("NA()"), Error("1/0"),
            Error("VALUE(\"x\")")]

# Indicator cells that are refused, whatever the GTIN: out of 0-8, not one digit, not a value.
BAD_INDICATORS = ["9", "10", "x", " 1", "1 ", "01", "-1", "\uff11", 1, 0, 9, 2.5, True,
                  datetime.date(2026, 3, 1), Error("NA()")]


def check_digit(body):
    """GS1 check digit: weight 3 on the rightmost digit of the body, then 1, 3, ..."""
    total = sum(int(d) * (3 if i % 2 == 0 else 1) for i, d in enumerate(reversed(body)))
    return str((10 - total % 10) % 10)


def indicator_of(cell):
    """The indicator's digit, "" for an empty cell, None for a refused one."""
    if cell is None or cell == "":
        return ""
    if isinstance(cell, str) and len(cell) == 1 and cell in "012345678":
        return cell
    return None  # also a number: the column is text, as the GTIN's


def gtin_remark(gtin, indicator):
    """The remark the sheet must show, by the GS1 rules written out again here."""
    if gtin is None or gtin == "":
        return ""
    if not isinstance(gtin, str):
        return F.MSG_NOT_TEXT_GTIN
    if not (gtin.isascii() and gtin.isdigit()):
        return F.MSG_DIGITS_ONLY
    if len(gtin) not in (8, 12, 13, 14):
        return F.MSG_GTIN_LENGTH
    if gtin[-1] != check_digit(gtin[:-1]):
        return F.MSG_WRONG_CHECK + check_digit(gtin[:-1])
    if indicator_of(indicator) is None:
        return F.MSG_INDICATOR
    if len(gtin) == 14 and indicator_of(indicator) != "":
        return F.MSG_INDICATOR_GTIN14
    return ""


def reference_gtin14(gtin, indicator):
    """The GTIN-14 of a good row (gtin_remark empty): a GTIN-14 as it is; else the indicator, the
    GTIN padded to 13 digits without its check digit, a new check digit."""
    if len(gtin) == 14:
        return gtin
    body = (indicator_of(indicator) or "0") + ("0" * 13 + gtin)[-13:-1]
    return body + check_digit(body)


def digits_remark(text):
    if text is None or text == "":
        return ""
    if not isinstance(text, str):
        return F.MSG_NOT_TEXT_DIGITS
    if not (text.isascii() and text.isdigit()):
        return F.MSG_DIGITS_ONLY
    if len(text) % 2:
        return F.MSG_EVEN
    if len(text) > F.GENERAL_MAX_DIGITS:
        return F.MSG_TOO_LONG
    return ""


def digits(rng, n):
    return "".join(rng.choice("0123456789") for _ in range(n))


def gtin_rows(rng, count):
    rows = []
    for _ in range(count):
        kind = rng.random()
        if kind < 0.84:
            length = rng.choice([8, 12, 13, 14])
            body = digits(rng, length - 1)
            check = check_digit(body)
            if kind < 0.12:  # a wrong check digit
                check = str((int(check) + rng.randint(1, 9)) % 10)
            gtin = body + check
        elif kind < 0.92:
            gtin = digits(rng, rng.choice([1, 7, 9, 10, 11, 15, 16, 20]))
        else:
            gtin = rng.choice(NOT_DIGITS)
        pick = rng.random()
        if pick < (0.8 if len(gtin) == 14 else 0.35):
            indicator = rng.choice([None, ""])
        elif pick < 0.96:
            indicator = str(rng.randint(0, F.MAX_INDICATOR))
        else:
            indicator = rng.choice(BAD_INDICATORS)
        rows.append((gtin, indicator))
    # The pairs next to the gap in the character codes (93, 94) and the ends (00, 99).
    rows[:4] = [("00000000", None), ("99999999999999"[:13] + check_digit("9" * 13), None),
                ("939493949394" + check_digit("939493949394")[0], "8"),
                ("0099009900990" + check_digit("0099009900990"), None)]
    return rows


def special_gtin_rows():
    """Cells that are not text GTINs, and good GTINs with refused indicators."""
    rows = [(value, None) for value in NOT_TEXT] + [(value, "1") for value in NOT_TEXT[:3]]
    rows += [(text, None) for text in NOT_DIGITS[:5]]
    rows += [("4006381333931", bad) for bad in BAD_INDICATORS]
    rows += [("07612345678900", "0"), (None, None), ("", None), ("", "3"),
             (None, "x")]
    return rows


def general_rows(rng, count):
    rows = []
    for _ in range(count):
        kind = rng.random()
        if kind < 0.70:
            rows.append(digits(rng, 2 * rng.randint(1, F.GENERAL_MAX_DIGITS // 2)))
        elif kind < 0.82:
            rows.append(digits(rng, 2 * rng.randint(0, F.GENERAL_MAX_DIGITS // 2 - 1) + 1))
        elif kind < 0.92:
            rows.append(rng.choice(NOT_DIGITS))
        elif kind < 0.96:
            rows.append(digits(rng, F.GENERAL_MAX_DIGITS + 2 * rng.randint(1, 5)))
        else:
            rows.append("")
    rows[:3] = ["00", "99", "9" * F.GENERAL_MAX_DIGITS]
    return [(r,) for r in rows + NOT_TEXT + [None, "0012"]]


def itfcode_gtin(itfcode, rows):
    """(GTIN-14, code string) of `itfcode --gtin --with-digits [--indicator D]` for each row whose
    GTIN is a text of digits and whose indicator is one (("", "") where itfcode refuses the line),
    None for the other rows: itfcode takes lines of digits and an indicator 0-8 only, and the
    remark check covers them."""
    groups = {}
    for index, (gtin, indicator) in enumerate(rows):
        if isinstance(gtin, str) and gtin.isascii() and gtin.isdigit():
            indicator = indicator_of(indicator)
            if indicator is not None:
                groups.setdefault(indicator, []).append(index)
    out = [None] * len(rows)
    for indicator, indexes in groups.items():
        options = ["--gtin", "--with-digits"] + (["--indicator", indicator] if indicator else [])
        lines = W.run_itfcode(itfcode, [rows[i][0] for i in indexes], *options)
        for i, line in zip(indexes, lines):
            out[i] = tuple(line.split("\t")) if line else ("", "")
    return out


class Failures:
    def __init__(self):
        self.items = []

    def check(self, ok, message):
        if not ok:
            self.items.append(message)


def check_itf14(label, rows, table, expected, failures):
    failures.check(len(table) >= len(rows),
                   "%s ITF-14: %d rows, expected %d" % (label, len(table), len(rows)))
    for i, ((gtin, indicator), row) in enumerate(zip(rows, table)):
        row = row + [""] * (5 - len(row))
        where = "%s ITF-14 row %d %r %r" % (label, i + 2, gtin, indicator)
        if isinstance(gtin, str):
            failures.check(row[0] == gtin, "%s: GTIN cell reads %r" % (where, row[0]))
        remark = gtin_remark(gtin, indicator)
        failures.check(row[4] == remark, "%s: remark %r, expected %r" % (where, row[4], remark))
        want = expected[i] if expected[i] is not None else ("", "")
        failures.check((row[2], row[3]) == want,
                       "%s: GTIN-14 and code %r, itfcode %r" % (where, (row[2], row[3]), want))
        if expected[i] is not None:  # the test's own rules and itfcode agree
            failures.check((remark == "") == (want != ("", "")),
                           "%s: the remark %r and itfcode %r disagree" % (where, remark, want))
            if not remark:
                failures.check(want[0] == reference_gtin14(gtin, indicator),
                               "%s: itfcode %r, the rules %r" % (where, want[0],
                                                                 reference_gtin14(gtin, indicator)))
    for i, row in enumerate(table[len(rows):], start=len(rows) + 2):
        failures.check(not any(row), "%s ITF-14 row %d: an empty row shows %r" % (label, i, row))


def check_general(label, rows, table, itfcode, failures):
    failures.check(len(table) >= len(rows),
                   "%s ITF: %d rows, expected %d" % (label, len(table), len(rows)))
    texts = [r[0] if isinstance(r[0], str) else "" for r in rows]
    expected = W.run_itfcode(itfcode, texts)
    for i, ((value,), row, want) in enumerate(zip(rows, table, expected)):
        row = row + [""] * (3 - len(row))
        where = "%s ITF row %d %r" % (label, i + 2, value)
        remark = digits_remark(value)
        failures.check(row[2] == remark, "%s: remark %r, expected %r" % (where, row[2], remark))
        if remark:
            failures.check(row[1] == "",
                           "%s: a code string %r for a refused cell" % (where, row[1]))
        else:
            failures.check(row[1] == want, "%s: code %r, itfcode %r" % (where, row[1], want))
    return expected


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--itfcode", required=True, type=Path)
    parser.add_argument("--work-dir", required=True, type=Path)
    parser.add_argument("--rows", type=int, default=1000)
    parser.add_argument("--seed", type=int, default=None)
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 32)
    print("seed %d (rerun with --seed %d)" % (seed, seed))
    rng = random.Random(seed)
    rows = {"ITF-14": gtin_rows(rng, args.rows) + special_gtin_rows(),
            "ITF": general_rows(rng, args.rows)}

    expected14 = itfcode_gtin(args.itfcode, rows["ITF-14"])

    args.work_dir.mkdir(parents=True, exist_ok=True)
    copies = []
    for shipped in (W.SHIPPED_XLSX, W.SHIPPED_ODS):
        target = args.work_dir / ("filled-%s%s" % (shipped.suffix[1:], shipped.suffix))
        W.fill(shipped, target, rows)
        copies.append(target)

    failures = Failures()
    first = None
    for setting, setting_name in W.STRING_CONVERSIONS.items():
        started = time.monotonic()
        office = W.Office(args.work_dir / ("setting%d" % setting), string_conversion=setting)
        tables = office.to_csv(copies, args.work_dir / ("csv%d" % setting))
        print("%s: %d workbooks recalculated and exported in %.1f s"
              % (setting_name, len(copies), time.monotonic() - started))
        for workbook in copies:
            label = "%s, %s" % (workbook.suffix, setting_name)
            check_itf14(label, rows["ITF-14"], tables[workbook]["ITF-14"], expected14, failures)
            check_general(label, rows["ITF"], tables[workbook]["ITF"], args.itfcode, failures)
            # What the formulas show (the user's cells are shown in each file's own formats).
            results = {sheet: [row[W.USER_COLUMNS[sheet]:] for row in table]
                       for sheet, table in tables[workbook].items()}
            first = first or results
            failures.check(results == first, "%s: other results than %s under %s"
                           % (label, copies[0].suffix, W.STRING_CONVERSIONS[0]))

    # The random mix must reach every path, or the comparison proves little.
    accepted = [g for (g, _), e in zip(rows["ITF-14"], expected14) if e and e[0]]
    for length in (8, 12, 13, 14):
        failures.check(sum(len(g) == length for g in accepted) > args.rows // 10,
                       "too few accepted GTINs of %d digits" % length)
    with_indicator = sum(1 for (g, d), e in zip(rows["ITF-14"], expected14)
                         if e and e[0] and indicator_of(d) not in ("", "0"))
    failures.check(with_indicator > args.rows // 10, "too few rows with an indicator")
    wrong = sum(1 for g, d in rows["ITF-14"] if gtin_remark(g, d).startswith(F.MSG_WRONG_CHECK))
    failures.check(wrong > args.rows // 20, "too few wrong check digits")

    for message in failures.items[:40]:
        print("FAIL", message)
    if failures.items:
        print("%d mismatches" % len(failures.items))
        return 1
    print("%d + %d rows per sheet agree with itfcode in %s under the %d settings"
          % (args.rows, len(rows["ITF-14"]) - args.rows, ", ".join(c.suffix for c in copies),
             len(W.STRING_CONVERSIONS)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
