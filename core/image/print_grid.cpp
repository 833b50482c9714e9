#include "print_grid.h"

#include <algorithm>
#include <cmath>

#include "itf14_gs1.h"

namespace itf {
namespace {

DotBox Snap(const LayoutRect& r, int dotsPerModule) {
    // Edges are rounded, not widths: at 3 dots, x 1.5 and width 1.5 give 5 to 9, where a rounded
    // width would end at 10.
    return {std::lround(r.x * dotsPerModule), std::lround(r.y * dotsPerModule),
            std::lround((r.x + r.width) * dotsPerModule),
            std::lround((r.y + r.height) * dotsPerModule)};
}

}  // namespace

int DotsPerModule(double moduleMm, int dpi, bool gs1Limits) {
    if (!std::isfinite(moduleMm) || moduleMm <= 0 || dpi < 1)
        return 0;
    const double dotsPerMm = dpi / kMmPerInch;
    // At 300 dpi, 0.25 mm is 2.95 dots, so 3; the GS1 limit, 5.85 dots, raises it to 6.
    long dots = std::max(1L, std::lround(moduleMm * dotsPerMm));
    // A hair under a whole dot is taken as that dot, so that a module of exactly 2 dots is not 3.
    if (gs1Limits)
        dots =
            std::max(dots, static_cast<long>(std::ceil(kGs1Itf14MinModuleMm * dotsPerMm - 1e-9)));
    return static_cast<int>(dots);
}

DotSymbol ToDots(const SymbolLayout& layout, int dotsPerModule, int barReductionDots) {
    DotSymbol dots;
    if (layout.empty() || dotsPerModule < 1 || barReductionDots < 0)
        return dots;
    dots.bars.reserve(layout.bars.size());
    for (const LayoutRect& bar : layout.bars) {
        DotBox box = Snap(bar, dotsPerModule);
        box.left += barReductionDots / 2;
        box.right -= barReductionDots - barReductionDots / 2;
        // One vanished bar voids the whole symbol, since the rest would no longer encode the same
        // digits.
        if (box.right - box.left < 1)
            return {};
        dots.bars.push_back(box);
    }
    for (const LayoutRect& bearer : layout.bearers)
        dots.bearers.push_back(Snap(bearer, dotsPerModule));
    dots.width = std::lround(layout.width * dotsPerModule);
    dots.height = std::lround(layout.height * dotsPerModule);
    return dots;
}

}  // namespace itf
