/*
 * Turns one text into the code string of its ITF symbol, or into a reason for refusing it. The
 * text passes through three steps in order: a check that it is all digits, the rules of the mode
 * on its length and check digit, and the encoding. All of it is kept in the caller's result, whose
 * buffers are reused from call to call, so its views hold only until the next call.
 */
#include "code_line.h"

#include <algorithm>

#include "character_name.h"
#include "itf_encoder.h"

namespace itfcode {
namespace {

std::string DigitCount(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " digit" : " digits");
}

// Only these three fields are set, so views from earlier may remain; callers must look at the
// status before they read the digits or the code.
void Refuse(LineResult& result, std::size_t column, std::string reason) {
    result.status = LineStatus::kRefused;
    result.column = column;
    result.reason = std::move(reason);
}

}  // namespace

void EncodeLine(std::string_view text, Mode mode, LineResult& result) {
    result.column = 0;
    if (text.empty()) {
        result.status = LineStatus::kBlank;
        return;
    }
    // One pass with no early exit (which the compiler can vectorize), then a search for the
    // first offending character only in a refused text.
    unsigned notDigit = 0;
    for (const char c : text) {
        // One unsigned comparison tests both ends of the range: '5' gives 5, ':' gives 10, and '/'
        // wraps round to a huge number. The cast to unsigned char keeps bytes above 127 from
        // turning negative.
        notDigit |=
            static_cast<unsigned>(static_cast<unsigned>(static_cast<unsigned char>(c)) - '0' > 9u);
    }
    for (std::size_t i = 0; notDigit != 0 && i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            // Every byte before this one is an ASCII digit, so the byte offset is the column.
            Refuse(result, i + 1, DescribeCharacter(text, i) + " is not a digit 0-9");
            return;
        }
    }

    const std::size_t count = text.size();
    result.digits = text;
    const auto appendCheckDigit = [&] {
        // The store only grows, so later texts of the same length or shorter need no allocation.
        // The view is therefore cut to count + 1 and not to the size of the store.
        if (result.digitStore.size() < count + 1)
            result.digitStore.resize(count + 1);
        std::copy(text.begin(), text.end(), result.digitStore.begin());
        result.digitStore[count] = itf::CheckDigit(text);
        result.digits = {result.digitStore.data(), count + 1};
    };
    switch (mode) {
        case Mode::kPlain:
            if (count % 2 != 0) {
                Refuse(
                    result, 0,
                    DigitCount(count) + ", an odd number: ITF takes pairs (--check adds a digit)");
                return;
            }
            break;
        case Mode::kCheck:
            // The parity is the reverse of the plain mode's, because a digit is still to come: 12
            // digits would become 13, while 11 become 12.
            if (count % 2 == 0) {
                Refuse(
                    result, 0,
                    DigitCount(count) + " and the check digit make an odd number: ITF takes pairs");
                return;
            }
            appendCheckDigit();
            break;
        case Mode::kItf14:
            if (count == 13) {
                appendCheckDigit();
            } else if (count == 14) {
                // The check digit is worked out from the first 13 digits alone and compared with
                // the 14th, hence column 14 in the refusal. A right one leaves the digits as
                // given, with no copy.
                const char expected = itf::CheckDigit(text.substr(0, 13));
                if (text[13] != expected) {
                    Refuse(result, 14,
                           std::string("check digit '") + text[13] + "' is wrong, expected '" +
                               expected + "'");
                    return;
                }
            } else {
                Refuse(result, 0,
                       DigitCount(count) + ": --itf14 takes 13 digits or 14 with the check digit");
                return;
            }
            break;
    }

    // Measured from the result's digits and not from count, which would be one short after a check
    // digit was appended.
    const std::size_t length = itf::CodeLength(result.digits.size());
    if (result.codeStore.size() < length)
        result.codeStore.resize(length);
    // The view is made after the resize, which may move the buffer, and its length is what the
    // encoder returns.
    result.code = {result.codeStore.data(),
                   itf::EncodeDigits(result.digits, result.codeStore.data())};
    result.status = LineStatus::kEncoded;
}

}  // namespace itfcode
