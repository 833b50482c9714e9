/*
 * Checks a GTIN and turns it into 14 digits. MakeGtin14 tests characters, length, indicator and
 * check digit in that order; the first failure fills the refusal and ends the call, and the output
 * array is written only after the tests have passed. Gtin14 wraps it for callers that want a
 * returned value.
 */
#include "gtin.h"

#include <algorithm>

#include "character_name.h"
#include "itf_encoder.h"

namespace itfcode {
namespace {

// The GTIN lengths, each with its check digit.
constexpr std::size_t kGtinLengths[] = {8, 12, 13, 14};

// Returns false so that a failed test can refuse and leave in one statement.
bool Refuse(GtinRefusal& refusal, std::size_t column, std::string reason) {
    refusal.column = column;
    refusal.reason = std::move(reason);
    return false;
}

}  // namespace

bool MakeGtin14(std::string_view gtin, std::optional<int> indicator,
                std::array<char, kGtin14Digits>& gtin14, GtinRefusal& refusal) {
    const std::size_t count = gtin.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (gtin[i] < '0' || gtin[i] > '9') {
            // Every byte before this one is an ASCII digit, so the byte offset is the column.
            return Refuse(refusal, i + 1, NotADigitReason(gtin, i));
        }
    }
    if (std::find(std::begin(kGtinLengths), std::end(kGtinLengths), count) ==
        std::end(kGtinLengths)) {
        return Refuse(refusal, 0,
                      std::to_string(count) + (count == 1 ? " digit" : " digits") +
                          ": a GTIN has 8, 12, 13 or 14 digits, its check digit included");
    }
    if (indicator && (*indicator < 0 || *indicator > kMaxIndicator)) {
        return Refuse(refusal, 0,
                      "the indicator is a digit 0-8, not " + std::to_string(*indicator));
    }
    if (indicator && count == kGtin14Digits) {
        return Refuse(refusal, 0,
                      "a GTIN-14 has its own indicator digit: an indicator is only for a GTIN-8, "
                      "GTIN-12 or GTIN-13");
    }
    // The length test has to come first: it keeps count - 1 from wrapping on an empty text.
    const char expected = itf::CheckDigit(gtin.substr(0, count - 1));
    if (gtin[count - 1] != expected) {
        return Refuse(refusal, count,
                      std::string("check digit '") + gtin[count - 1] + "' of the GTIN-" +
                          std::to_string(count) + " is wrong, expected '" + expected + "'");
    }

    // Right-justified in 14 digits: the check digit keeps its weight, so it stays valid.
    std::fill(gtin14.begin(), gtin14.end(), '0');
    std::copy(gtin.begin(), gtin.end(), gtin14.end() - static_cast<std::ptrdiff_t>(count));
    if (indicator) {
        // A non-zero digit in front changes the weighted sum: 12345670 with indicator 1 becomes 1,
        // five zeros and 1234567, whose sum is 63 instead of 60, so the check digit goes from 0 to
        // 7.
        gtin14[0] = static_cast<char>('0' + *indicator);
        gtin14[kGtin14Digits - 1] =
            itf::CheckDigit(std::string_view(gtin14.data(), kGtin14Digits - 1));
    }
    return true;
}

Gtin14Result Gtin14(std::string_view gtin, std::optional<int> indicator) {
    Gtin14Result result;
    std::array<char, kGtin14Digits> digits;
    // On a refusal `digits` stays unread and the returned string empty, which is how callers tell.
    if (MakeGtin14(gtin, indicator, digits, result.refusal))
        result.gtin14.assign(digits.data(), digits.size());
    return result;
}

}  // namespace itfcode
