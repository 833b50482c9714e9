#include "itf_encoder.h"

#include <algorithm>
#include <cstddef>

namespace itf {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int DigitValue(char c) { return c - '0'; }

}  // namespace

char CheckDigit(const std::string& digits) {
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

std::string EncodeITF(std::string& chaine, bool key) {
    if (chaine.empty() || !std::all_of(chaine.begin(), chaine.end(), IsDigit)) {
        return {};
    }
    if (key) {
        chaine.push_back(CheckDigit(chaine));
    }
    if (chaine.size() % 2 != 0) {
        return {};
    }

    std::string code;
    code.reserve(chaine.size() / 2 + 2);
    code.push_back(static_cast<char>(kStartCode));
    for (std::size_t i = 0; i < chaine.size(); i += 2) {
        const int pairValue = DigitValue(chaine[i]) * 10 + DigitValue(chaine[i + 1]);
        code.push_back(static_cast<char>(PairCode(pairValue)));
    }
    code.push_back(static_cast<char>(kStopCode));
    return code;
}

}  // namespace itf
