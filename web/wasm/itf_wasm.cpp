// The encoder, itfcode's line checks and the symbol layout, for JavaScript: a C interface that
// web/package/src/encoder.js wraps. Every call takes its text from the one input buffer and
// leaves its results in static storage, so that a batch of texts costs no allocation in
// JavaScript; the results stay valid until the next call.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "character_name.h"
#include "code_line.h"
#include "digit_outline.h"
#include "itf14_gs1.h"
#include "itf_elements.h"
#include "itf_encoder.h"
#include "symbol_layout.h"

namespace {

std::string input;                         // the text of the next call, written by JavaScript
std::vector<char> codeRoom;                // where EncodeLine writes the code string
itfcode::LineResult line;                  // the last text's result
std::string digits;                        // the digits the last text encoded, check digit included
std::vector<unsigned char> elementWidths;  // the last elements() call
std::vector<double> numbers;               // the last layout or outline, as a flat array

std::string_view Input(std::size_t length) { return {input.data(), length}; }

// Refuses the text whose first character that is no digit is at `i`, as itfcode words it.
void RefuseCharacter(std::string_view text, std::size_t i) {
    line.status = itfcode::LineStatus::kRefused;
    line.column = i + 1;
    line.reason = itfcode::NotADigitReason(text, i);
}

int Status() { return static_cast<int>(line.status); }

void Push(const itf::LayoutRect& rect) {
    numbers.insert(numbers.end(), {rect.x, rect.y, rect.width, rect.height});
}

}  // namespace

extern "C" {

// Room for a text of `length` bytes; JavaScript writes the text there before the next call.
EMSCRIPTEN_KEEPALIVE char* itf_input(std::size_t length) {
    input.resize(length + 1);
    return input.data();
}

// Checks the text of `length` bytes as itfcode checks a line in `mode` (0 the digits as given,
// 1 with the check digit appended, 2 ITF-14, 3 GTIN with `indicator`, none when negative) and
// encodes it. Returns 0 for an empty text, 1 when encoded (itf_code, itf_digits), 2 when refused
// (itf_column, itf_reason).
EMSCRIPTEN_KEEPALIVE int itf_encode_line(std::size_t length, int mode, int indicator) {
    const std::string_view text = Input(length);
    codeRoom.resize(itfcode::CodeRoom(length));
    const itfcode::LineRules rules{
        .mode = static_cast<itfcode::Mode>(mode),
        .indicator = indicator < 0 ? std::nullopt : std::optional<int>(indicator)};
    itfcode::EncodeLine(text, rules, itf::kCodeBytes, codeRoom.data(), line);
    return Status();
}

EMSCRIPTEN_KEEPALIVE const char* itf_code() { return line.code.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t itf_code_length() { return line.code.size(); }
// The digits of the last text encoded, made when asked for (the text is still in the input).
EMSCRIPTEN_KEEPALIVE const char* itf_digits() {
    digits = line.Digits();
    return digits.c_str();
}
EMSCRIPTEN_KEEPALIVE std::size_t itf_column() { return line.column; }
EMSCRIPTEN_KEEPALIVE const char* itf_reason() { return line.reason.c_str(); }

// The check digit of the text of `length` bytes (any number of digits); 0 when refused.
EMSCRIPTEN_KEEPALIVE int itf_check_digit(std::size_t length) {
    const std::string_view text = Input(length);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            RefuseCharacter(text, i);
            return 0;
        }
    }
    if (text.empty()) {
        line.status = itfcode::LineStatus::kRefused;
        line.column = 0;
        line.reason = "no digits";
        return 0;
    }
    return itf::CheckDigit(text);
}

// 1 when the text of `length` bytes is 13 digits whose last is the GTIN-13 check digit of the
// twelve before (a GTIN-13, which the 13-digit modes would take as digits without one), else 0.
EMSCRIPTEN_KEEPALIVE int itf_looks_like_gtin13(std::size_t length) {
    const std::string_view text = Input(length);
    for (const char c : text) {
        if (c < '0' || c > '9')
            return 0;
    }
    return itfcode::LooksLikeGtin13(text) ? 1 : 0;
}

// The widths of the bars and spaces, bar first, of the text of `length` bytes checked in `mode`
// with `indicator` as by itf_encode_line; returns the status, and the widths are at
// itf_elements_data.
EMSCRIPTEN_KEEPALIVE int itf_elements(std::size_t length, int mode, int indicator) {
    elementWidths.clear();
    if (itf_encode_line(length, mode, indicator) != 1)
        return Status();
    digits = line.Digits();
    elementWidths.resize(itf::ElementCount(digits.size()));
    itf::WriteElements(digits, elementWidths.data());
    return Status();
}

EMSCRIPTEN_KEEPALIVE const unsigned char* itf_elements_data() { return elementWidths.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t itf_elements_count() { return elementWidths.size(); }

// Lays out the symbol of the digits in the input (an even number, check digit included) as an
// ITF-14 that meets GS1 at `moduleMm` (`itf14` 1) or as a plain symbol with or without frame
// and text. The numbers at itf_numbers: moduleMm, width, height, digitScale, textTop,
// textHeight, the counts of bars, bearers and digits, then x, y, width, height of each bar and
// bearer, then digit, x, baseline of each digit. Returns the count of numbers, 0 when refused.
EMSCRIPTEN_KEEPALIVE std::size_t itf_lay_out(std::size_t length, double moduleMm, int itf14,
                                             int withBearer, int withText) {
    itf::SymbolStyle style;
    if (itf14) {
        style = itf::Itf14Style(moduleMm);
    } else {
        style.moduleMm = moduleMm;
        style.bearer = withBearer != 0;
        style.text = withText != 0;
    }
    const itf::SymbolLayout layout = itf::LayOutSymbol(Input(length), style);
    numbers.clear();
    if (layout.empty())
        return 0;
    numbers.insert(
        numbers.end(),
        {layout.moduleMm, layout.width, layout.height, layout.digitScale, layout.textTop,
         layout.textHeight, static_cast<double>(layout.bars.size()),
         static_cast<double>(layout.bearers.size()), static_cast<double>(layout.digits.size())});
    for (const itf::LayoutRect& bar : layout.bars) Push(bar);
    for (const itf::LayoutRect& bearer : layout.bearers) Push(bearer);
    for (const itf::LayoutDigit& digit : layout.digits) {
        numbers.insert(numbers.end(),
                       {static_cast<double>(digit.digit - '0'), digit.x, digit.baseline});
    }
    return numbers.size();
}

// The OCR-B outline of `digit` (0-9) in font units, y upwards: for each command its kind (0 move,
// 1 line, 2 cubic, 3 close) and six coordinates. Returns the count of numbers at itf_numbers.
EMSCRIPTEN_KEEPALIVE std::size_t itf_digit_outline(int digit) {
    numbers.clear();
    for (const itf::ocrb::OutlineCommand& command :
         itf::ocrb::DigitOutline(static_cast<char>('0' + digit))) {
        numbers.push_back(command.kind);
        for (const itf::ocrb::OutlinePoint& point : command.points) {
            numbers.insert(numbers.end(), {point.x, point.y});
        }
    }
    return numbers.size();
}

EMSCRIPTEN_KEEPALIVE const double* itf_numbers() { return numbers.data(); }

}  // extern "C"
