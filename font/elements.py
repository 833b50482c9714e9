"""The symbol as the fonts draw it: element widths, start and stop patterns, quiet zones, the
ITF-14 proportions, the start, stop and pair codes, and the version, taken from the tables the
compiler sees (scripts/codbar_tables.py), so the fonts and the encoder cannot drift apart. A table
the fonts cannot draw is refused with an ElementTableError that says why.
"""

import sys
from dataclasses import dataclass
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "scripts"))
import codbar_tables  # noqa: E402


class ElementTableError(ValueError):
    """The headers describe a symbol the fonts cannot draw."""


@dataclass(frozen=True)
class Symbol:
    digits: list  # ten rows of five widths in modules
    start: list  # bar, space, bar, space
    stop: list  # bar, space, bar
    quiet_modules: int
    itf14_quiet_modules: int  # inside the bearer frame
    itf14_bar_modules: int
    bearer_modules: int
    text_digit_modules: int
    text_clearance_modules: int
    start_code: int
    stop_code: int
    pair_ranges: tuple  # itf::PairCode as runs (first value, last value, offset)

    @property
    def pair_modules(self):
        return 2 * sum(self.digits[0])

    def pair_code(self, value):
        """The character code of pair value 00..99, as itf::PairCode gives it."""
        return next(value + offset for first, last, offset in self.pair_ranges if first <= value <= last)


@dataclass(frozen=True)
class Version:
    major: int
    minor: int
    text: str  # "2.00"


def _widths(tables, name, count):
    widths = tables[name]
    if len(widths) != count or any(w not in (tables["narrow"], tables["wide"]) for w in widths):
        raise ElementTableError("%s must be %d elements, each N or W, got %s" % (name, count, widths))
    return list(widths)


def symbol_from_tables(tables):
    """The Symbol of the tables codbar_tables.load() returns, or ElementTableError."""
    narrow, wide = tables["narrow"], tables["wide"]
    if narrow < 1:
        raise ElementTableError("a narrow element must be at least one module wide, N = %d" % narrow)
    # Scanners tell wide from narrow when the ratio is 2:1 to 3:1; the fonts draw whole modules.
    if not 2 * narrow <= wide <= 3 * narrow:
        raise ElementTableError(
            "a wide element must be 2 to 3 times a narrow one, got N = %d, W = %d" % (narrow, wide))
    digits = tables["digits"]
    if len(digits) != 10:
        raise ElementTableError("expected ten digit rows in kDigitElements, found %d" % len(digits))
    for value, row in enumerate(digits):
        if len(row) != 5 or row.count(wide) != 2 or row.count(narrow) != 3:
            raise ElementTableError("digit %d must have five elements, two of them wide: %s"
                                    % (value, row))
    if len({tuple(row) for row in digits}) != 10:
        raise ElementTableError("two digits have the same elements: a scanner could not tell them apart")
    ranges = tuple(codbar_tables.pair_code_ranges(tables))
    symbol = Symbol(
        digits=[list(row) for row in digits],
        start=_widths(tables, "start", 4),
        stop=_widths(tables, "stop", 3),
        quiet_modules=tables["quiet_zone_modules"],
        itf14_quiet_modules=tables["itf14_quiet_zone_modules"],
        itf14_bar_modules=tables["itf14_bar_modules"],
        bearer_modules=tables["bearer_modules"],
        text_digit_modules=tables["text_digit_modules"],
        text_clearance_modules=tables["text_clearance_modules"],
        start_code=tables["start_code"],
        stop_code=tables["stop_code"],
        pair_ranges=ranges,
    )
    if symbol.pair_modules != 18:
        raise ElementTableError("a pair must be 18 modules wide (half of the 36-module em), is %d"
                                % symbol.pair_modules)
    # Limits the fonts can draw: TrueType coordinates are 16-bit and glyphs beyond a few em tall
    # break the line layout of office programs; the bearer reaches GS1's 4.83 mm from a module of
    # 0.25 mm at 20 modules.
    checks = [
        (10 <= symbol.quiet_modules <= 40, "kQuietZoneModules must be from 10 to 40, is %d"
         % symbol.quiet_modules),
        (symbol.quiet_modules <= symbol.itf14_quiet_modules <= 40,
         "kItf14QuietZoneModules must be from kQuietZoneModules (%d) to 40, is %d"
         % (symbol.quiet_modules, symbol.itf14_quiet_modules)),
        (20 <= symbol.itf14_bar_modules <= 200, "kItf14BarModules must be from 20 to 200, is %d"
         % symbol.itf14_bar_modules),
        (1 <= symbol.bearer_modules <= 20, "kBearerModules must be from 1 to 20, is %d"
         % symbol.bearer_modules),
        (symbol.text_digit_modules >= 5, "kTextDigitModules must be at least 5 to stay legible"),
        (symbol.text_clearance_modules >= 1, "kTextClearanceModules must be at least 1"),
        # Two digits sit under each pair, and the text may not outgrow a line.
        (symbol.text_digit_modules <= 14, "kTextDigitModules must be at most 14"),
        (symbol.text_clearance_modules <= 20, "kTextClearanceModules must be at most 20"),
    ]
    for ok, message in checks:
        if not ok:
            raise ElementTableError(message)
    return symbol


def version_from_tables(tables):
    v = tables["version"]
    return Version(v["major"], v["minor"], v["text"])
