#include "itf_encoder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using itf::EncodeITF;

std::vector<int> Codes(const std::string& code) {
    std::vector<int> out;
    for (char c : code) {
        out.push_back(static_cast<unsigned char>(c));
    }
    return out;
}

struct EncodeCase {
    std::string input;
    bool key;
    std::vector<int> expectedCodes;  // empty: refused
    std::string expectedChaine;      // the working copy after the call
};

void PrintTo(const EncodeCase& c, std::ostream* os) { *os << '"' << c.input << "\" key=" << c.key; }

class EncodeITFCases : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeITFCases, GivesTheWholeCodeStringAndWorkingCopy) {
    const EncodeCase& c = GetParam();
    std::string chaine = c.input;
    EXPECT_EQ(Codes(EncodeITF(chaine, c.key)), c.expectedCodes);
    EXPECT_EQ(chaine, c.expectedChaine);
}

INSTANTIATE_TEST_SUITE_P(
    Symbology, EncodeITFCases,
    ::testing::Values(
        // Refusals: empty, odd length, odd length after the check digit.
        EncodeCase{"", false, {}, ""}, EncodeCase{"", true, {}, ""},
        EncodeCase{"1", false, {}, "1"}, EncodeCase{"12", true, {}, "123"},
        // Pairs and framing.
        EncodeCase{"12", false, {201, 45, 202}, "12"},
        EncodeCase{"0093", false, {201, 33, 126, 202}, "0093"},
        EncodeCase{"9394", false, {201, 126, 195, 202}, "9394"},
        EncodeCase{"949596979899", false, {201, 195, 196, 197, 198, 199, 200, 202}, "949596979899"},
        // Check digits, weighted from the right.
        EncodeCase{"1", true, {201, 50, 202}, "17"},
        EncodeCase{"123", true, {201, 45, 69, 202}, "1236"},
        EncodeCase{"1236", false, {201, 45, 69, 202}, "1236"},
        EncodeCase{"1234567", true, {201, 45, 67, 89, 103, 202}, "12345670"},
        EncodeCase{"12345678901", true, {201, 45, 67, 89, 111, 123, 45, 202}, "123456789012"},
        EncodeCase{"0", true, {201, 33, 202}, "00"},
        EncodeCase{"000", true, {201, 33, 33, 202}, "0000"},
        EncodeCase{"7", true, {201, 112, 202}, "79"},
        EncodeCase{"007", true, {201, 33, 112, 202}, "0079"},
        // A 13-digit GTIN body gets its check digit and makes a GTIN-14.
        EncodeCase{
            "1540014128876", true, {201, 48, 73, 34, 74, 61, 120, 96, 202}, "15400141288763"}));

// Anything but 0..9 anywhere refuses the whole text, before any check digit is added.
class EncodeITFRefusesNonDigits : public ::testing::TestWithParam<std::string> {};

TEST_P(EncodeITFRefusesNonDigits, WithAndWithoutCheckDigit) {
    for (bool key : {false, true}) {
        std::string chaine = GetParam();
        EXPECT_EQ(EncodeITF(chaine, key), "") << "key=" << key;
        EXPECT_EQ(chaine, GetParam()) << "the working copy must stay as it was";
    }
}

INSTANTIATE_TEST_SUITE_P(Symbology, EncodeITFRefusesNonDigits,
                         ::testing::Values("12a4", " 12", "12 ", "-12", "1.2", "1,2", "12\n",
                                           std::string("12\0"
                                                       "4",
                                                       4),
                                           "/0", "9:",
                                           "\xC2\xB2"
                                           "2",                   // superscript two in UTF-8
                                           "\xD9\xA1\xD9\xA2"));  // Arabic-Indic digits

TEST(CheckDigit, MatchesTheModulo10Definition) {
    // Brute force over every digit text of up to five digits, against the definition written out.
    for (int length = 1; length <= 5; ++length) {
        int limit = 1;
        for (int i = 0; i < length; ++i) limit *= 10;
        for (int n = 0; n < limit; ++n) {
            std::string digits = std::to_string(n);
            digits.insert(0, static_cast<std::size_t>(length) - digits.size(), '0');
            int sum = 0;
            for (int p = length; p >= 1; p -= 2)
                sum += digits[static_cast<std::size_t>(p - 1)] - '0';
            sum *= 3;
            for (int p = length - 1; p >= 1; p -= 2)
                sum += digits[static_cast<std::size_t>(p - 1)] - '0';
            ASSERT_EQ(itf::CheckDigit(digits), '0' + (10 - sum % 10) % 10) << digits;
        }
    }
}

// Reads a code string back into digits; empty when it is not a well-formed code string.
std::string DecodePairs(const std::string& code) {
    const std::vector<int> codes = Codes(code);
    if (codes.size() < 2 || codes.front() != 201 || codes.back() != 202)
        return {};
    std::string digits;
    for (std::size_t i = 1; i + 1 < codes.size(); ++i) {
        const int c = codes[i];
        int value;
        if (c >= 33 && c <= 126) {
            value = c - 33;
        } else if (c >= 195 && c <= 200) {
            value = c - 101;
        } else {
            return {};
        }
        digits += static_cast<char>('0' + value / 10);
        digits += static_cast<char>('0' + value % 10);
    }
    return digits;
}

TEST(EncodeITF, EveryPairValueRoundTrips) {
    for (int value = 0; value < 100; ++value) {
        std::string chaine{static_cast<char>('0' + value / 10),
                           static_cast<char>('0' + value % 10)};
        const std::string code = EncodeITF(chaine, false);
        ASSERT_EQ(code.size(), 3u);
        EXPECT_EQ(DecodePairs(code), chaine);
    }
}

TEST(EncodeITF, RandomDigitTextsRoundTripAtEveryLengthIncludingPastTheOld16BitLimit) {
    std::mt19937 rng(20261222);
    std::uniform_int_distribution<int> digit(0, 9);
    for (std::size_t length : {2u, 3u, 14u, 1000u, 32766u, 32767u, 32768u, 65536u, 100001u}) {
        std::string input;
        for (std::size_t i = 0; i < length; ++i) input += static_cast<char>('0' + digit(rng));
        for (bool key : {false, true}) {
            std::string chaine = input;
            const std::string code = EncodeITF(chaine, key);
            const bool accepted = (length + (key ? 1 : 0)) % 2 == 0;
            ASSERT_EQ(!code.empty(), accepted) << length << " key=" << key;
            EXPECT_EQ(chaine.size(), length + (key ? 1 : 0));
            EXPECT_EQ(chaine.compare(0, length, input), 0);
            if (key) {
                EXPECT_EQ(chaine.back(), itf::CheckDigit(input));
            }
            if (accepted) {
                EXPECT_EQ(code.size(), chaine.size() / 2 + 2);
                EXPECT_EQ(DecodePairs(code), chaine);
            }
        }
    }
}

// The encoder reads the digits eight at a time, with the last block overlapping the one before;
// these cases put every length from 1 to 40 and a bad byte at every position through it, against
// a code string built here pair by pair from PairCode and a check digit summed digit by digit.
std::string ReferenceCheckDigit(const std::string& digits) {
    int sum = 0;
    int weight = 3;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it, weight = 4 - weight)
        sum += (*it - '0') * weight;
    return std::string(1, static_cast<char>('0' + (10 - sum % 10) % 10));
}

std::string ReferenceCode(const std::string& digits) {
    std::string code(1, static_cast<char>(itf::kStartCode));
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        code += static_cast<char>(itf::PairCode((digits[i] - '0') * 10 + (digits[i + 1] - '0')));
    return code + static_cast<char>(itf::kStopCode);
}

std::string RandomDigits(std::mt19937& rng, std::size_t length) {
    std::uniform_int_distribution<int> digit(0, 9);
    std::string digits;
    for (std::size_t i = 0; i < length; ++i) digits += static_cast<char>('0' + digit(rng));
    return digits;
}

TEST(EncodeDigits, EveryLengthUpTo40GivesTheWholeCodeString) {
    std::mt19937 rng(1222);
    for (std::size_t length = 1; length <= 40; ++length) {
        for (int sample = 0; sample < 20; ++sample) {
            // Inside a longer text, so that a read before or after the view would show.
            const std::string digits = RandomDigits(rng, length);
            const std::string around = "ab/:" + digits + ":/ba";
            const std::string_view view = std::string_view(around).substr(4, length);
            std::string buffer(2 * itf::CodeLength(length + 1), '#');
            char check = 0;
            if (length % 2 == 0) {
                const std::string expected = ReferenceCode(digits);
                ASSERT_EQ(buffer.substr(0, itf::EncodeDigits(view, buffer.data())), expected)
                    << digits;
                std::string chaine = digits;
                EXPECT_EQ(EncodeITF(chaine, false), expected) << digits;
                EXPECT_EQ(itf::EncodeDigits(view, itf::kCodeBytes, buffer.data(), &check), 0u);
            } else {
                const std::string withCheck = digits + ReferenceCheckDigit(digits);
                const std::string expected = ReferenceCode(withCheck);
                const std::size_t written =
                    itf::EncodeDigits(view, itf::kCodeBytes, buffer.data(), &check);
                ASSERT_EQ(buffer.substr(0, written), expected) << digits;
                EXPECT_EQ(std::string(1, check), ReferenceCheckDigit(digits)) << digits;
                std::string chaine = digits;
                EXPECT_EQ(EncodeITF(chaine, true), expected) << digits;
                EXPECT_EQ(chaine, withCheck);
                EXPECT_EQ(itf::EncodeDigits(view, buffer.data()), 0u) << digits;
            }
            EXPECT_EQ(std::string(1, itf::CheckDigit(view)), ReferenceCheckDigit(digits)) << digits;
        }
    }
}

TEST(EncodeDigits, ABadByteAtAnyPositionOfAnyLengthRefusesTheText) {
    // Just below '0' and above '9', letters, control bytes, and bytes of 0x80 and up, which
    // would carry or borrow into the neighbouring digits in a word.
    const std::string bad{'/',    ':',    'A',    ' ',    '\0',   '\x01', '\x7F',
                          '\x80', '\xC9', '\xD0', '\xF9', '\xFA', '\xFF'};
    std::mt19937 rng(2212);
    for (std::size_t length = 1; length <= 40; ++length) {
        const std::string digits = RandomDigits(rng, length);
        const bool appendCheckDigit = length % 2 != 0;
        std::string buffer(2 * itf::CodeLength(length + 1), '#');
        char check = 0;
        for (std::size_t at = 0; at < length; ++at) {
            for (const char b : bad) {
                std::string spoiled = digits;
                spoiled[at] = b;
                EXPECT_EQ(itf::EncodeDigits(spoiled, itf::kCodeBytes, buffer.data(),
                                            appendCheckDigit ? &check : nullptr),
                          0u)
                    << "length " << length << " at " << at << " byte " << int{b};
                std::string chaine = spoiled;
                EXPECT_EQ(EncodeITF(chaine, appendCheckDigit), "");
                EXPECT_EQ(chaine, spoiled);
            }
        }
    }
}

// The allocation-free core writes the code string into the caller's buffer and nothing past the
// room it asks for, and refuses what EncodeITF refuses, wherever the offending character is.
TEST(EncodeDigits, WritesOnlyTheCodeStringAndRefusesBadTexts) {
    std::mt19937 rng(22122026);
    std::uniform_int_distribution<int> digit(0, 9);
    for (std::size_t length : {2u, 14u, 15u, 1000u}) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('0' + digit(rng));
        const std::size_t room = 2 * itf::CodeLength(length);
        std::string buffer(room + 8, '#');
        const std::size_t written = itf::EncodeDigits(text, buffer.data());
        std::string chaine = text;
        const std::string expected = EncodeITF(chaine, false);
        EXPECT_EQ(buffer.substr(0, written), expected) << length;
        EXPECT_EQ(buffer.substr(room), std::string(8, '#')) << length;
        if (length % 2 != 0)
            continue;
        for (const std::size_t at : {std::size_t{0}, length / 2, length - 1}) {
            for (const char bad : {'/', ':', 'a', '\0', '\xC9'}) {
                std::string spoiled = text;
                spoiled[at] = bad;
                EXPECT_EQ(itf::EncodeDigits(spoiled, buffer.data()), 0u) << at << " " << int{bad};
            }
        }
    }
    char unused[4];
    EXPECT_EQ(itf::EncodeDigits("", unused), 0u);
}

// With a check digit and another charset: the same code string as EncodeITF's with the check
// digit, each character as the charset says, and the check digit handed back.
TEST(EncodeDigits, AppendsTheCheckDigitAndWritesThroughTheCharset) {
    const itf::CodeCharset wide = itf::MakeCodeCharset([](unsigned code) {
        return itf::CodeCharacter{{static_cast<char>(code), '*'}, 2};
    });
    for (const std::string text : {"1", "123", "1234567", "1234567890123"}) {
        std::string chaine = text;
        const std::string expected = EncodeITF(chaine, true);
        std::string expectedWide;
        for (const char c : expected) expectedWide += {c, '*'};
        std::string buffer(2 * itf::CodeLength(text.size() + 1), '#');
        char check = 0;
        const std::size_t written = itf::EncodeDigits(text, wide, buffer.data(), &check);
        EXPECT_EQ(buffer.substr(0, written), expectedWide) << text;
        EXPECT_EQ(check, chaine.back()) << text;
    }
    char check = 0;
    char buffer[16];
    EXPECT_EQ(itf::EncodeDigits("12", itf::kCodeBytes, buffer, &check), 0u);
    EXPECT_EQ(itf::EncodeDigits("1a3", itf::kCodeBytes, buffer, &check), 0u);
}

// A run of texts of one width gives what EncodeDigits gives text by text, each with its line end,
// up to the first text refused: for every width up to 40 (12, 13 and 14 have loops of their
// own), each way of treating the check digit, charsets of one, two and mixed byte counts, and
// nothing written past the room asked for.
TEST(EncodeRun, GivesEachTextsCodeStringAndStopsBeforeTheFirstRefused) {
    const itf::CodeCharset wide = itf::MakeCodeCharset([](unsigned code) {
        return itf::CodeCharacter{{static_cast<char>(code), '*'}, 2};
    });
    const itf::CodeCharset mixed = itf::MakeCodeCharset([](unsigned code) {
        return code < 0x80 ? itf::CodeCharacter{{static_cast<char>(code), '\0'}, 1}
                           : itf::CodeCharacter{{'~', static_cast<char>(code)}, 2};
    });
    constexpr std::size_t kTexts = 30;
    std::mt19937 rng(1612);
    for (const itf::CodeCharset* charset : {&itf::kCodeBytes, &wide, &mixed}) {
        const itf::CodeCharacter lineEnd = (*charset)['\n'];
        for (std::size_t width = 1; width <= 40; ++width) {
            for (const auto check :
                 {itf::RunCheck::kNone, itf::RunCheck::kAppend, itf::RunCheck::kVerify}) {
                // -1: no text spoiled; else the text that gets a bad byte or a wrong check digit.
                const int spoiledText = static_cast<int>(rng() % (kTexts + 10)) - 10;
                const std::size_t step = width + 1 + rng() % 2;
                std::string texts;
                std::string expected;
                bool refused = false;
                std::size_t encoded = 0;
                for (std::size_t t = 0; t < kTexts; ++t) {
                    std::string text = RandomDigits(rng, width);
                    if (check == itf::RunCheck::kVerify && width > 1)
                        text.back() = ReferenceCheckDigit(text.substr(0, width - 1))[0];
                    if (static_cast<int>(t) == spoiledText) {
                        const std::size_t at = rng() % width;
                        text[at] = check == itf::RunCheck::kVerify && at == width - 1
                                       ? static_cast<char>('0' + (text[at] - '0' + 1) % 10)
                                       : "/:a\n\xC9"[rng() % 5];
                    }
                    texts += text + std::string(step - width, '\n');
                    if (refused)
                        continue;
                    std::string code(2 * itf::CodeLength(width + 1), '\0');
                    char checkDigit = 0;
                    std::size_t length =
                        itf::EncodeDigits(text, *charset, code.data(),
                                          check == itf::RunCheck::kAppend ? &checkDigit : nullptr);
                    if (check == itf::RunCheck::kVerify && length != 0 &&
                        text.back() != ReferenceCheckDigit(text.substr(0, width - 1))[0])
                        length = 0;
                    refused = length == 0;
                    if (refused)
                        continue;
                    expected += code.substr(0, length);
                    expected.append(lineEnd.bytes, lineEnd.length);
                    ++encoded;
                }
                const std::size_t room = kTexts * (2 * itf::CodeLength(width + 1) + 2);
                std::string out(room + 8, '#');
                const itf::RunResult run = itf::EncodeRun(texts.data(), width, step, kTexts, check,
                                                          *charset, lineEnd, out.data());
                const std::string where = "width " + std::to_string(width) + " check " +
                                          std::to_string(static_cast<int>(check)) + " spoiled " +
                                          std::to_string(spoiledText);
                EXPECT_EQ(run.texts, encoded) << where;
                EXPECT_EQ(out.substr(0, run.bytes), expected) << where;
                EXPECT_EQ(out.substr(room), std::string(8, '#')) << where;
            }
        }
    }
}

// The code string a line of a file gets by `rule`, as EncodeDigits gives it (the GTIN as its
// GTIN-14, zeros in front), or empty when the rule refuses it.
std::string ExpectedLineCode(const std::string& text, itf::WidthRule rule,
                             const itf::CodeCharset& charset) {
    std::string digits = text;
    const bool verify = rule == itf::WidthRule::kVerify || rule == itf::WidthRule::kGtin14;
    if (rule == itf::WidthRule::kGtin14) {
        if (text.size() < 8 || text.size() > 14)
            return {};
        digits.insert(0, 14 - text.size(), '0');
    }
    std::string code(2 * itf::CodeLength(digits.size() + 1), '\0');
    char checkDigit = 0;
    std::size_t length =
        rule == itf::WidthRule::kStop
            ? 0
            : itf::EncodeDigits(digits, charset, code.data(),
                                rule == itf::WidthRule::kAppend ? &checkDigit : nullptr);
    if (verify && length != 0 &&
        digits.back() != ReferenceCheckDigit(digits.substr(0, digits.size() - 1))[0])
        length = 0;
    code.resize(length);
    return code;
}

// Lines of mixed widths, each by the rule of its width, give what EncodeDigits gives line by line,
// each with the line end, up to the first line refused or not taken: every rule on widths 0 to
// 70 (past kMaxRunWidth), CR LF among LF, a last line without its line end, charsets of one, two
// and mixed byte counts, and the room: never a byte written past it, whole lines only.
TEST(EncodeLines, GivesEachLinesCodeStringByTheRuleOfItsWidth) {
    const itf::CodeCharset wide = itf::MakeCodeCharset([](unsigned code) {
        return itf::CodeCharacter{{static_cast<char>(code), '*'}, 2};
    });
    const itf::CodeCharset mixed = itf::MakeCodeCharset([](unsigned code) {
        return code < 0x80 ? itf::CodeCharacter{{static_cast<char>(code), '\0'}, 1}
                           : itf::CodeCharacter{{'~', static_cast<char>(code)}, 2};
    });
    using itf::WidthRule;
    constexpr WidthRule kRules[] = {WidthRule::kStop, WidthRule::kAsGiven, WidthRule::kAppend,
                                    WidthRule::kVerify, WidthRule::kGtin14};
    std::mt19937 rng(2512);
    for (const itf::CodeCharset* charset : {&itf::kCodeBytes, &wide, &mixed}) {
        const itf::CodeCharacter lineEnd = (*charset)['\n'];
        for (int round = 0; round < 300; ++round) {
            // Each width a rule that takes it, now and then another or none.
            itf::WidthRules rules{};
            for (std::size_t width = 1; width < rules.size(); ++width) {
                const WidthRule taking = width >= 8 && width <= 14 && rng() % 2 == 0
                                             ? WidthRule::kGtin14
                                         : rng() % 2 == 0 ? WidthRule::kVerify
                                         : width % 2 == 0 ? WidthRule::kAsGiven
                                                          : WidthRule::kAppend;
                rules[width] = rng() % 20 == 0 ? kRules[rng() % 5] : taking;
            }
            std::string lines;
            std::string expected;
            std::size_t encoded = 0;
            std::size_t taken = 0;
            bool refused = false;
            const std::size_t count = 1 + rng() % 40;
            for (std::size_t n = 0; n < count; ++n) {
                const std::size_t width = rng() % 10 == 0 ? rng() % 71 : 6 + rng() % 25;
                std::string text = RandomDigits(rng, width);
                const WidthRule rule = width < rules.size() ? rules[width] : WidthRule::kStop;
                // Mostly right check digits where they are checked, so that the lines go on.
                if ((rule == WidthRule::kVerify || rule == WidthRule::kGtin14) && width > 1 &&
                    rng() % 30 != 0)
                    text.back() = ReferenceCheckDigit(text.substr(0, width - 1))[0];
                if (width > 0 && rng() % 60 == 0)
                    text[rng() % width] = "/:a\r\xC9"[rng() % 5];
                const bool last = n + 1 == count;
                const std::string end = last && rng() % 3 == 0 ? ""
                                        : rng() % 4 == 0       ? "\r\n"
                                                               : "\n";
                lines += text + end;
                if (refused)
                    continue;
                // A CR that ends up last is the line end's, as for the reader.
                const std::string seen =
                    !text.empty() && text.back() == '\r' ? text.substr(0, width - 1) : text;
                const WidthRule seenRule =
                    seen.size() < rules.size() ? rules[seen.size()] : WidthRule::kStop;
                const std::string code =
                    end.empty() ? std::string() : ExpectedLineCode(seen, seenRule, *charset);
                refused = code.empty();
                if (refused)
                    continue;
                expected += code;
                expected.append(lineEnd.bytes, lineEnd.length);
                taken += text.size() + end.size();
                ++encoded;
            }
            // Room for them all, or for some only.
            const std::size_t whole = lines.size() * 4 + 80;
            const std::size_t room = rng() % 4 == 0 ? rng() % whole : whole;
            std::string out(room + 8, '#');
            const itf::LinesResult result = itf::EncodeLines(lines.data(), lines.size(), rules,
                                                             *charset, lineEnd, out.data(), room);
            const std::string where =
                "round " + std::to_string(round) + " room " + std::to_string(room) + ": " + lines;
            EXPECT_EQ(out.substr(room), std::string(8, '#')) << where;
            if (room == whole) {
                EXPECT_EQ(result.lines, encoded) << where;
                EXPECT_EQ(result.bytesRead, taken) << where;
            } else {
                EXPECT_LE(result.lines, encoded) << where;
            }
            ASSERT_LE(result.bytesWritten, expected.size()) << where;
            EXPECT_EQ(out.substr(0, result.bytesWritten), expected.substr(0, result.bytesWritten))
                << where;
            // Whole lines: as many line ends written, and read, as lines taken.
            std::size_t ends = 0;
            for (std::size_t k = 0; k < result.bytesRead; ++k) ends += lines[k] == '\n' ? 1 : 0;
            EXPECT_EQ(ends, result.lines) << where;
            EXPECT_TRUE(result.bytesRead == 0 || lines[result.bytesRead - 1] == '\n') << where;
        }
    }
}

// Lines of up to 16 digits after others (so that the bytes before them are in the block, which
// the SSE2 path reads): every width, every rule, and a bad byte at every place of the text: the
// bytes around the digits ('/', ':'), bytes over 0x7F (one is '0' + 0x80), a NUL, a space. Each
// line must get what the one-text path gives it (EncodeByWidth), through charsets of one and two
// bytes a character, and every pair value at the check digit's place.
TEST(EncodeLines, ShortLinesAfterOthersGetWhatTheOneTextPathGives) {
    const itf::CodeCharset wide = itf::MakeCodeCharset([](unsigned code) {
        return itf::CodeCharacter{{static_cast<char>(code), '*'}, 2};
    });
    using itf::WidthRule;
    std::mt19937 rng(2612);
    const std::string before = "12345678901234567890\n";
    for (const itf::CodeCharset* charset : {&itf::kCodeBytes, &wide}) {
        for (const WidthRule rule :
             {WidthRule::kAsGiven, WidthRule::kAppend, WidthRule::kVerify, WidthRule::kGtin14}) {
            itf::WidthRules rules{};
            rules.fill(rule);
            rules[20] = WidthRule::kAsGiven;  // the line before
            for (std::size_t width = 1; width <= 17; ++width) {
                for (int round = 0; round < 40; ++round) {
                    std::string text = RandomDigits(rng, width);
                    if (width > 1 && round % 2 == 0)
                        text.back() = ReferenceCheckDigit(text.substr(0, width - 1))[0];
                    if (round >= 20)
                        text[rng() % width] = "/: \0\x80\xB0\xFF"[round % 7];
                    char expected[2 * itf::CodeLength(18) + 8];
                    const std::size_t length =
                        itf::EncodeByWidth(text, rules, *charset, expected, nullptr);
                    const std::string lines = before + text + (round % 3 == 0 ? "\r\n" : "\n");
                    std::string out(4 * lines.size() + 2 * itf::CodeLength(66) + 8, '#');
                    const itf::LinesResult result =
                        itf::EncodeLines(lines.data(), lines.size(), rules, *charset,
                                         (*charset)['\n'], out.data(), out.size());
                    const std::string where = "width " + std::to_string(width) + " rule " +
                                              std::to_string(static_cast<int>(rule)) + ": " + text;
                    ASSERT_GE(result.lines, 1u) << where;
                    char line[2 * itf::CodeLength(22)];
                    const std::size_t first =
                        itf::EncodeByWidth(before.substr(0, 20), rules, *charset, line, nullptr) +
                        (*charset)['\n'].length;
                    if (length == 0) {
                        EXPECT_EQ(result.lines, 1u) << where;
                        continue;
                    }
                    const itf::CodeCharacter lineEnd = (*charset)['\n'];
                    EXPECT_EQ(result.lines, 2u) << where;
                    EXPECT_EQ(
                        out.substr(first, result.bytesWritten - first),
                        std::string(expected, length) + std::string(lineEnd.bytes, lineEnd.length))
                        << where;
                }
            }
        }
    }
}

}  // namespace
