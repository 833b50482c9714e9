"""Reads the symbol from the encoder's headers: element widths, start and stop patterns, quiet
zone, the ITF-14 proportions, the start, stop and pair codes, and the version.

Everything the fonts draw comes from these headers, so the fonts and the encoder cannot drift
apart. A table the fonts cannot draw is refused with an ElementTableError that says why.
"""

import re
from dataclasses import dataclass


class ElementTableError(ValueError):
    """The headers describe a symbol the fonts cannot draw."""


@dataclass(frozen=True)
class Symbol:
    digits: list  # ten rows of five widths in modules
    start: list  # bar, space, bar, space
    stop: list  # bar, space, bar
    quiet_modules: int
    itf14_bar_modules: int
    bearer_modules: int
    text_digit_modules: int
    text_clearance_modules: int
    start_code: int
    stop_code: int
    pair_gap: int  # itf::PairCode: values below the gap add pair_low, the others pair_high
    pair_low: int
    pair_high: int

    @property
    def pair_modules(self):
        return 2 * sum(self.digits[0])

    def pair_code(self, value):
        """The character code of pair value 00..99, as itf::PairCode gives it."""
        return value + (self.pair_low if value < self.pair_gap else self.pair_high)


@dataclass(frozen=True)
class Version:
    major: int
    minor: int
    text: str  # "2.00"


def _constant(text, name):
    m = re.search(r"\b%s\s*=\s*(-?\d+)\s*;" % name, text)
    if not m:
        raise ElementTableError("no `%s = <number>;` in the header" % name)
    return int(m.group(1))


def _parse_widths(text):
    enum = re.search(r"enum\s+Element\b[^{]*\{\s*N\s*=\s*(-?\d+)\s*,\s*W\s*=\s*(-?\d+)\s*\}", text)
    if not enum:
        raise ElementTableError("no `enum Element { N = .., W = .. }` in the header")
    narrow, wide = int(enum.group(1)), int(enum.group(2))
    if narrow < 1:
        raise ElementTableError("a narrow element must be at least one module wide, N = %d" % narrow)
    # Scanners tell wide from narrow when the ratio is 2:1 to 3:1; the fonts draw whole modules.
    if not 2 * narrow <= wide <= 3 * narrow:
        raise ElementTableError(
            "a wide element must be 2 to 3 times a narrow one, got N = %d, W = %d" % (narrow, wide))
    return {"N": narrow, "W": wide}


def _parse_pair_code(text):
    m = re.search(r"pairValue\s*<\s*(\d+)\s*\?\s*pairValue\s*\+\s*(\d+)"
                  r"\s*:\s*pairValue\s*\+\s*(\d+)", text)
    if not m:
        raise ElementTableError("no `pairValue < G ? pairValue + L : pairValue + H` (itf::PairCode)"
                                " in the encoder header")
    return tuple(int(g) for g in m.groups())


def parse_symbol(elements_text, encoder_text):
    width = _parse_widths(elements_text)

    def widths(body, what):
        names = [name.strip() for name in body.split(",") if name.strip()]
        if not names or any(name not in width for name in names):
            raise ElementTableError("%s: expected a list of N and W, got {%s}" % (what, body.strip()))
        return [width[name] for name in names]

    rows = re.findall(r"^\s*\{([^{}\n]*)\}\s*,\s*//\s*(\d+)\s*$", elements_text, re.MULTILINE)
    if [int(d) for _, d in rows] != list(range(10)):
        raise ElementTableError("expected ten digit rows `{N, N, W, W, N},  // 0` for 0 to 9 in order,"
                                " found rows for %s" % [int(d) for _, d in rows])
    digits = [widths(body, "digit %s" % d) for body, d in rows]
    for value, row in enumerate(digits):
        if len(row) != 5 or row.count(width["W"]) != 2:
            raise ElementTableError("digit %d must have five elements, two of them wide: %s"
                                    % (value, row))
    if len({tuple(row) for row in digits}) != 10:
        raise ElementTableError("two digits have the same elements: a scanner could not tell them apart")

    def pattern(name, count):
        m = re.search(r"\b%s\s*\[\s*\]\s*=\s*\{([^}]*)\}" % name, elements_text)
        if not m:
            raise ElementTableError("no %s[] in the header" % name)
        result = widths(m.group(1), name)
        if len(result) != count:
            raise ElementTableError("%s must have %d elements, has %d" % (name, count, len(result)))
        return result

    pair_gap, pair_low, pair_high = _parse_pair_code(encoder_text)
    symbol = Symbol(
        digits=digits,
        start=pattern("kStartElements", 4),
        stop=pattern("kStopElements", 3),
        quiet_modules=_constant(elements_text, "kQuietZoneModules"),
        itf14_bar_modules=_constant(elements_text, "kItf14BarModules"),
        bearer_modules=_constant(elements_text, "kBearerModules"),
        text_digit_modules=_constant(elements_text, "kTextDigitModules"),
        text_clearance_modules=_constant(elements_text, "kTextClearanceModules"),
        start_code=_constant(encoder_text, "kStartCode"),
        stop_code=_constant(encoder_text, "kStopCode"),
        pair_gap=pair_gap, pair_low=pair_low, pair_high=pair_high,
    )
    if symbol.pair_modules != 18:
        raise ElementTableError("a pair must be 18 modules wide (half of the 36-module em), is %d"
                                % symbol.pair_modules)
    checks = [
        (symbol.quiet_modules >= 10, "kQuietZoneModules must be at least 10"),
        (symbol.itf14_bar_modules > 0, "kItf14BarModules must be positive"),
        (symbol.bearer_modules > 0, "kBearerModules must be positive"),
        (symbol.text_digit_modules >= 5, "kTextDigitModules must be at least 5 to stay legible"),
        (symbol.text_clearance_modules >= 1, "kTextClearanceModules must be at least 1"),
        # Two digits sit under each pair, and the text may not outgrow a line.
        (symbol.text_digit_modules <= 14, "kTextDigitModules must be at most 14"),
    ]
    for ok, message in checks:
        if not ok:
            raise ElementTableError(message)
    pair_codes = {symbol.pair_code(value) for value in range(100)}
    if len(pair_codes) != 100 or not all(33 <= code <= 255 for code in pair_codes):
        raise ElementTableError("itf::PairCode must give 100 different codes from 33 to 255")
    for name in ("start_code", "stop_code"):
        code = getattr(symbol, name)
        if not 33 <= code <= 255 or code in pair_codes:
            raise ElementTableError("%s %d must be a character code from 33 to 255 that no pair uses"
                                    % (name, code))
    if symbol.start_code == symbol.stop_code:
        raise ElementTableError("start and stop share the code %d" % symbol.start_code)
    return symbol


def parse_version(text):
    numbers = {}
    for part in ("MAJOR", "MINOR"):
        m = re.search(r"#define\s+CODBAR_VERSION_%s\s+(\d+)" % part, text)
        if not m:
            raise ElementTableError("no CODBAR_VERSION_%s in the version header" % part)
        numbers[part] = int(m.group(1))
    m = re.search(r'#define\s+CODBAR_VERSION_TEXT\s+"([^"]+)"', text)
    if not m:
        raise ElementTableError("no CODBAR_VERSION_TEXT in the version header")
    return Version(numbers["MAJOR"], numbers["MINOR"], m.group(1))
