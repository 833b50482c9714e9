"""The clear-text digits: OCR-B outlines from Debian's fonts-ocr-b, converted from cubic (CFF) to
quadratic TrueType curves with fontTools' cu2qu and scaled to the text height."""

from pathlib import Path
from struct import error as struct_error

from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont, TTLibError

OCRB_FILE = Path("/usr/share/fonts/opentype/ocr-b/OCRB.otf")

# Largest distance between a cubic curve and its quadratic replacement, in OCR-B units (1/1000 em).
MAX_CURVE_ERROR = 0.5


class OcrbError(Exception):
    """The OCR-B font is missing or is no font with the ten digits."""


class OcrbDigits:
    """Draws the digits 0 to 9 into a pen, all of one height and standing on y = bottom."""

    def __init__(self, path=OCRB_FILE):
        if not path.is_file():
            raise OcrbError("no OCR-B font at %s (Debian package fonts-ocr-b)" % path)
        try:
            self._font = TTFont(str(path))
            self._glyphs = self._font.getGlyphSet()
            cmap = self._font.getBestCmap() or {}
        except (TTLibError, OSError, AssertionError, KeyError, ValueError, struct_error) as e:
            raise OcrbError("%s is not an OpenType font: %s" % (path, e)) from None
        missing = [d for d in "0123456789" if ord(d) not in cmap]
        if missing:
            raise OcrbError("%s has no glyph for the digits %s" % (path, " ".join(missing)))
        self._names = [cmap[ord(str(d))] for d in range(10)]
        low, high = 0, 0
        for name in self._names:
            pen = BoundsPen(self._glyphs)
            self._glyphs[name].draw(pen)
            low, high = min(low, pen.bounds[1]), max(high, pen.bounds[3])
        self._low, self._high = low, high
        # Monospaced: every digit has the same advance.
        self._advance = self._glyphs[self._names[0]].width

    def draw(self, pen, digit, centre_x, bottom, height):
        """Draws `digit` with the centre of its advance at centre_x; the tallest digit is `height`."""
        scale = height / (self._high - self._low)
        dx = centre_x - scale * self._advance / 2
        dy = bottom - scale * self._low
        # CFF outer contours run anticlockwise; TrueType wants them clockwise.
        self._glyphs[self._names[digit]].draw(
            Cu2QuPen(TransformPen(pen, (scale, 0, 0, scale, dx, dy)), MAX_CURVE_ERROR,
                     reverse_direction=True))

    def width(self, height):
        """Advance of a digit drawn `height` tall."""
        return self._advance * height / (self._high - self._low)

    def ink_width(self, height):
        """Widest ink of a digit drawn `height` tall."""
        widest = 0
        for name in self._names:
            pen = BoundsPen(self._glyphs)
            self._glyphs[name].draw(pen)
            widest = max(widest, pen.bounds[2] - pen.bounds[0])
        return widest * height / (self._high - self._low)
