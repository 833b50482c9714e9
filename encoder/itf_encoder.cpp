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

// The weighted sum behind the check digit and whether every character is a digit, in one pass
// with no branch per character. Weight 3 on the rightmost digit, then 1, 3, ... leftwards: with
// an odd count the first digit weighs 3 alone, and from there the digits go in pairs weighing
// 1 and 3. In 64 bits the sums cannot overflow for any text that fits in memory.
struct DigitScan {
    std::uint64_t weightedSum;
    bool allDigits;
};

DigitScan ScanDigits(std::string_view digits) noexcept {
    const auto value = [&](std::size_t i) {
        return static_cast<unsigned>(static_cast<unsigned char>(digits[i])) - '0';
    };
    const std::size_t size = digits.size();
    std::size_t i = size % 2;
    std::uint64_t threes = 0;
    std::uint64_t ones = 0;
    unsigned notDigit = 0;
    if (i != 0) {
        threes = value(0);
        notDigit = static_cast<unsigned>(value(0) > 9);
    }
    for (; i < size; i += 2) {
        const unsigned first = value(i);
        const unsigned second = value(i + 1);
        notDigit |= static_cast<unsigned>(first > 9) | static_cast<unsigned>(second > 9);
        ones += first;
        threes += second;
    }
    return {ones + 3 * threes, notDigit == 0};
}

char CheckDigitOf(std::uint64_t weightedSum) {
    return static_cast<char>('0' + (10 - weightedSum % 10) % 10);
}

// Start code and the code of each pair of the even, checked `digits`; returns the end of what
// was written (the stop code not yet).
char* WritePairs(std::string_view digits, char* code) noexcept {
    *code++ = static_cast<char>(kStartCode);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        *code++ = kPairCodes[static_cast<std::size_t>(DigitValue(digits[i]) * 10 +
                                                      DigitValue(digits[i + 1]))];
    }
    return code;
}

}  // namespace

char CheckDigit(std::string_view digits) noexcept {
    return CheckDigitOf(ScanDigits(digits).weightedSum);
}

std::size_t EncodeDigits(std::string_view digits, char* out) noexcept {
    if (digits.empty() || digits.size() % 2 != 0 || !ScanDigits(digits).allDigits) {
        return 0;
    }
    char* code = WritePairs(digits, out);
    *code++ = static_cast<char>(kStopCode);
    return static_cast<std::size_t>(code - out);
}

std::size_t EncodeDigitsWithCheckDigit(std::string_view digits, char* out,
                                       char& checkDigit) noexcept {
    if (digits.size() % 2 == 0) {
        return 0;
    }
    const DigitScan scan = ScanDigits(digits);
    if (!scan.allDigits) {
        return 0;
    }
    checkDigit = CheckDigitOf(scan.weightedSum);
    char* code = WritePairs(digits.substr(0, digits.size() - 1), out);
    *code++ = kPairCodes[static_cast<std::size_t>(DigitValue(digits.back()) * 10 +
                                                  DigitValue(checkDigit))];
    *code++ = static_cast<char>(kStopCode);
    return static_cast<std::size_t>(code - out);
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
