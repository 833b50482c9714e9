// One input text (a line or an argument) checked and turned into its code string.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "gtin.h"
#include "itf_encoder.h"

namespace itfcode {

enum class Mode {
    kPlain,  // the digits as given: an even number
    kCheck,  // the check digit appended: an odd number of digits
    kItf14,  // 13 digits get their check digit, 14 have theirs verified
    kGtin,   // a GTIN-8, -12, -13 or -14 with its check digit, encoded as its GTIN-14
};

// The modes whose images are ITF-14 symbols, drawn to GS1's sizes unless told otherwise.
constexpr bool IsGs1Mode(Mode mode) { return mode == Mode::kItf14 || mode == Mode::kGtin; }

// How a text is checked: the mode, and for kGtin the indicator digit when one is given.
struct LineRules {
    Mode mode = Mode::kPlain;
    std::optional<int> indicator;
};

enum class LineStatus { kBlank, kEncoded, kRefused };

// Reused from text to text. The views stay valid while the text and the output buffer do.
struct LineResult {
    LineStatus status = LineStatus::kBlank;
    std::string_view text;   // the digits as given (kEncoded)
    char checkDigit = '\0';  // the check digit appended to them, if any (kEncoded)
    bool fromGtin = false;   // kGtin: `gtin14` was encoded, not the text itself (kEncoded)
    std::array<char, kGtin14Digits> gtin14{};
    std::string_view code;   // the code string as written to the output buffer (kEncoded)
    std::size_t column = 0;  // where the refusal is, in characters from 1; 0 for the whole text
    std::string reason;      // why the text was refused (kRefused)

    // How many digits were encoded, check digit included.
    std::size_t DigitCount() const {
        return fromGtin ? kGtin14Digits : text.size() + (checkDigit != '\0' ? 1 : 0);
    }
    // The digits encoded, check digit included: the GTIN-14, or the text and its check digit.
    std::string Digits() const {
        if (fromGtin)
            return std::string(gtin14.data(), gtin14.size());
        std::string digits(text);
        if (checkDigit != '\0')
            digits += checkDigit;
        return digits;
    }
};

// Room the code string of a text of `size` bytes may take in the output buffer: that of its
// digits and a check digit, or of a GTIN-14 made from a shorter GTIN.
constexpr std::size_t CodeRoom(std::size_t size) {
    return 2 * itf::CodeLength(std::max(size + 1, kGtin14Digits));
}

// Checks `text`, which holds no line end, and writes its code string to `out` (CodeRoom bytes)
// with each character as `charset` gives it. An empty text is blank; any other text gets its
// code string or a reason, and then nothing of what was written to `out` counts. With kGtin the
// code string is that of the GTIN-14 (in `result.gtin14`, and what Digits() gives).
void EncodeLine(std::string_view text, const LineRules& rules, const itf::CodeCharset& charset,
                char* out, LineResult& result);
// The same rules as a table by width, for itf::EncodeLines: the widths each mode takes, and how.
// Every other width, and every line that the table's rule refuses, is for EncodeLine, which says
// why. GTINs with an indicator get a new check digit there: none is taken by the table.
constexpr itf::WidthRules WidthRulesOf(const LineRules& rules) {
    using itf::WidthRule;
    itf::WidthRules table{};
    for (std::size_t width = 1; width < table.size(); ++width) {
        switch (rules.mode) {
            case Mode::kPlain:
                table[width] = width % 2 == 0 ? WidthRule::kAsGiven : WidthRule::kStop;
                break;
            case Mode::kCheck:
                table[width] = width % 2 != 0 ? WidthRule::kAppend : WidthRule::kStop;
                break;
            case Mode::kItf14:
                table[width] = width == 13   ? WidthRule::kAppend
                               : width == 14 ? WidthRule::kVerify
                                             : WidthRule::kStop;
                break;
            case Mode::kGtin:
                table[width] = !rules.indicator && (width == 8 || width == 12 || width == 13 ||
                                                    width == kGtin14Digits)
                                   ? WidthRule::kGtin14
                                   : WidthRule::kStop;
                break;
        }
    }
    return table;
}

inline void EncodeLine(std::string_view text, Mode mode, const itf::CodeCharset& charset, char* out,
                       LineResult& result) {
    EncodeLine(text, LineRules{.mode = mode, .indicator = std::nullopt}, charset, out, result);
}

}  // namespace itfcode
