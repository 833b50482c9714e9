// One input text (a line or an argument) checked and turned into its code string.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace itfcode {

enum class Mode {
    kPlain,  // the digits as given: an even number
    kCheck,  // the check digit appended: an odd number of digits
    kItf14,  // GTIN-14: 13 digits get their check digit, 14 have theirs verified
};

enum class LineStatus { kBlank, kEncoded, kRefused };

// Reused from text to text, so that encoding allocates nothing once the buffer has grown. The
// views stay valid until the next EncodeLine with this result (and `text` while the text lives).
struct LineResult {
    LineStatus status = LineStatus::kBlank;
    std::string_view text;   // the digits as given (kEncoded)
    char checkDigit = '\0';  // the check digit appended to them, if any (kEncoded)
    std::string_view code;   // the code string, one byte per character U+00nn (kEncoded)
    std::size_t column = 0;  // where the refusal is, in characters from 1; 0 for the whole text
    std::string reason;      // why the text was refused (kRefused)

    std::vector<char> codeStore;

    // The digits encoded: the text and its check digit.
    std::string Digits() const {
        std::string digits(text);
        if (checkDigit != '\0')
            digits += checkDigit;
        return digits;
    }
};

// Checks and encodes `text`, which holds no line end. An empty text is blank; any other text
// gets its code string or a reason.
void EncodeLine(std::string_view text, Mode mode, LineResult& result);

}  // namespace itfcode
