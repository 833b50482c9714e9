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

// NUL bytes between the characters: UTF-16 read as bytes, which is how a file saved as
// "Unicode" without its byte-order mark looks.
bool LooksLikeUtf16(std::string_view text) {
    std::size_t nul = 0;
    for (const char c : text) nul += c == '\0' ? 1 : 0;
    return text.size() >= 4 && 2 * nul + 1 >= text.size();
}

// A number as a spreadsheet shows or exports a long one: 1.40064E+13, 1,40064E+13, 4E+12. Its
// digits past the first few are gone; only the source file has them.
bool LooksLikeExponentForm(std::string_view text) {
    const auto digit = [&](std::size_t i) {
        return i < text.size() && text[i] >= '0' && text[i] <= '9';
    };
    std::size_t i = 0;
    if (!digit(i++))
        return false;
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        for (++i; digit(i); ++i) {
        }
    }
    if (i >= text.size() || (text[i] != 'E' && text[i] != 'e'))
        return false;
    if (++i < text.size() && text[i] == '+')
        ++i;
    const std::size_t exponent = i;
    for (; digit(i); ++i) {
    }
    return i == text.size() && i > exponent && i - exponent <= 2;
}

}  // namespace

std::string NotADigitReason(std::string_view text, std::size_t position) {
    std::string reason = DescribeCharacter(text, position) + " is not a digit 0-9";
    if (text[position] == '\0' && LooksLikeUtf16(text)) {
        reason +=
            " (the input looks like UTF-16 without its byte-order mark: save it as UTF-8, or as "
            "UTF-16 with the mark)";
    } else if (LooksLikeExponentForm(text)) {
        reason +=
            " (a number in exponent form, as a spreadsheet shows a long code: its last digits are "
            "lost; format the column as text and export it again)";
    }
    return reason;
}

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
