#include "character_name.h"

#include <cstdint>
#include <cstdio>

namespace itfcode {
namespace {

// Decodes one UTF-8 sequence at the start of `s`: returns its length and sets `codePoint`, or
// returns 0 when the bytes are not well-formed UTF-8 (overlong forms, surrogates, past U+10FFFF).
std::size_t DecodeUtf8(std::string_view s, char32_t& codePoint) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t lowest = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1Fu, lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0Fu, lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07u, lowest = 0x10000;
    } else {
        return 0;
    }
    if (s.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (byte(i) & 0x3Fu);
    }
    if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    codePoint = value;
    return length;
}

std::string CodePointName(char32_t codePoint) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
    return name;
}

}  // namespace

std::string DescribeCharacter(std::string_view text, std::size_t position) {
    const std::string_view rest = text.substr(position);
    char32_t codePoint = 0;
    const std::size_t length = rest.empty() ? 0 : DecodeUtf8(rest, codePoint);
    if (length == 0) {
        char name[32];
        std::snprintf(name, sizeof name, "byte 0x%02X (not UTF-8)",
                      rest.empty() ? 0u : static_cast<unsigned char>(rest[0]));
        return name;
    }
    if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0)) {
        return CodePointName(codePoint) + " (control)";
    }
    std::string shown(1, '\'');
    shown.append(rest.substr(0, length));
    shown += '\'';
    if (codePoint < 0x80) {
        return shown;
    }
    return shown + " (" + CodePointName(codePoint) + ")";
}

}  // namespace itfcode
