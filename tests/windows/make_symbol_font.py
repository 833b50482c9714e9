"""Makes a stand-in for a barcode font that users install: the program's own font renamed and
turned into a symbol-charset font, whose character map puts code n at U+F000 + n.

    make_symbol_font.py SOURCE.ttf OUT.ttf "Family Name"
"""
import sys

from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._c_m_a_p import cmap_format_4


def main(source, out, family):
    font = TTFont(source)
    codes = font.getBestCmap()
    symbol = cmap_format_4(4)
    symbol.platformID, symbol.platEncID, symbol.language = 3, 0, 0
    symbol.cmap = {0xF000 + code: glyph for code, glyph in codes.items() if code < 0x100}
    font["cmap"].tables = [symbol]

    os2 = font["OS/2"]
    os2.ulCodePageRange1 = 1 << 31  # symbol character set
    os2.ulUnicodeRange1 = os2.ulUnicodeRange2 = os2.ulUnicodeRange3 = os2.ulUnicodeRange4 = 0
    os2.usFirstCharIndex, os2.usLastCharIndex = min(symbol.cmap), max(symbol.cmap)

    name = font["name"]
    postscript = "".join(c for c in family if c.isascii() and c.isalnum())
    for record in list(name.names):
        if record.nameID in (1, 4, 16):
            name.setName(family, record.nameID, record.platformID, record.platEncID, record.langID)
        elif record.nameID == 6:
            name.setName(postscript, 6, record.platformID, record.platEncID, record.langID)
    font.save(out)


if __name__ == "__main__":
    main(*sys.argv[1:4])
