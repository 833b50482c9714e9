// The geometry of one ITF symbol, for every picture of it: itfcode's SVG and PNG images, the
// window's "Copy picture" and the web package's label PDF all draw these rectangles and digits,
// so that they show the same symbol.
#pragma once

#include <string_view>
#include <vector>

#include "itf_elements.h"

namespace itf {

// How the symbol is drawn. Lengths are in modules (the width of a narrow element); `moduleMm`
// gives the size of a module, for the sizes in mm.
struct SymbolStyle {
    double moduleMm = 0.33;
    double barHeightModules = kItf14BarModules;
    // Light margin before the start and after the stop pattern (inside the frame, if any).
    double quietZoneModules = kQuietZoneModules;
    // The bearer frame around the bars and their quiet zones, and its thickness on all four sides.
    bool bearer = false;
    double bearerModules = kBearerModules;
    // Only the top and bottom bearer bars, no sides: what GS1 allows on labels (the full frame is
    // for printing plates). The symbol keeps its size; the sides are light.
    bool bearerBarsOnly = false;
    // The digits under the bars as OCR-B outlines (core/image/ocrb_digits.h).
    bool text = false;
    // Taken off the width of every bar, half at each edge, to make up for the ink's spread; the
    // spaces grow by as much. Bearers keep their size.
    double barReductionModules = 0;
};

// A dark rectangle: x to the right and y downwards from the picture's top left corner, in modules.
struct LayoutRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// One digit of the clear text: the outline itf::ocrb::kDigitPaths[digit - '0'] (font units,
// y upwards) scaled by SymbolLayout::digitScale, with its origin, the left end of its advance on
// the baseline, at (x, baseline).
struct LayoutDigit {
    char digit = '0';
    double x = 0;
    double baseline = 0;
};

struct SymbolLayout {
    double moduleMm = 0;
    // The whole picture, light margins included; its background is light.
    double width = 0;
    double height = 0;
    std::vector<LayoutRect> bars;     // from left to right
    std::vector<LayoutRect> bearers;  // top, bottom, left, right (not with bars only); none without
    std::vector<LayoutDigit> digits;  // the clear text, from left to right; none without it
    double digitScale = 0;            // modules per font unit of the outlines
    // The band the clear text's ink lies in (none without it): from the top of the digits,
    // kTextClearanceModules under the bars or the frame, to the bottom of their round strokes,
    // a little under the baseline. The digits are kTextDigitModules from top to baseline, unless
    // shrunk to fit the symbol's width.
    double textTop = 0;
    double textHeight = 0;

    bool empty() const { return bars.empty(); }
    double WidthMm() const { return width * moduleMm; }
    double HeightMm() const { return height * moduleMm; }
};

// Lays out the symbol of `digits`, an even number of digits 0-9 (a check digit included).
// Anything else, or a style that leaves no bar (a reduction of a module or more, a length under
// zero), gives an empty layout.
SymbolLayout LayOutSymbol(std::string_view digits, const SymbolStyle& style);

}  // namespace itf
