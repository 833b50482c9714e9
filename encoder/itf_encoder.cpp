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
    std::array<unsigned char, 100> codes{};
    for (std::size_t value = 0; value < codes.size(); ++value) {
        codes[value] = PairCode(static_cast<int>(value));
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

}  // namespace

const CodeCharset kCodeBytes = [] {
    CodeCharset charset{};
    for (std::size_t code = 0; code < charset.size(); ++code) {
        charset[code] = {{static_cast<char>(code), '\0'}, 1};
    }
    return charset;
}();

char CheckDigit(std::string_view digits) noexcept {
    return CheckDigitOf(ScanDigits(digits).weightedSum);
}

std::size_t EncodeDigits(std::string_view digits, const CodeCharset& charset, char* out,
                         char* checkDigit) noexcept {
    const bool appendCheckDigit = checkDigit != nullptr;
    if (digits.empty() || (digits.size() + (appendCheckDigit ? 1 : 0)) % 2 != 0) {
        return 0;
    }
    const DigitScan scan = ScanDigits(digits);
    if (!scan.allDigits) {
        return 0;
    }
    // Both bytes of a character are always stored and the second kept only when it belongs to
    // it: no branch on the mix of one- and two-byte characters.
    char* end = out;
    const auto put = [&](unsigned char code) {
        const CodeCharacter& c = charset[code];
        end[0] = c.bytes[0];
        end[1] = c.bytes[1];
        end += c.length;
    };
    const auto pairCode = [](char first, char second) {
        return kPairCodes[static_cast<std::size_t>(DigitValue(first) * 10 + DigitValue(second))];
    };
    put(kStartCode);
    const std::size_t paired = digits.size() - (appendCheckDigit ? 1 : 0);
    for (std::size_t i = 0; i < paired; i += 2) {
        put(pairCode(digits[i], digits[i + 1]));
    }
    if (appendCheckDigit) {
        *checkDigit = CheckDigitOf(scan.weightedSum);
        put(pairCode(digits.back(), *checkDigit));
    }
    put(kStopCode);
    return static_cast<std::size_t>(end - out);
}

std::size_t EncodeDigits(std::string_view digits, char* out) noexcept {
    return EncodeDigits(digits, kCodeBytes, out, nullptr);
}

std::string EncodeITF(std::string& chaine, bool key) {
    if (chaine.empty() || !std::all_of(chaine.begin(), chaine.end(), IsDigit)) {
        return {};
    }
    if (key) {
        chaine.push_back(CheckDigit(chaine));
    }
    std::string code(2 * CodeLength(chaine.size()), '\0');
    code.resize(EncodeDigits(chaine, code.data()));
    return code;
}

}  // namespace itf
