#include "character_name.h"

#include <cstdint>
#include <cstdio>

#include "utf8.h"

namespace itfcode {
namespace {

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
    const itf::Utf8Char decoded = rest.empty() ? itf::Utf8Char{} : itf::DecodeUtf8(rest, 0);
    const char32_t codePoint = decoded.c;
    const std::size_t length = decoded.length;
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
