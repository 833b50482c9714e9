// An SVG 1.1 image of one ITF symbol, drawn from the element table.
#pragma once

#include <string>
#include <string_view>

namespace itfcode {

struct SvgStyle {
    double moduleMm = 0.33;  // width of a narrow element
    bool bearer = false;     // the bearer frame around the bars and their quiet zones
    bool text = false;       // the digits under the bars, as OCR-B outlines
};

// The image of `digits` (an even number of digits 0-9, check digit included). Lengths inside are
// in modules; the width and height attributes give the size in mm.
std::string SvgImage(std::string_view digits, const SvgStyle& style);

}  // namespace itfcode
