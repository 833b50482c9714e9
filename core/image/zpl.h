// Labels in ZPL, the language of most thermal carton-label printers: one ^XA...^XZ label a code,
// sized to the label stock, the symbol centred at its size in whole printer dots.
//
// The bars, the bearers and the quiet zones are ^GB boxes from the one dot layout (print_grid.h),
// not the printer's own ^B2: the bar width reduction, the frame and GS1's quiet zones are then
// ours, dot for dot as in the PNG, whatever the printer's firmware does with ^BY ratios. The clear
// text is a ^GF graphic of our OCR-B digits, cut from the raster the PNG is drawn from: ZPL's
// resident OCR-B (font E) comes in fixed bitmap sizes that do not fit the layout's digits.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "symbol_layout.h"

namespace itf {

// A roll of labels: the width across the print head and the length along the feed, in mm.
struct ZplStock {
    const char* id;  // "4x6in"
    double widthMm;
    double lengthMm;
};

// The stocks offered by name, the usual thermal shipping and carton labels.
inline constexpr ZplStock kZplStocks[] = {
    {"4x6in", 101.6, 152.4},
    {"4x2in", 101.6, 50.8},
    {"100x150mm", 100, 150},
    {"100x50mm", 100, 50},
};

// The resolutions of ZPL printers: 8, 12 and 24 dots a mm.
inline constexpr int kZplDpis[] = {203, 300, 600};
bool IsZplDpi(int dpi);

struct ZplSettings {
    SymbolStyle style;  // at the module drawn: every length a whole number of dots
    int dpi = 203;
    int dotsPerModule = 4;
    int barReductionDots = 0;
    double labelWidthMm = 101.6;
    double labelLengthMm = 152.4;
};

// Writes labels one after the other; it keeps the clear text's digit pictures it has cut, as
// every label of a run puts its digits at the same places.
class ZplWriter {
  public:
    explicit ZplWriter(const ZplSettings& settings);

    // Appends the ^XA...^XZ label of `digits` (an even number of digits, check digit included)
    // to `out`; or appends nothing and returns false, the reason in `whyNot`, when it cannot be
    // drawn or is larger than the label.
    bool Label(std::string_view digits, std::string& out, std::string& whyNot);

  private:
    struct DigitPicture {
        bool cut = false;
        long x = 0, y = 0;  // its top left corner in the symbol, dots
        std::string field;  // ^GFA,... the hexadecimal rows, then ^FS and the line end
    };
    const DigitPicture& Digit(const SymbolLayout& layout, std::size_t position);

    ZplSettings settings_;
    std::vector<DigitPicture> digits_;  // by position * 10 + digit
};

}  // namespace itf
