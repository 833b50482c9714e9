// One input text (a line or an argument) checked and turned into its code string.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "itf_encoder.h"

namespace itfcode {

enum class Mode {
    kPlain,  // the digits as given: an even number
    kCheck,  // the check digit appended: an odd number of digits
    kItf14,  // GTIN-14: 13 digits get their check digit, 14 have theirs verified
};

enum class LineStatus { kBlank, kEncoded, kRefused };

// Reused from text to text. The views stay valid while the text and the output buffer do.
struct LineResult {
    LineStatus status = LineStatus::kBlank;
    std::string_view text;   // the digits as given (kEncoded)
    char checkDigit = '\0';  // the check digit appended to them, if any (kEncoded)
    std::string_view code;   // the code string as written to the output buffer (kEncoded)
    std::size_t column = 0;  // where the refusal is, in characters from 1; 0 for the whole text
    std::string reason;      // why the text was refused (kRefused)

    // The digits encoded: the text and its check digit.
    std::string Digits() const {
        std::string digits(text);
        if (checkDigit != '\0')
            digits += checkDigit;
        return digits;
    }
};

// Room the code string of a text of `size` bytes may take in the output buffer.
constexpr std::size_t CodeRoom(std::size_t size) { return 2 * itf::CodeLength(size + 1); }

// Checks `text`, which holds no line end, and writes its code string to `out` (CodeRoom bytes)
// with each character as `charset` gives it. An empty text is blank; any other text gets its
// code string or a reason, and then nothing of what was written to `out` counts.
void EncodeLine(std::string_view text, Mode mode, const itf::CodeCharset& charset, char* out,
                LineResult& result);

}  // namespace itfcode
