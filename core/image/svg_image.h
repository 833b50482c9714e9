// An SVG 1.1 image of one ITF symbol, drawn from its layout.
#pragma once

#include <string>
#include <string_view>

#include "byte_sink.h"
#include "symbol_layout.h"

namespace itfcode {

// Writes the image of `digits` (an even number of digits 0-9, check digit included) to `out`, a
// few dozen kilobytes at a time. Lengths inside are in modules; the width and height attributes
// give the size in mm. False, with nothing written, when the layout is empty; false when `out`
// refuses a piece.
bool WriteSvgImage(std::string_view digits, const itf::SymbolStyle& style, itf::ByteSink& out);

// The same image whole.
std::string SvgImage(std::string_view digits, const itf::SymbolStyle& style);

}  // namespace itfcode
