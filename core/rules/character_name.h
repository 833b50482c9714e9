// Names a character of an input line for a message, whatever its bytes.
#pragma once

#include <string>
#include <string_view>

namespace itfcode {

// Describes the character that begins at `text[position]`:
//   'a'                       a printable ASCII character
//   'é' (U+00E9)              any other printable character, decoded from UTF-8
//   U+0009 (control)          a control character (C0, DEL, C1), which would not show
//   byte 0xFF (not UTF-8)     a byte that does not begin a valid UTF-8 sequence
std::string DescribeCharacter(std::string_view text, std::size_t position);

}  // namespace itfcode
