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

// Why `text` is refused at `position`, its first byte that is no ASCII digit: "'a' is not a digit
// 0-9", and what happened to the digits where that shows: a spreadsheet's number in exponent
// form (1.40064E+13: digits lost), or UTF-16 read as bytes.
std::string NotADigitReason(std::string_view text, std::size_t position);

}  // namespace itfcode
