// The bytes a code string is written as. Each byte of a code string stands for the character
// U+00nn (nn 21..7E and C3..CA), which every output encoding can carry.
#pragma once

#include <string>
#include <string_view>

namespace itfcode {

enum class Encoding { kUtf8, kUtf16Le, kCp1252 };

// Appends `latin1` (bytes standing for U+0000..U+00FF) to `out` in `encoding`. Only for text
// made of code strings, digits and ASCII: cp1252 has other characters at 0x80..0x9F.
void AppendEncoded(std::string_view latin1, Encoding encoding, std::string& out);

// Appends a line end (LF) in `encoding`.
void AppendLineEnd(Encoding encoding, std::string& out);

// The code string as UTF-8, as messages and SVG titles show it.
std::string CodeStringUtf8(std::string_view code);

}  // namespace itfcode
