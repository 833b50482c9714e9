// A PNG image of one ITF symbol at a printer's resolution, drawn from its layout.
#pragma once

#include <string>
#include <string_view>

#include "image_settings.h"

namespace itfcode {

// The PNG file of `digits` (an even number of digits 0-9, check digit included), or no bytes
// and the reason in `whyNot` when the picture would have too many pixels.
std::string PngImage(std::string_view digits, const PngSettings& png, std::string& whyNot);

}  // namespace itfcode
