"""Spreadsheet formulas that turn a cell of digits into an ITF code string.

The start and stop codes and the pair-value mapping are read from encoder/itf_encoder.h, so the
formulas follow the same rules as itf::EncodeITF. The formulas are built once in the A1 syntax
of Excel and then written out for each file format:

- .xlsx stores functions newer than Excel 2007 with the `_xlfn.` prefix, so UNICHAR is written as
  `_xlfn.UNICHAR` (without it LibreOffice and Excel show #NAME?);
- .ods stores OpenFormula: `of:=` in front, `;` between arguments, references as `[.A2]`.

Only functions of Excel 2013 and of LibreOffice Calc 7.4 are used (no LET, LAMBDA or SEQUENCE,
no CONCAT or TEXTJOIN), and no array constant, whose separators change with the locale.
"""

import re
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
ENCODER_HEADER = ROOT / "encoder" / "itf_encoder.h"

# The longest text the general formula encodes: one term per pair of digits.
GENERAL_MAX_DIGITS = 30

# Messages of the remark columns, French first as in the window.
MSG_DIGITS_ONLY = "Chiffres 0-9 seulement / Digits 0-9 only"
MSG_ITF14_LENGTH = "13 ou 14 chiffres / 13 or 14 digits"
MSG_WRONG_CHECK = "Clé fausse; la bonne est / Wrong check digit; it should be "
MSG_EVEN = "Nombre pair de chiffres / Even number of digits"
MSG_TOO_LONG = "%d chiffres au plus / At most %d digits" % (GENERAL_MAX_DIGITS, GENERAL_MAX_DIGITS)


@dataclass(frozen=True)
class Codes:
    start: int
    stop: int
    gap: int  # first pair value past the gap in the character codes
    low_offset: int  # added to pair values below the gap
    high_offset: int  # added to pair values from the gap on


def read_codes(header_text):
    """The start and stop codes and the PairCode constants of itf_encoder.h."""

    def constant(name):
        m = re.search(r"\b%s\s*=\s*(\d+)\s*;" % name, header_text)
        if not m:
            raise ValueError("no `%s = N;` in the encoder header" % name)
        return int(m.group(1))

    pair = re.search(r"pairValue\s*<\s*(\d+)\s*\?\s*pairValue\s*\+\s*(\d+)"
                     r"\s*:\s*pairValue\s*\+\s*(\d+)", header_text)
    if not pair:
        raise ValueError("no `pairValue < G ? pairValue + L : pairValue + H` in the encoder header")
    return Codes(start=constant("kStartCode"), stop=constant("kStopCode"), gap=int(pair.group(1)),
                 low_offset=int(pair.group(2)), high_offset=int(pair.group(3)))


def load_codes():
    return read_codes(ENCODER_HEADER.read_text(encoding="utf-8"))


def _text(s):
    return '"' + s.replace('"', '""') + '"'


def _only_digits(cell):
    """TRUE when the cell holds nothing but 0-9 (also TRUE when it is empty)."""
    rest = cell
    for digit in "0123456789":
        rest = 'SUBSTITUTE(%s,"%s","")' % (rest, digit)
    return "LEN(%s)=0" % rest


def _char(codes, value):
    """The character of a pair value; `value` is a numeric expression."""
    return "UNICHAR(%s+IF(%s<%d,%d,%d))" % (value, value, codes.gap, codes.low_offset,
                                            codes.high_offset)


def _pair(codes, cell, position):
    # VALUE: compared with a number, a text is never smaller, in Excel or in Calc.
    return _char(codes, "VALUE(MID(%s,%d,2))" % (cell, position))


def check_digit(cell):
    """Modulo-10 check digit of the first 13 digits: weight 3 on odd positions from the left
    (the rightmost of 13 is odd), weight 1 on even ones."""
    odd = "+".join("MID(%s,%d,1)" % (cell, i) for i in range(1, 14, 2))
    even = "-".join("MID(%s,%d,1)" % (cell, i) for i in range(2, 13, 2))
    return "MOD(-3*(%s)-%s,10)" % (odd, even)


def _itf14_shape(cell):
    return "AND(LEN(%s)>=13,LEN(%s)<=14,%s)" % (cell, cell, _only_digits(cell))


def itf14_check(cell):
    """The check digit of a GTIN-13 or GTIN-14 cell; empty when the cell is neither."""
    return 'IF(%s,%s,"")' % (_itf14_shape(cell), check_digit(cell))


def itf14_code(codes, cell):
    """ITF-14 code string: 13 digits get their check digit, 14 digits must carry the right one.
    Anything else gives an empty text."""
    check = check_digit(cell)
    pairs = "&".join(_pair(codes, cell, p) for p in range(1, 12, 2))
    last_pair = _char(codes, "(MID(%s,13,1)*10+%s)" % (cell, check))
    code = "UNICHAR(%d)&%s&%s&UNICHAR(%d)" % (codes.start, pairs, last_pair, codes.stop)
    right_check = "OR(LEN(%s)=13,MID(%s,14,1)=%s&\"\")" % (cell, cell, check)
    return 'IF(%s,IF(%s,%s,""),"")' % (_itf14_shape(cell), right_check, code)


def itf14_remark(cell):
    """Why the code string of a non-empty cell is empty; empty when the code is there."""
    wrong = "AND(LEN(%s)=14,MID(%s,14,1)<>%s&\"\")" % (cell, cell, check_digit(cell))
    return ('IF(%s="","",IF(NOT(%s),%s,IF(OR(LEN(%s)<13,LEN(%s)>14),%s,IF(%s,%s&%s,""))))'
            % (cell, _only_digits(cell), _text(MSG_DIGITS_ONLY), cell, cell,
               _text(MSG_ITF14_LENGTH), wrong, _text(MSG_WRONG_CHECK), check_digit(cell)))


def general_code(codes, cell, max_digits=GENERAL_MAX_DIGITS):
    """ITF code string of an even number of digits, 2 to max_digits; else an empty text."""
    shape = "AND(LEN(%s)>=2,LEN(%s)<=%d,MOD(LEN(%s),2)=0,%s)" % (cell, cell, max_digits, cell,
                                                                 _only_digits(cell))
    pairs = [_pair(codes, cell, 1)]
    for position in range(3, max_digits, 2):
        pairs.append('IF(LEN(%s)>%d,%s,"")' % (cell, position - 1, _pair(codes, cell, position)))
    code = "UNICHAR(%d)&%s&UNICHAR(%d)" % (codes.start, "&".join(pairs), codes.stop)
    return 'IF(%s,%s,"")' % (shape, code)


def general_remark(cell, max_digits=GENERAL_MAX_DIGITS):
    return ('IF(%s="","",IF(NOT(%s),%s,IF(MOD(LEN(%s),2)=1,%s,IF(LEN(%s)>%d,%s,""))))'
            % (cell, _only_digits(cell), _text(MSG_DIGITS_ONLY), cell, _text(MSG_EVEN), cell,
               max_digits, _text(MSG_TOO_LONG)))


# Pieces of a formula: string literals, which are left alone, and the rest.
_STRING = re.compile(r'("(?:[^"]|"")*")')
_REFERENCE = re.compile(r"\b([A-Z]{1,3}[0-9]+)\b")


def _outside_strings(formula, change):
    parts = _STRING.split(formula)
    return "".join(part if i % 2 else change(part) for i, part in enumerate(parts))


def for_xlsx(formula):
    """Cell text for openpyxl: `=` and the `_xlfn.` prefix of the post-2007 functions."""
    return "=" + _outside_strings(formula, lambda s: re.sub(r"\bUNICHAR\(", "_xlfn.UNICHAR(", s))


def for_ods(formula):
    """table:formula text: OpenFormula with `;` separators and `[.A1]` references."""
    return "of:=" + _outside_strings(
        formula, lambda s: _REFERENCE.sub(r"[.\1]", s.replace(",", ";")))


def for_typing(formula):
    """What a user types into a cell of Excel or LibreOffice (English function names)."""
    return "=" + formula
