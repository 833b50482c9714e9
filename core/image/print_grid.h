// A symbol on a printer's grid of dots: the module a whole number of dots, and every bar, space
// and bearer edge on a dot, as the PNG, the ZPL label and the printer-true PDF all draw it.
#pragma once

#include <vector>

#include "symbol_layout.h"

namespace itf {

inline constexpr double kMmPerInch = 25.4;

// The module in whole dots at `dpi` for a module of `moduleMm`: the nearest whole number, at
// least one, and where `gs1Limits` holds never under GS1's 0.495 mm (raised to the next dot).
int DotsPerModule(double moduleMm, int dpi, bool gs1Limits);

// A dark rectangle in dots from the picture's top left corner; right and bottom excluded.
struct DotBox {
    long left = 0;
    long top = 0;
    long right = 0;
    long bottom = 0;
};

struct DotSymbol {
    long width = 0;  // the whole picture, light margins included
    long height = 0;
    std::vector<DotBox> bars;     // from left to right, the bar width reduction taken off
    std::vector<DotBox> bearers;  // as SymbolLayout::bearers

    bool empty() const { return bars.empty(); }
};

// The bars and bearers of `layout` in whole dots at `dotsPerModule`, exactly the dots DrawRaster
// paints: each edge on the nearest dot, and every bar `barReductionDots` narrower, half at each
// edge (the odd dot at the right edge). Empty when the layout is, or a bar would keep no dot.
DotSymbol ToDots(const SymbolLayout& layout, int dotsPerModule, int barReductionDots);

}  // namespace itf
