#include "code_line.h"

#include "character_name.h"
#include "itf_encoder.h"

namespace itfcode {
namespace {

std::string DigitCount(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " digit" : " digits");
}

void Refuse(LineResult& result, std::size_t column, std::string reason) {
    result.status = LineStatus::kRefused;
    result.column = column;
    result.reason = std::move(reason);
}
// Says why `text` was refused: the first character that is no digit, else its count. Out of
// line, so that the usual path through EncodeLine stays small.
[[gnu::noinline]] void RefuseText(std::string_view text, Mode mode, LineResult& result) {
    const std::size_t count = text.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            // Every byte before this one is an ASCII digit, so the byte offset is the column.
            Refuse(result, i + 1, NotADigitReason(text, i));
            return;
        }
    }
    switch (mode) {
        case Mode::kPlain:
            // 13 digits are most often a GTIN-13, which --check would make another product.
            Refuse(result, 0,
                   DigitCount(count) + ", an odd number: ITF takes pairs " +
                       (count == 13 ? "(--gtin for a GTIN-13; --itf14 for 13 digits without "
                                      "their check digit)"
                                    : "(--check adds a digit)"));
            return;
        case Mode::kCheck:
            Refuse(result, 0,
                   DigitCount(count) + " and the check digit make an odd number: ITF takes pairs");
            return;
        case Mode::kItf14:
            Refuse(result, 0,
                   DigitCount(count) +
                       ": --itf14 takes 13 digits without the check digit or 14 with it "
                       "(for a GTIN-8, GTIN-12 or GTIN-13, use --gtin)");
            return;
        case Mode::kGtin:
            break;  // never here: EncodeGtinLine refuses a GTIN itself
    }
}

[[gnu::noinline]] void RefuseCheckDigit(char given, char expected, LineResult& result) {
    Refuse(result, 14,
           std::string("check digit '") + given + "' is wrong, expected '" + expected + "'");
}

// The check digit 14 digits must end in. Out of line, as the encoder's function is when not
// flattened into EncodeLine: only 14-digit texts need it.
[[gnu::noinline]] char CheckDigitOf13(std::string_view digits) {
    return itf::CheckDigit(digits.substr(0, 13));
}

// A GTIN turned into its GTIN-14, which is encoded. Out of line: the other modes never come here.
[[gnu::noinline]] void EncodeGtinLine(std::string_view text, std::optional<int> indicator,
                                      const itf::CodeCharset& charset, char* out,
                                      LineResult& result) {
    GtinRefusal refusal;
    if (!MakeGtin14(text, indicator, result.gtin14, refusal)) {
        Refuse(result, refusal.column, std::move(refusal.reason));
        return;
    }
    const std::size_t length = itf::EncodeDigits(
        std::string_view(result.gtin14.data(), result.gtin14.size()), charset, out, nullptr);
    result.text = text;
    result.checkDigit = '\0';
    result.fromGtin = true;
    result.code = {out, length};
    result.status = LineStatus::kEncoded;
}

}  // namespace

// Flattened: with the GTIN path the encoder has two callers, and only inlined here (as when it had
// one) does the usual line stay as short as before.
[[gnu::flatten]] void EncodeLine(std::string_view text, const LineRules& rules,
                                 const itf::CodeCharset& charset, char* out, LineResult& result) {
    if (text.empty()) {
        result.status = LineStatus::kBlank;
        return;
    }
    const Mode mode = rules.mode;
    if (mode == Mode::kGtin) [[unlikely]] {
        EncodeGtinLine(text, rules.indicator, charset, out, result);
        return;
    }
    const std::size_t count = text.size();
    const bool countTaken = mode == Mode::kPlain   ? count % 2 == 0
                            : mode == Mode::kCheck ? count % 2 != 0
                                                   : count == 13 || count == 14;
    // The usual case first: the encoder checks the characters as it goes, and only a refused
    // text is looked at again to say why.
    if (countTaken) {
        const bool appendCheckDigit = mode == Mode::kCheck || (mode == Mode::kItf14 && count == 13);
        result.checkDigit = '\0';
        result.fromGtin = false;
        const std::size_t length =
            itf::EncodeDigits(text, charset, out, appendCheckDigit ? &result.checkDigit : nullptr);
        if (length != 0) {
            if (mode == Mode::kItf14 && count == 14) {
                const char expected = CheckDigitOf13(text);
                if (text[13] != expected) {
                    RefuseCheckDigit(text[13], expected, result);
                    return;
                }
            }
            result.text = text;
            result.code = {out, length};
            result.status = LineStatus::kEncoded;
            return;
        }
    }
    RefuseText(text, mode, result);
}

}  // namespace itfcode
