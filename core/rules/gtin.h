// GTINs as GS1 defines them, and the GTIN-14 an ITF-14 carries: a GTIN-8, GTIN-12 or GTIN-13
// goes into a GTIN-14 behind an indicator digit (the packaging level) and gets a new check digit.
// Portable: the command line and the JavaScript package give the same reasons and columns.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace itfcode {

inline constexpr std::size_t kGtin14Digits = 14;
// The packaging levels of a GTIN-14's first digit; 9 marks a variable measure item.
inline constexpr int kMaxIndicator = 8;

// Why a GTIN was refused: where (in characters from 1; 0 for the whole text) and a sentence.
struct GtinRefusal {
    std::size_t column = 0;
    std::string reason;
};

// Writes the GTIN-14 of `gtin` to `gtin14` (14 digits, no terminator) and returns true, or fills
// `refusal` and returns false. `gtin` is a GTIN-8, GTIN-12, GTIN-13 or GTIN-14 with its own check
// digit, which must be right. With an `indicator` (0-8) a shorter GTIN becomes that digit, the
// GTIN padded with zeros on the left to 13 digits without its check digit, and a new check digit;
// without one it is only padded with zeros, its check digit staying valid. A GTIN-14 already has
// its indicator digit: given one, it is refused.
bool MakeGtin14(std::string_view gtin, std::optional<int> indicator,
                std::array<char, kGtin14Digits>& gtin14, GtinRefusal& refusal);

// The same as a value, for callers that want one: the 14 digits, or empty and the refusal.
struct Gtin14Result {
    std::string gtin14;
    GtinRefusal refusal;
};
Gtin14Result Gtin14(std::string_view gtin, std::optional<int> indicator);

}  // namespace itfcode
