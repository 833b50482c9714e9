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

// Whether `digits` are 13 whose last is the GTIN-13 check digit of the twelve before: a GTIN-13
// with its check digit, or 13 digits without theirs that end so by chance (one time in ten). The
// 13-digit modes take them as the latter, so a note can say they may be the former. `digits`
// holds ASCII digits only. Inline: itfcode asks it of every 13-digit line of a run.
inline bool LooksLikeGtin13(std::string_view digits) {
    if (digits.size() != 13)
        return false;
    // Weights 1 3 1 3 ... over the twelve, summed in two words: each digit times its weight is
    // at most 27, so eight of them fit a byte and no carry crosses one.
    constexpr std::uint64_t kOdd = 0xFF00FF00FF00FF00u, kOnes = 0x0101010101010101u;
    // Digit k in byte k, from the lowest.
    const auto load = [&digits](std::size_t at, std::size_t count) {
        std::uint64_t word = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&word, digits.data() + at, count);
        } else {
            for (std::size_t k = 0; k < count; ++k)
                word |= std::uint64_t(static_cast<unsigned char>(digits[at + k])) << (8 * k);
        }
        return word - (kOnes >> (8 * (8 - count))) * '0';
    };
    std::uint64_t low = load(0, 8), high = load(8, 4);
    low += 2 * (low & kOdd);
    high += 2 * (high & kOdd);
    const unsigned sum = unsigned((low * kOnes) >> 56) + unsigned((high * kOnes) >> 56);
    return static_cast<unsigned>(digits[12] - '0') == (10 - sum % 10) % 10;
}

// The same as a value, for callers that want one: the 14 digits, or empty and the refusal.
struct Gtin14Result {
    std::string gtin14;
    GtinRefusal refusal;
};
Gtin14Result Gtin14(std::string_view gtin, std::optional<int> indicator);

}  // namespace itfcode
