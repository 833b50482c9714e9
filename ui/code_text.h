// Between the window's UTF-16 texts and the encoder's 8-bit texts.
#pragma once

#include <string>
#include <string_view>

namespace codbar {

// The encoder accepts only the digits 0..9. Every other UTF-16 unit becomes a byte that is not a
// digit, so that it is refused as it stands and never narrows into a digit by accident.
std::string ToEncoderText(std::wstring_view text);

// Code n of the code string is the character U+00nn.
std::wstring CodeStringToText(std::string_view code);

}  // namespace codbar
