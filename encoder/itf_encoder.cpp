#include "itf_encoder.h"

#include <algorithm>

namespace itf {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int DigitValue(char c) { return c - '0'; }

}  // namespace

char CheckDigit(std::string_view digits) noexcept {
    // Counters are size_t so that every length follows the same rules; the sum only needs its
    // last decimal digit, so it is kept reduced and cannot overflow.
    unsigned sum = 0;
    for (std::size_t fromRight = 0; fromRight < digits.size(); ++fromRight) {
        const unsigned weight = fromRight % 2 == 0 ? 3u : 1u;
        const auto digit = static_cast<unsigned>(DigitValue(digits[digits.size() - 1 - fromRight]));
        sum = (sum + weight * digit) % 10;
    }
    return static_cast<char>('0' + (10 - sum) % 10);
}

std::size_t EncodeDigits(std::string_view digits, char* out) noexcept {
    if (digits.empty() || digits.size() % 2 != 0 ||
        !std::all_of(digits.begin(), digits.end(), IsDigit)) {
        return 0;
    }
    char* code = out;
    *code++ = static_cast<char>(kStartCode);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int pairValue = DigitValue(digits[i]) * 10 + DigitValue(digits[i + 1]);
        *code++ = static_cast<char>(PairCode(pairValue));
    }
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
