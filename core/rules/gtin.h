// GTINs as GS1 defines them, and the GTIN-14 an ITF-14 carries: a GTIN-8, GTIN-12 or GTIN-13
// goes into a GTIN-14 behind an indicator digit (the packaging level) and gets a new check digit.
// Portable: the command line and the JavaScript package give the same reasons and columns.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Whether the 13 ASCII digits at `digits` end in the GTIN-13 check digit of the twelve before: a
// GTIN-13 with its check digit, or 13 digits without theirs that end so by chance (one time in
// ten). The 13-digit modes take them as the latter, so a note can say they may be the former.
// Inline: itfcode asks it of every 13-digit line of a run.
inline bool LooksLikeGtin13At(const char* digits) {
    // The weights 1 3 1 3 ... 1 3 of the twelve and 1 of the check digit make a multiple of 10.
    if constexpr (std::endian::native == std::endian::little) {
        // Digits 0-7 in one word and 8-12 in the low bytes of another (read from digit 5, so that
        // nothing past the 13th is read), added byte by byte: the weights fall alike, 1 on the
        // even bytes and 3 on the odd ones. The weighted bytes are at most 18, 54, 18, 54, 18,
        // 27, 9, 27 (225 in all), so a product by 0x0101... sums them exactly into the top byte.
        constexpr std::uint64_t kOnes = 0x0101010101010101u, kOdd = 0xFF00FF00FF00FF00u;
        std::uint64_t low = 0, high = 0;
        std::memcpy(&low, digits, 8);
        std::memcpy(&high, digits + 5, 8);
        const std::uint64_t both = low + (high >> 24) - kOnes * '0' - (kOnes >> 24) * '0';
        const std::uint64_t weighted = both + 2 * (both & kOdd);
        // A multiple of 10 by a multiplication (x / 10 is x * 205 >> 11 below 1029): the
        // compiler divides for real where it deems the code cold, as it does this loop.
        const auto sum = static_cast<unsigned>((weighted * kOnes) >> 56);
        return sum == 10 * ((sum * 205) >> 11);
    } else {
        unsigned sum = 0;
        for (int i = 0; i < 13; ++i)
            sum += static_cast<unsigned>(digits[i] - '0') * (i % 2 ? 3 : 1);
        return sum % 10 == 0;
    }
}

// The same for a text of any length: only 13 ASCII digits can look so.
inline bool LooksLikeGtin13(std::string_view digits) {
    return digits.size() == 13 && LooksLikeGtin13At(digits.data());
}

// The same as a value, for callers that want one: the 14 digits, or empty and the refusal.
struct Gtin14Result {
    std::string gtin14;
    GtinRefusal refusal;
};
Gtin14Result Gtin14(std::string_view gtin, std::optional<int> indicator);

}  // namespace itfcode
