// Windows-1252 (cp1252), the code page of Excel's CSV files on Western European Windows: the
// bytes 0x80-0x9F as Windows maps them (the five it leaves undefined as the C1 controls of the
// same value, as Windows' own conversion does, so that every byte comes back as it was), the
// rest as Latin-1.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "utf8.h"

namespace itfcode {

// The character of a cp1252 byte.
char32_t Cp1252ToUnicode(unsigned char byte);
// The cp1252 byte of a character, or -1 when cp1252 has none.
int UnicodeToCp1252(char32_t c);

using itf::AppendUtf8;

// The UTF-8 sequence that begins at `text[at]`: its character and length, or length 0 when
// the bytes there are no valid UTF-8 (a lone continuation byte, an overlong form, a surrogate,
// beyond U+10FFFF, or cut short by the end of `text`).
struct Utf8Char {
    char32_t c = 0;
    std::size_t length = 0;
};
Utf8Char DecodeUtf8(std::string_view text, std::size_t at);

}  // namespace itfcode
