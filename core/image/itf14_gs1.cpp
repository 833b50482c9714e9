#include "itf14_gs1.h"

#include <algorithm>
#include <cmath>

namespace itf {

int Itf14BarModules(double moduleMm) {
    if (!std::isfinite(moduleMm) || moduleMm <= 0)
        return kItf14BarModules;
    // A hair under the minimum is taken as meeting it, so that 31.75 mm at a module that divides
    // it is not one module taller than it needs to be.
    const double needed = std::ceil(kGs1Itf14MinBarHeightMm / moduleMm - 1e-9);
    return std::max(kItf14BarModules, static_cast<int>(needed));
}

SymbolStyle Itf14Style(double moduleMm) {
    SymbolStyle style;
    style.moduleMm = moduleMm;
    style.barHeightModules = Itf14BarModules(moduleMm);
    style.quietZoneModules = kItf14QuietZoneModules;
    style.bearer = true;
    style.bearerModules = kBearerModules;
    style.text = true;
    return style;
}

}  // namespace itf
