/*
 * Converts unit by unit, so the output keeps the input's length and positions.
 */
#include "code_text.h"

namespace codbar {

std::string ToEncoderText(std::wstring_view text) {
    std::string out(text.size(), '?');
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] < 0x80) {
            out[i] = static_cast<char>(text[i]);
        }
    }
    return out;
}

std::wstring CodeStringToText(std::string_view code) {
    std::wstring out(code.size(), L'\0');
    for (std::size_t i = 0; i < code.size(); ++i) {
        // Without the unsigned char step, a signed char 0xE9 would widen to U+FFE9 instead of
        // U+00E9.
        out[i] = static_cast<wchar_t>(static_cast<unsigned char>(code[i]));
    }
    return out;
}

}  // namespace codbar
