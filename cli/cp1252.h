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

using itf::DecodeUtf8;
using itf::Utf8Char;

}  // namespace itfcode
