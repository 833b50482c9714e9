"""The four families: where each draws its bars, bearer frame and clear text, in font units.

The module is 1/36 em (50 units of 1800), so a pair of digits is half an em wide in every family.
"""

from dataclasses import dataclass

UNITS_PER_EM = 1800
MODULE = UNITS_PER_EM // 36

# The horizontal bearers of each glyph run this far past its advance into its neighbours, so
# that glyphs placed at fractional positions still join without a light hairline between them.
BEARER_OVERLAP_MODULES = 1

# Clear text: each digit in its half of the pair, with at least this gap to the next digit.
TEXT_GAP_MODULES = 1


@dataclass(frozen=True)
class Family:
    name: str
    ps_name: str
    file_name: str
    framed: bool
    text: bool


FAMILIES = [
    Family("Barlab ITF", "BarlabITF", "BarlabITF.ttf", framed=False, text=False),
    Family("Barlab ITF Text", "BarlabITFText", "BarlabITFText.ttf", framed=False, text=True),
    Family("Barlab ITF-14", "BarlabITF14", "BarlabITF14.ttf", framed=True, text=False),
    Family("Barlab ITF-14 Text", "BarlabITF14Text", "BarlabITF14Text.ttf", framed=True, text=True),
]


@dataclass(frozen=True)
class Geometry:
    """Heights in font units; bearer_* only in the framed families."""

    bar_bottom: int
    bar_top: int
    text_bottom: int
    text_height: int
    frame_bottom: int
    frame_top: int
    bearer: int
    ascent: int
    descent: int


# The plain family keeps the proportions it has always had: bars 0.8 em tall on the baseline, and
# a line of exactly one em (0.9 above, 0.1 below) for the program's preview box.
PLAIN_BAR_TOP = 1440
PLAIN_ASCENT = 1620
PLAIN_DESCENT = 180
# The Text family fits its bars and text into the same line.
TEXT_BAR_TOP = 1600
TEXT_MIN_BAR_MODULES = 15


def geometry(family, symbol):
    text = symbol.text_digit_modules * MODULE if family.text else 0
    above_text = (symbol.text_digit_modules + symbol.text_clearance_modules) * MODULE if family.text else 0
    if not family.framed:
        bar_top = TEXT_BAR_TOP if family.text else PLAIN_BAR_TOP
        if bar_top - above_text < TEXT_MIN_BAR_MODULES * MODULE:
            raise ValueError("the text and its clearance leave bars of %d modules in %s, fewer than %d"
                             % ((bar_top - above_text) // MODULE, family.name, TEXT_MIN_BAR_MODULES))
        return Geometry(bar_bottom=above_text, bar_top=bar_top, text_bottom=0, text_height=text,
                        frame_bottom=0, frame_top=0, bearer=0,
                        ascent=PLAIN_ASCENT, descent=PLAIN_DESCENT)
    bearer = symbol.bearer_modules * MODULE
    bar_bottom = above_text + bearer
    bar_top = bar_bottom + symbol.itf14_bar_modules * MODULE
    frame_top = bar_top + bearer
    # One module of room above the top bearer and below the baseline, so that no renderer's
    # rounding of the line puts the frame's outer edge outside the text cell.
    return Geometry(bar_bottom=bar_bottom, bar_top=bar_top, text_bottom=0, text_height=text,
                    frame_bottom=above_text, frame_top=frame_top, bearer=bearer,
                    ascent=frame_top + MODULE, descent=MODULE)
