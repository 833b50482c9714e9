// An SVG 1.1 image of one ITF symbol, drawn from its layout.
#pragma once

#include <string>
#include <string_view>

#include "symbol_layout.h"

namespace itfcode {

// The image of `digits` (an even number of digits 0-9, check digit included). Lengths inside are
// in modules; the width and height attributes give the size in mm. Empty when the layout is.
std::string SvgImage(std::string_view digits, const itf::SymbolStyle& style);

}  // namespace itfcode
