// What GS1 asks of an ITF-14 (GTIN-14) symbol on a carton, and the style that meets it.
#pragma once

#include "symbol_layout.h"

namespace itf {

// The smallest module and bar height GS1 allows for ITF-14 in general distribution.
inline constexpr double kGs1Itf14MinModuleMm = 0.495;
inline constexpr double kGs1Itf14MinBarHeightMm = 31.75;
// The bearer GS1 asks when the symbol is printed onto corrugated board with printing plates.
inline constexpr double kGs1CorrugatedBearerMm = 4.83;

// The bar height of an ITF-14 in whole modules: the element table's kItf14BarModules, or more
// where that falls under GS1's 31.75 mm at `moduleMm`.
int Itf14BarModules(double moduleMm);

// An ITF-14 that meets GS1 at `moduleMm`: the bearer frame, kItf14QuietZoneModules of light
// inside it, bars of Itf14BarModules and the clear text.
SymbolStyle Itf14Style(double moduleMm);

}  // namespace itf
