#!/usr/bin/python3
"""1,000 random rows in copies of the shipped .xlsx and .ods, recalculated by LibreOffice: every
code string equals itfcode's for the same digits (`itfcode --itf14` for the ITF-14 sheet, plain
`itfcode` for the ITF sheet), the check digits agree with itfcode, and every refused row says why.

    test_recalc.py --itfcode PATH --work-dir DIR [--rows 1000] [--seed N]
"""

import argparse
import random
import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "spreadsheet"))
import itf_formulas as F  # noqa: E402
import workbook_tools as W  # noqa: E402

# Texts that are not digits, as they come from a typed or pasted cell.
NOT_DIGITS = ["12345678901a3", "123456 789012", " 1234567890123", "1234567890123 ",
              "1.23456789E+12", "-123456789012", "12345678901\u0663", "\uff11\uff12\uff13\uff14",
              "GTIN", "12-34", "1234567890'23", '12"34', "12,34", "x"]


def gtin_check(body):
    """Check digit used only to make valid 14-digit test data; itfcode is the judge."""
    total = sum(int(d) * (3 if i % 2 == 0 else 1) for i, d in enumerate(reversed(body)))
    return str((10 - total % 10) % 10)


def digits(rng, n):
    return "".join(rng.choice("0123456789") for _ in range(n))


def itf14_rows(rng, count):
    rows = []
    for _ in range(count):
        kind = rng.random()
        if kind < 0.38:
            rows.append(digits(rng, 13))
        elif kind < 0.70:
            body = digits(rng, 13)
            rows.append(body + gtin_check(body))
        elif kind < 0.80:
            body = digits(rng, 13)
            wrong = str((int(gtin_check(body)) + rng.randint(1, 9)) % 10)
            rows.append(body + wrong)
        elif kind < 0.88:
            rows.append(digits(rng, rng.choice([1, 2, 11, 12, 15, 16, 20])))
        elif kind < 0.97:
            rows.append(rng.choice(NOT_DIGITS))
        else:
            rows.append("")
    # The pairs next to the gap in the character codes (93, 94) and the ends (00, 99).
    rows[:4] = ["0000000000000", "9999999999999", "9394939493949", "0099009900990"]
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
    return rows


class Failures:
    def __init__(self):
        self.items = []

    def check(self, ok, message):
        if not ok:
            self.items.append(message)


def check_itf14(label, rows, table, itfcode, failures):
    failures.check(len(table) == len(rows),
                   "%s ITF-14: %d rows, expected %d" % (label, len(table), len(rows)))
    expected = W.run_itfcode(itfcode, rows, itf14=True)
    checks = [r[1] if len(r) > 1 else "" for r in table]
    # A with its check digit must be a GTIN-14 that itfcode accepts, and gives the same code.
    completed = [a[:13] + b if b else "" for a, b in zip(rows, checks)]
    completed_codes = W.run_itfcode(itfcode, completed, itf14=True)
    for i, (digits_text, row, want) in enumerate(zip(rows, table, expected)):
        row = row + [""] * (4 - len(row))
        where = "%s ITF-14 row %d %r" % (label, i + 2, digits_text)
        failures.check(row[0] == digits_text, "%s: digits cell reads %r" % (where, row[0]))
        failures.check(row[2] == want, "%s: code %r, itfcode %r" % (where, row[2], want))
        if len(digits_text) in (13, 14) and digits_text.isascii() and digits_text.isdigit():
            failures.check(len(row[1]) == 1 and completed_codes[i] != "",
                           "%s: check digit %r is not the one itfcode accepts" % (where, row[1]))
            if want:
                failures.check(completed_codes[i] == want,
                               "%s: digits and check digit give another code" % where)
        else:
            failures.check(row[1] == "", "%s: check digit %r for a refused text" % (where, row[1]))
        refused = digits_text != "" and want == ""
        failures.check((row[3] != "") == refused, "%s: remark %r" % (where, row[3]))
        if refused and len(digits_text) == 14 and digits_text.isdigit():
            failures.check(row[3] == F.MSG_WRONG_CHECK + row[1], "%s: remark %r" % (where, row[3]))
    return expected


def check_general(label, rows, table, itfcode, failures):
    failures.check(len(table) == len(rows),
                   "%s ITF: %d rows, expected %d" % (label, len(table), len(rows)))
    expected = W.run_itfcode(itfcode, rows, itf14=False)
    for i, (digits_text, row, want) in enumerate(zip(rows, table, expected)):
        row = row + [""] * (3 - len(row))
        where = "%s ITF row %d %r" % (label, i + 2, digits_text)
        failures.check(row[0] == digits_text, "%s: digits cell reads %r" % (where, row[0]))
        if len(digits_text) > F.GENERAL_MAX_DIGITS and digits_text.isdigit():
            # Past the formula's length the sheet refuses what itfcode still encodes.
            failures.check(row[1] == "" and row[2] == F.MSG_TOO_LONG,
                           "%s: %r %r" % (where, row[1], row[2]))
            continue
        failures.check(row[1] == want, "%s: code %r, itfcode %r" % (where, row[1], want))
        refused = digits_text != "" and want == ""
        failures.check((row[2] != "") == refused, "%s: remark %r" % (where, row[2]))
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
    rows = {"ITF-14": itf14_rows(rng, args.rows), "ITF": general_rows(rng, args.rows)}

    args.work_dir.mkdir(parents=True, exist_ok=True)
    copies = []
    for shipped in (W.SHIPPED_XLSX, W.SHIPPED_ODS):
        target = args.work_dir / ("filled-%s%s" % (shipped.suffix[1:], shipped.suffix))
        W.fill(shipped, target, rows)
        copies.append(target)

    office = W.Office(args.work_dir)
    failures = Failures()
    for workbook in copies:
        started = time.monotonic()
        tables = office.to_csv(workbook, args.work_dir / "csv")
        print("%s: recalculated and exported in %.1f s"
              % (workbook.name, time.monotonic() - started))
        label = workbook.suffix
        itf14 = check_itf14(label, rows["ITF-14"], tables["ITF-14"], args.itfcode, failures)
        general = check_general(label, rows["ITF"], tables["ITF"], args.itfcode, failures)
        # The random mix must reach every path, or the comparison proves little.
        accepted14 = [d for d, code in zip(rows["ITF-14"], itf14) if code]
        failures.check(sum(len(d) == 13 for d in accepted14) > args.rows // 5
                       and sum(len(d) == 14 for d in accepted14) > args.rows // 5,
                       "too few accepted 13- and 14-digit rows")
        wrong_checks = sum(1 for d, c in zip(rows["ITF-14"], itf14)
                           if len(d) == 14 and d.isdigit() and not c)
        failures.check(wrong_checks > args.rows // 50, "too few wrong check digits")
        failures.check(sum(1 for c in general if c) > args.rows // 2, "too few accepted ITF rows")

    for message in failures.items[:40]:
        print("FAIL", message)
    if failures.items:
        print("%d mismatches" % len(failures.items))
        return 1
    print("%d rows per sheet agree with itfcode in %s"
          % (args.rows, ", ".join(c.suffix for c in copies)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
