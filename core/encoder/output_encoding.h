// The bytes a code string is written as. Each byte of a code string stands for the character
// U+00nn (nn 21..7E and C3..CA), which every output encoding can carry.
#pragma once

#include "itf_encoder.h"

namespace itfcode {

enum class Encoding { kUtf8, kUtf16Le, kCp1252 };

// How the input is read (--input-encoding): kAuto finds it.
enum class InputEncoding { kAuto, kUtf8, kUtf16, kCp1252 };

// How the characters of code strings (and the line end) are written in `encoding`.
const itf::CodeCharset& CharsetOf(Encoding encoding);

}  // namespace itfcode
