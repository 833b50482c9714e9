// The table of widths of each mode against the general line rules: a line that itf::EncodeLines
// takes by WidthRulesOf gets EncodeLine's very code string, and every line EncodeLine encodes
// (up to kMaxRunWidth, in a mode with a table) is taken, so that the fast path of a run of lines
// can neither encode another number nor drop one.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "code_line.h"
#include "itf_encoder.h"

namespace {

using itfcode::LineRules;
using itfcode::Mode;

char CheckDigitOf(const std::string& body) {
    int sum = 0;
    int weight = 3;
    for (auto it = body.rbegin(); it != body.rend(); ++it, weight = 4 - weight)
        sum += (*it - '0') * weight;
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// Digits of every width 0 to 70, half of them ending in their check digit, some with a bad byte.
std::string RandomLine(std::mt19937& rng) {
    constexpr std::size_t kGtinWidths[] = {8, 12, 13, 14};
    const std::size_t width = rng() % 2 == 0 ? rng() % 71 : kGtinWidths[rng() % 4];
    std::string text;
    for (std::size_t i = 0; i < width; ++i) text += static_cast<char>('0' + rng() % 10);
    if (width > 1 && rng() % 2 == 0)
        text.back() = CheckDigitOf(text.substr(0, width - 1));
    if (width > 0 && rng() % 25 == 0)
        text[rng() % width] = " a/:\x00\xC9"[rng() % 6];
    return text;
}

struct ModeCase {
    const char* name;
    LineRules rules;
};

TEST(WidthRulesOf, TakesExactlyTheLinesEncodeLineEncodesWithItsCodeString) {
    const itf::CodeCharset wide = itf::MakeCodeCharset([](unsigned code) {
        return itf::CodeCharacter{{static_cast<char>(code), '\0'}, 2};
    });
    const ModeCase modes[] = {
        {"plain", {Mode::kPlain, std::nullopt}}, {"check", {Mode::kCheck, std::nullopt}},
        {"itf14", {Mode::kItf14, std::nullopt}}, {"gtin", {Mode::kGtin, std::nullopt}},
        {"gtin, indicator 3", {Mode::kGtin, 3}},
    };
    std::mt19937 rng(2612);
    for (const itf::CodeCharset* charset : {&itf::kCodeBytes, &wide}) {
        for (const ModeCase& mode : modes) {
            const itf::WidthRules table = itfcode::WidthRulesOf(mode.rules);
            std::size_t taken = 0;
            for (int n = 0; n < 4000; ++n) {
                const std::string text = RandomLine(rng);
                const std::string line = text + (rng() % 2 == 0 ? "\n" : "\r\n");
                std::vector<char> fast(256);
                const itf::LinesResult run =
                    itf::EncodeLines(line.data(), line.size(), table, *charset, (*charset)['\n'],
                                     fast.data(), fast.size());
                itfcode::LineResult result;
                std::vector<char> general(itfcode::CodeRoom(text.size()));
                itfcode::EncodeLine(text, mode.rules, *charset, general.data(), result);
                const bool encoded = result.status == itfcode::LineStatus::kEncoded;
                const std::string where = std::string(mode.name) + ": '" + text + "'";
                if (run.lines == 1) {
                    ++taken;
                    ASSERT_TRUE(encoded)
                        << where << " taken, but EncodeLine says " << result.reason;
                    const std::string lineEnd((*charset)['\n'].bytes, (*charset)['\n'].length);
                    EXPECT_EQ(std::string(fast.data(), run.bytesWritten),
                              std::string(result.code) + lineEnd)
                        << where;
                    EXPECT_EQ(run.bytesRead, line.size()) << where;
                } else {
                    EXPECT_EQ(run.lines, 0u) << where;
                    EXPECT_EQ(run.bytesWritten, 0u) << where;
                    EXPECT_TRUE(!encoded || text.size() > itf::kMaxRunWidth || mode.rules.indicator)
                        << where << " encoded by EncodeLine, but not taken";
                }
            }
            // The table takes lines in every mode but the indicator's.
            EXPECT_EQ(taken == 0, mode.rules.indicator.has_value()) << mode.name;
        }
    }
}

}  // namespace
