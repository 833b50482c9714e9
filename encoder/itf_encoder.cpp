#include "itf_encoder.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace itf {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int DigitValue(char c) { return c - '0'; }

// Every pair value's code, looked up rather than computed for each pair.
constexpr auto kPairCodes = [] {
    std::array<char, 100> codes{};
    for (std::size_t value = 0; value < codes.size(); ++value) {
        codes[value] = static_cast<char>(PairCode(static_cast<int>(value)));
    }
    return codes;
}();

}  // namespace

char CheckDigit(std::string_view digits) noexcept {
    // Weight 3 on the rightmost digit, then 1, 3, ... leftwards: with an odd count the first
    // digit weighs 3 alone, and from there the digits go in pairs weighing 1 and 3. Two separate
    // sums keep the loop free of multiplications; in 64 bits they cannot overflow for any text
    // that fits in memory, and only the last decimal digit of the total matters.
    const std::size_t size = digits.size();
    std::size_t i = size % 2;
    std::uint64_t threes = i != 0 ? static_cast<unsigned>(DigitValue(digits[0])) : 0u;
    std::uint64_t ones = 0;
    for (; i < size; i += 2) {
        ones += static_cast<unsigned>(DigitValue(digits[i]));
        threes += static_cast<unsigned>(DigitValue(digits[i + 1]));
    }
    const std::uint64_t sum = ones + 3 * threes;
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

std::size_t EncodeDigits(std::string_view digits, char* out) noexcept {
    if (digits.empty() || digits.size() % 2 != 0) {
        return 0;
    }
    // Checks and encodes in one pass; any non-digit spoils the result at the end.
    unsigned notDigit = 0;
    char* code = out;
    *code++ = static_cast<char>(kStartCode);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const auto high = static_cast<unsigned>(static_cast<unsigned char>(digits[i]) - '0');
        const auto low = static_cast<unsigned>(static_cast<unsigned char>(digits[i + 1]) - '0');
        notDigit |= static_cast<unsigned>(high > 9) | static_cast<unsigned>(low > 9);
        *code++ = kPairCodes[(high > 9 || low > 9) ? 0 : high * 10 + low];
    }
    *code++ = static_cast<char>(kStopCode);
    return notDigit != 0 ? 0 : static_cast<std::size_t>(code - out);
}

std::string EncodeITF(std::string& chaine, bool key) {
    if (chaine.empty() || !std::all_of(chaine.begin(), chaine.end(), IsDigit)) {
        return {};
    }
    if (key) {
        chaine.push_back(CheckDigit(chaine));
    }
    std::string code(CodeLength(chaine.size()), '\0');
    code.resize(EncodeDigits(chaine, code.data()));
    return code;
}

}  // namespace itf
