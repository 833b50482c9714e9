"""Spreadsheet formulas that turn a cell of digits into an ITF code string.

The start and stop codes and the pair-value mapping are the ones the compiler sees in the encoder
(scripts/codbar_tables.py builds a small program that prints them), so the formulas follow the
same rules as itf::EncodeITF. The formulas are built once in the A1 syntax
of Excel and then written out for each file format:

- .xlsx stores functions newer than Excel 2007 with the `_xlfn.` prefix, so UNICHAR is written as
  `_xlfn.UNICHAR` (without it LibreOffice and Excel show #NAME?);
- .ods stores OpenFormula: `of:=` in front, `;` between arguments, references as `[.A2]`.

Only functions of Excel 2013 and of LibreOffice Calc 7.4 are used (no LET, LAMBDA or SEQUENCE,
no CONCAT or TEXTJOIN), and no array constant, whose separators change with the locale.

No formula lets the program turn a text into a number by itself: every digit goes through VALUE,
and a cell is tested with ISTEXT/ISBLANK before anything reads it. Calc's "Conversion from text
to number" setting (#VALUE!, zero, unambiguous, locale dependent) and Excel then give the same
results, and an error value in a cell never reaches a function other than those tests.

The ITF-14 sheet's columns work together: the remark decides (empty = the row is good), the GTIN-14
is made only for a good row, and the code string is made from the GTIN-14.
"""

import re
import sys
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "scripts"))
import codbar_tables  # noqa: E402

# The longest text the general formula encodes: one term per pair of digits.
GENERAL_MAX_DIGITS = 30
# GS1 packaging indicators for a GTIN-8/12/13 (9 is for variable measure items, not taken).
MAX_INDICATOR = 8

# Messages of the remark columns, French first as in the window.
MSG_NOT_TEXT_GTIN = ("Pas un texte : tapez le GTIN comme texte (la colonne est au format texte ; "
                     "un nombre perd ses zéros de tête) / Not text: type the GTIN as text (the "
                     "column is formatted as text; a number loses its leading zeros)")
MSG_NOT_TEXT_DIGITS = ("Pas un texte : tapez les chiffres comme texte (la colonne est au format "
                       "texte ; un nombre perd ses zéros de tête) / Not text: type the digits as "
                       "text (the column is formatted as text; a number loses its leading zeros)")
MSG_DIGITS_ONLY = "Chiffres 0-9 seulement, sans espace / Digits 0-9 only, no spaces"
MSG_GTIN_LENGTH = "GTIN de 8, 12, 13 ou 14 chiffres / GTIN of 8, 12, 13 or 14 digits"
MSG_WRONG_CHECK = "Clé fausse ; la bonne est / Wrong check digit; it should be "
MSG_INDICATOR = ("Indicateur : vide ou un chiffre de 0 à %d, comme texte / Indicator: empty or "
                 "one digit 0 to %d, as text" % (MAX_INDICATOR, MAX_INDICATOR))
MSG_INDICATOR_GTIN14 = ("Pas d'indicateur avec un GTIN-14 : il a le sien / No indicator with a "
                        "GTIN-14: it has its own")
MSG_EVEN = "Nombre pair de chiffres / Even number of digits"
MSG_TOO_LONG = "%d chiffres au plus / At most %d digits" % (GENERAL_MAX_DIGITS, GENERAL_MAX_DIGITS)

TablesError = codbar_tables.TablesError


@dataclass(frozen=True)
class Codes:
    start: int
    stop: int
    pair_ranges: tuple  # (first value, last value, offset): code = value + offset

    @property
    def pair00(self):
        return self.pair_ranges[0][2]


def codes_from_tables(tables):
    return Codes(start=tables["start_code"], stop=tables["stop_code"],
                 pair_ranges=tuple(codbar_tables.pair_code_ranges(tables)))


def load_codes(source_root=ROOT):
    """The codes of the source tree at source_root; TablesError when they cannot be read."""
    return codes_from_tables(codbar_tables.load(source_root))


# ---------------------------------------------------------------------------------------------
# Pieces


def _text(s):
    return '"' + s.replace('"', '""') + '"'


def _only_digits(cell):
    """TRUE when the text holds nothing but 0-9 (also TRUE when it is empty)."""
    rest = cell
    for digit in "0123456789":
        rest = 'SUBSTITUTE(%s,"%s","")' % (rest, digit)
    return "LEN(%s)=0" % rest


def _digit(text, position):
    return "VALUE(MID(%s,%d,1))" % (text, position)


def _check_digit(text):
    """Modulo-10 check digit of the first 13 digits of a 14-character text: weight 3 on odd
    positions from the left (the rightmost of 13 is odd), weight 1 on even ones."""
    odd = "+".join(_digit(text, i) for i in range(1, 14, 2))
    even = "-".join(_digit(text, i) for i in range(2, 13, 2))
    return "MOD(-3*(%s)-%s,10)" % (odd, even)


def _padded14(cell):
    """The GTIN with zeros on the left to 14 digits: its check digit stays valid."""
    return 'RIGHT("0000000000000"&%s,14)' % cell


def _char(codes, value):
    """The character of a pair value; `value` is a numeric expression. One IF a run of codes."""
    offset = str(codes.pair_ranges[-1][2])
    for _, last, run_offset in reversed(codes.pair_ranges[:-1]):
        offset = "IF(%s<%d,%d,%s)" % (value, last + 1, run_offset, offset)
    return "UNICHAR(%s+%s)" % (value, offset)


def _pair(codes, cell, position):
    return _char(codes, "VALUE(MID(%s,%d,2))" % (cell, position))


def _refusal(cell, not_text, checks):
    """The remark: empty for an empty cell, `not_text` for a number, date, logical value or
    error, else the message of the first (condition, message) in `checks` that holds; the
    conditions may read the cell as a text. The innermost result is "" (a good cell)."""
    inner = '""'
    for condition, message in reversed(checks):
        inner = "IF(%s,%s,%s)" % (condition, message, inner)
    return 'IF(ISBLANK(%s),"",IF(NOT(ISTEXT(%s)),%s,IF(LEN(%s)=0,"",%s)))' % (
        cell, cell, _text(not_text), cell, inner)


# ---------------------------------------------------------------------------------------------
# The ITF-14 sheet: GTIN in A, indicator in B, GTIN-14 in C, code string in D, remark in E.


def _indicator_empty(cell):
    return "IF(ISBLANK(%s),TRUE,IF(ISTEXT(%s),LEN(%s)=0,FALSE))" % (cell, cell, cell)


def _indicator_valid(cell):
    """Empty, or one text digit 0-8. Text only, as the GTIN: Calc keeps a logical value in a cell
    formatted as text as the number 1 or 0, Excel as a logical value, so accepting numbers would
    make TRUE an indicator in one program and not in the other."""
    digits = "".join(str(d) for d in range(MAX_INDICATOR + 1))
    text = 'IF(LEN(%s)=1,ISNUMBER(FIND(%s,"%s")),LEN(%s)=0)' % (cell, cell, digits, cell)
    return "IF(ISBLANK(%s),TRUE,IF(ISTEXT(%s),%s,FALSE))" % (cell, cell, text)


def _indicator_value(cell):
    """The indicator's number, for a valid indicator cell."""
    return "IF(LEN(%s)=0,0,VALUE(%s))" % (cell, cell)


def gtin_remark(gtin, indicator):
    """Why the row gives no GTIN-14; empty when it does (or when the GTIN cell is empty)."""
    length = "LEN(%s)" % gtin
    expected_check = _check_digit(_padded14(gtin))
    return _refusal(gtin, MSG_NOT_TEXT_GTIN, [
        ("NOT(%s)" % _only_digits(gtin), _text(MSG_DIGITS_ONLY)),
        ("NOT(OR(%s=8,%s=12,%s=13,%s=14))" % (length, length, length, length),
         _text(MSG_GTIN_LENGTH)),
        ("VALUE(RIGHT(%s,1))<>%s" % (gtin, expected_check),
         "%s&%s" % (_text(MSG_WRONG_CHECK), expected_check)),
        ("NOT(%s)" % _indicator_valid(indicator), _text(MSG_INDICATOR)),
        ("AND(%s=14,NOT(%s))" % (length, _indicator_empty(indicator)),
         _text(MSG_INDICATOR_GTIN14)),
    ])


def gtin14(gtin, indicator, remark):
    """The GTIN-14 of a good row: a GTIN-14 as it is; else the indicator D, the GTIN without its
    check digit padded to 12 digits, and a new check digit. Only the first digit differs from the
    padded GTIN (0 there, weight 3), so the new check digit is the GTIN's own minus 3 D, mod 10."""
    d = _indicator_value(indicator)
    built = "%s&MID(%s,2,12)&MOD(VALUE(RIGHT(%s,1))-3*%s,10)" % (d, _padded14(gtin), gtin, d)
    return 'IF(%s<>"","",IF(LEN(%s)=0,"",IF(LEN(%s)=14,%s,%s)))' % (
        remark, gtin, gtin, gtin, built)


def itf14_code(codes, gtin14_cell):
    """ITF-14 code string of the GTIN-14 column; empty where that is empty."""
    pairs = "&".join(_pair(codes, gtin14_cell, p) for p in range(1, 14, 2))
    return 'IF(LEN(%s)<>14,"",UNICHAR(%d)&%s&UNICHAR(%d))' % (gtin14_cell, codes.start, pairs,
                                                              codes.stop)


# ---------------------------------------------------------------------------------------------
# The ITF sheet: digits in A, code string in B, remark in C.


def general_remark(cell, max_digits=GENERAL_MAX_DIGITS):
    return _refusal(cell, MSG_NOT_TEXT_DIGITS, [
        ("NOT(%s)" % _only_digits(cell), _text(MSG_DIGITS_ONLY)),
        ("MOD(LEN(%s),2)=1" % cell, _text(MSG_EVEN)),
        ("LEN(%s)>%d" % (cell, max_digits), _text(MSG_TOO_LONG)),
    ])


def general_code(codes, cell, remark, max_digits=GENERAL_MAX_DIGITS):
    """ITF code string of an even number of digits, 2 to max_digits, whose remark is empty."""
    pairs = [_pair(codes, cell, 1)]
    for position in range(3, max_digits, 2):
        pairs.append('IF(LEN(%s)>%d,%s,"")' % (cell, position - 1, _pair(codes, cell, position)))
    code = "UNICHAR(%d)&%s&UNICHAR(%d)" % (codes.start, "&".join(pairs), codes.stop)
    return 'IF(%s<>"","",IF(LEN(%s)=0,"",%s))' % (remark, cell, code)


# ---------------------------------------------------------------------------------------------
# File formats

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
