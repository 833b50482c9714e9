// Coverage-guided fuzzing of itfcode's line reader and line checks. The first two bytes choose
// the read buffer's size and the line length limit (small, so that lines cross the buffer and
// pass the limit all the time); the rest is the input stream, NUL bytes, invalid UTF-8 and all.
// The lines read are held to a plain split of the stream, and every line goes through the
// checks of all three modes, whose results are held to the rules of the code string.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "character_name.h"
#include "code_line.h"
#include "itf_encoder.h"
#include "line_reader.h"

namespace {

[[noreturn]] void Fail(const char* what, std::size_t lineNumber) {
    std::fprintf(stderr, "line_reader_fuzz: %s (line %zu)\n", what, lineNumber);
    std::abort();
}

struct Expected {
    std::string text;
    bool tooLong;
};

// The lines of `input` by the rules, found the slow and obvious way.
std::vector<Expected> Split(std::string_view input, std::size_t maxLine) {
    std::vector<Expected> lines;
    if (input == "\xEF\xBB\xBF")
        return lines;  // a byte-order mark alone holds no line
    std::size_t start = 0;
    while (start < input.size()) {
        std::size_t end = input.find('\n', start);
        const bool ended = end != std::string_view::npos;
        if (!ended)
            end = input.size();
        std::string text(input.substr(start, end - start));
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (lines.empty() && text.rfind("\xEF\xBB\xBF", 0) == 0)
            text.erase(0, 3);
        const bool tooLong = text.size() > maxLine;
        lines.push_back({tooLong ? std::string() : text, tooLong});
        start = end + 1;
    }
    return lines;
}

// The fast path of a run of lines, by the mode's table of widths: a line it takes must have the
// general path's code string, and a line the general path encodes (up to the table's widest, in
// a mode that has a table) must be taken.
void CheckRunPath(std::string_view text, const itfcode::LineRules& rules,
                  const itfcode::LineResult& general, std::size_t number) {
    const std::string line = std::string(text) + "\n";
    std::vector<char> out(2 * itf::CodeLength(itf::kMaxRunWidth + 1) + 8);
    const itf::LinesResult run =
        itf::EncodeLines(line.data(), line.size(), itfcode::WidthRulesOf(rules), itf::kCodeBytes,
                         itf::kCodeBytes['\n'], out.data(), out.size());
    const bool encoded = general.status == itfcode::LineStatus::kEncoded;
    // A CR that ends the text is the line end's for the fast path, as it is for the reader.
    const bool endsInCr = !text.empty() && text.back() == '\r';
    if (run.lines == 1 && !endsInCr &&
        (!encoded ||
         std::string_view(out.data(), run.bytesWritten) != std::string(general.code) + "\n")) {
        Fail("the run's fast path differs from the general path", number);
    }
    if (run.lines == 0 && encoded && text.size() <= itf::kMaxRunWidth && !rules.indicator)
        Fail("a line the general path encodes was not taken by the run's fast path", number);
}

// GTIN mode, without an indicator and with one: a GTIN-14 whose last digits are the text's
// without its check digit, or a refusal inside the text.
void CheckGtinLine(std::string_view text, std::size_t number) {
    const std::optional<int> indicator =
        text.empty() ? std::nullopt : std::optional<int>(text[0] % 10);
    for (const auto rules : {itfcode::LineRules{itfcode::Mode::kGtin, std::nullopt},
                             itfcode::LineRules{itfcode::Mode::kGtin, indicator}}) {
        itfcode::LineResult result;
        std::vector<char> out(itfcode::CodeRoom(text.size()));
        itfcode::EncodeLine(text, rules, itf::kCodeBytes, out.data(), result);
        CheckRunPath(text, rules, result, number);
        if (result.status == itfcode::LineStatus::kRefused) {
            if (result.reason.empty() || result.column > text.size())
                Fail("a GTIN refusal without a reason or past the text", number);
            continue;
        }
        if (result.status != itfcode::LineStatus::kEncoded)
            continue;
        const std::string digits = result.Digits();
        const std::size_t size = text.size();
        if (digits.size() != 14 || digits.back() != itf::CheckDigit(digits.substr(0, 13)))
            Fail("a GTIN-14 that is not 14 digits with a valid check digit", number);
        if (digits.substr(14 - size, size - 1) != text.substr(0, size - 1) ||
            (!rules.indicator && digits.substr(14 - size) != text)) {
            Fail("a GTIN-14 that does not end in the GTIN", number);
        }
        if (rules.indicator && (size == 14 || digits[0] != '0' + *rules.indicator))
            Fail("the indicator not put first, or taken with a GTIN-14", number);
        std::string chaine(digits);
        if (itf::EncodeITF(chaine, false) != result.code)
            Fail("the GTIN-14's code string is not EncodeITF's", number);
    }
}

void CheckLine(std::string_view text, std::size_t number) {
    CheckGtinLine(text, number);
    for (const auto mode : {itfcode::Mode::kPlain, itfcode::Mode::kCheck, itfcode::Mode::kItf14}) {
        itfcode::LineResult result;
        std::vector<char> out(itfcode::CodeRoom(text.size()));
        itfcode::EncodeLine(text, mode, itf::kCodeBytes, out.data(), result);
        CheckRunPath(text, {mode, std::nullopt}, result, number);
        switch (result.status) {
            case itfcode::LineStatus::kBlank:
                if (!text.empty())
                    Fail("a text with characters was taken as blank", number);
                break;
            case itfcode::LineStatus::kRefused:
                if (result.reason.empty())
                    Fail("a refusal without a reason", number);
                if (result.column > text.size())
                    Fail("refusal column past the text", number);
                if (result.column > 0 && mode != itfcode::Mode::kItf14 &&
                    text[result.column - 1] >= '0' && text[result.column - 1] <= '9') {
                    Fail("the refused character is a digit", number);
                }
                break;
            case itfcode::LineStatus::kEncoded: {
                const std::string digits = result.Digits();
                const std::size_t extra = mode == itfcode::Mode::kPlain ? 0
                                          : text.size() == 14           ? 0
                                                                        : 1;
                if (digits.size() != text.size() + extra || digits.substr(0, text.size()) != text) {
                    Fail("the digits encoded are not the text (and its check digit)", number);
                }
                if (mode == itfcode::Mode::kItf14 && digits.size() != 14) {
                    Fail("--itf14 encoded other than 14 digits", number);
                }
                if (extra == 1 || mode == itfcode::Mode::kItf14) {
                    const auto body = digits.substr(0, digits.size() - 1);
                    if (digits.back() != itf::CheckDigit(body))
                        Fail("wrong check digit", number);
                }
                std::string chaine(digits);
                if (itf::EncodeITF(chaine, false) != result.code) {
                    Fail("the code string is not EncodeITF's", number);
                }
                break;
            }
        }
    }
    // Naming any character of any text works, to the end and past it.
    for (std::size_t i = 0; i <= text.size() && i < 8; ++i) {
        if (itfcode::DescribeCharacter(text, i).empty())
            Fail("a character without a name", number);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::size_t bufferBytes = 1 + data[0] % 32;
    const std::size_t maxLine = data[1] % 48;
    const std::string_view input(reinterpret_cast<const char*>(data + 2), size - 2);

    std::size_t offset = 0;
    itfcode::LineReader reader(
        [&](char* buffer, std::size_t room) -> std::ptrdiff_t {
            // Short reads too: at most as much as the stream's next byte says.
            std::size_t n = std::min(room, input.size() - offset);
            if (n > 0)
                n = std::min<std::size_t>(n, 1 + static_cast<unsigned char>(input[offset]) % 7);
            std::memcpy(buffer, input.data() + offset, n);
            offset += n;
            return static_cast<std::ptrdiff_t>(n);
        },
        maxLine, bufferBytes);

    const std::vector<Expected> expected = Split(input, maxLine);
    std::size_t count = 0;
    itfcode::Line line;
    while (reader.Next(line)) {
        if (count >= expected.size())
            Fail("more lines than the input has", line.number);
        const Expected& e = expected[count++];
        if (line.number != count)
            Fail("lines out of number", line.number);
        if (line.tooLong != e.tooLong || line.text != e.text)
            Fail("line differs from the split", line.number);
        if (!line.tooLong)
            CheckLine(line.text, line.number);
    }
    if (count != expected.size())
        Fail("lines missing", count);
    if (reader.ReadFailed())
        Fail("a read error out of nowhere", count);
    return 0;
}
