// The bytes a code string is written as. Each byte of a code string stands for the character
// U+00nn (nn 21..7E and C3..CA), which every output encoding can carry.
#pragma once

#include <cstddef>
#include <string_view>

namespace itfcode {

enum class Encoding { kUtf8, kUtf16Le, kCp1252 };

// Writes `latin1` (bytes standing for U+0000..U+00FF) to `out`, which has room for
// 2 * latin1.size() bytes, in `encoding`; returns the number of bytes written.
std::size_t EncodeInto(std::string_view latin1, Encoding encoding, char* out);

}  // namespace itfcode
