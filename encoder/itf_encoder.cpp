#include "itf_encoder.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace itf {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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

// Writes one character; both of its bytes are always stored and the second kept only when it
// belongs to it: no branch on the mix of one- and two-byte characters.
char* Put(char* end, const CodeCharacter& c) noexcept {
    end[0] = c.bytes[0];
    end[1] = c.bytes[1];
    return end + c.length;
}

}  // namespace

const CodeCharset kCodeBytes = MakeCodeCharset([](unsigned code) {
    return CodeCharacter{{static_cast<char>(code), '\0'}, 1};
});

char CheckDigit(std::string_view digits) noexcept {
    return CheckDigitOf(ScanDigits(digits).weightedSum);
}

std::size_t EncodeDigits(std::string_view digits, const CodeCharset& charset, char* out,
                         char* checkDigit) noexcept {
    const bool appendCheckDigit = checkDigit != nullptr;
    const std::size_t size = digits.size();
    if (size == 0 || (size + (appendCheckDigit ? 1 : 0)) % 2 != 0) {
        return 0;
    }
    // One pass that checks, sums for the check digit and writes; a non-digit anywhere spoils the
    // result at the end. Plain locals rather than the view and captured lambdas: the stores
    // through `end` may alias anything, and would force the compiler to reload them.
    const auto* const text = reinterpret_cast<const unsigned char*>(digits.data());
    const CodeCharacter* const pairs = charset.pairs.data();
    char* end = Put(out, charset[kStartCode]);
    unsigned notDigit = 0;
    // With the check digit to come the count is odd, so the digits at even offsets weigh 3.
    std::uint64_t evenOffsets = 0;
    std::uint64_t oddOffsets = 0;
    const std::size_t paired = size - (appendCheckDigit ? 1 : 0);
    for (std::size_t i = 0; i < paired; i += 2) {
        const unsigned first = text[i] - unsigned{'0'};
        const unsigned second = text[i + 1] - unsigned{'0'};
        const bool bad = (first > 9) | (second > 9);
        notDigit |= static_cast<unsigned>(bad);
        evenOffsets += first;
        oddOffsets += second;
        end = Put(end, pairs[bad ? 0 : first * 10 + second]);
    }
    if (appendCheckDigit) {
        const unsigned last = text[paired] - unsigned{'0'};
        notDigit |= static_cast<unsigned>(last > 9);
        const char check = CheckDigitOf(3 * (evenOffsets + last) + oddOffsets);
        *checkDigit = check;
        end = Put(end, pairs[last > 9 ? 0 : last * 10 + unsigned(check - '0')]);
    }
    end = Put(end, charset[kStopCode]);
    return notDigit != 0 ? 0 : static_cast<std::size_t>(end - out);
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
