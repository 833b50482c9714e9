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

// Reused from text to text, so that encoding allocates nothing once the buffers have grown.
// The views stay valid until the next EncodeLine with this result (and `digits` while the text
// lives).
struct LineResult {
    LineStatus status = LineStatus::kBlank;
    std::string_view digits;  // the digits encoded, check digit included (kEncoded)
    std::string_view code;    // the code string, one byte per character U+00nn (kEncoded)
    std::size_t column = 0;   // where the refusal is, in characters from 1; 0 for the whole text
    std::string reason;       // why the text was refused (kRefused)

    std::vector<char> digitStore;  // the text with its check digit
    std::vector<char> codeStore;
};

// Checks and encodes `text`, which holds no line end. An empty text is blank; any other text
// gets its code string or a reason.
void EncodeLine(std::string_view text, Mode mode, LineResult& result);

}  // namespace itfcode
