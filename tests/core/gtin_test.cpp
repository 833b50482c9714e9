// The GTIN-14 of each kind of GTIN, with and without an indicator, and every refusal with its
// column; then EncodeLine in GTIN mode, whose code string must be that of the GTIN-14.
#include "gtin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "code_line.h"
#include "itf_encoder.h"

namespace {

using itfcode::Gtin14;

struct Made {
    const char* gtin;
    std::optional<int> indicator;
    const char* gtin14;
};

// Well-known GTINs (an EAN-8, a UPC-A, EAN-13s, a GTIN-14) and their GTIN-14s, worked out by hand
// from GS1's rule: indicator, the GTIN's digits without its check digit padded to 12, check digit.
const std::vector<Made> kMade = {
    {"96385074", std::nullopt, "00000096385074"},
    {"96385074", 0, "00000096385074"},
    {"96385074", 1, "10000096385071"},
    {"036000291452", std::nullopt, "00036000291452"},
    {"036000291452", 5, "50036000291457"},
    {"036000291452", 8, "80036000291458"},
    {"4006381333931", std::nullopt, "04006381333931"},
    {"4006381333931", 0, "04006381333931"},
    {"4006381333931", 1, "14006381333938"},
    {"5901234123457", 8, "85901234123453"},
    {"0000000000000", 3, "30000000000001"},
    {"10012345678902", std::nullopt, "10012345678902"},
    {"00000000000000", std::nullopt, "00000000000000"},
};

TEST(Gtin14, EachKindOfGtinWithAndWithoutIndicator) {
    for (const Made& m : kMade) {
        const auto result = Gtin14(m.gtin, m.indicator);
        EXPECT_EQ(result.gtin14, m.gtin14)
            << m.gtin << " indicator " << (m.indicator ? std::to_string(*m.indicator) : "none");
        EXPECT_EQ(result.refusal.reason, "");
    }
}

// Every indicator over every length: the first digit is the indicator, the next 12 are the GTIN
// without its check digit right-justified, and the whole has a valid check digit.
TEST(Gtin14, EveryIndicatorKeepsTheBodyAndMakesAValidCheckDigit) {
    for (const std::string gtin : {"96385074", "036000291452", "4006381333931"}) {
        const std::string body =
            std::string(13 - gtin.size(), '0') + gtin.substr(0, gtin.size() - 1);
        for (int indicator = 0; indicator <= itfcode::kMaxIndicator; ++indicator) {
            const std::string got = Gtin14(gtin, indicator).gtin14;
            ASSERT_EQ(got.size(), 14u) << gtin << " indicator " << indicator;
            EXPECT_EQ(got[0], '0' + indicator);
            EXPECT_EQ(got.substr(1, 12), body);
            EXPECT_EQ(got[13], itf::CheckDigit(got.substr(0, 13))) << got;
        }
    }
}

struct Refused {
    const char* gtin;
    std::optional<int> indicator;
    std::size_t column;
    const char* reason;
};

const std::vector<Refused> kRefused = {
    {"96385075", std::nullopt, 8, "check digit '5' of the GTIN-8 is wrong, expected '4'"},
    {"036000291450", 2, 12, "check digit '0' of the GTIN-12 is wrong, expected '2'"},
    {"4006381333932", std::nullopt, 13, "check digit '2' of the GTIN-13 is wrong, expected '1'"},
    {"40063813339315", std::nullopt, 14, "check digit '5' of the GTIN-14 is wrong, expected '4'"},
    {"10012345678902", 0, 0,
     "a GTIN-14 has its own indicator digit: an indicator is only for a GTIN-8, GTIN-12 or "
     "GTIN-13"},
    {"10012345678902", 1, 0,
     "a GTIN-14 has its own indicator digit: an indicator is only for a GTIN-8, GTIN-12 or "
     "GTIN-13"},
    {"4006381333931", 9, 0, "the indicator is a digit 0-8, not 9"},
    {"4006381333931", -1, 0, "the indicator is a digit 0-8, not -1"},
    {"40063813339", std::nullopt, 0,
     "11 digits: a GTIN has 8, 12, 13 or 14 digits, its check digit included"},
    {"1", std::nullopt, 0, "1 digit: a GTIN has 8, 12, 13 or 14 digits, its check digit included"},
    {"", std::nullopt, 0, "0 digits: a GTIN has 8, 12, 13 or 14 digits, its check digit included"},
    {"400638133393100", std::nullopt, 0,
     "15 digits: a GTIN has 8, 12, 13 or 14 digits, its check digit included"},
    {"9638507", std::nullopt, 0,
     "7 digits: a GTIN has 8, 12, 13 or 14 digits, its check digit included"},
    // Characters come first, whatever the length; then the length, the indicator, the check digit.
    {"40063813x3931", std::nullopt, 9, "'x' is not a digit 0-9"},
    {"4006 381333931", std::nullopt, 5, "' ' is not a digit 0-9"},
    {"12\xc3\xa9", 1, 3, "'\xc3\xa9' (U+00E9) is not a digit 0-9"},
    {"10012345678903", 4, 0,
     "a GTIN-14 has its own indicator digit: an indicator is only for a GTIN-8, GTIN-12 or "
     "GTIN-13"},
    {"123", 9, 0, "3 digits: a GTIN has 8, 12, 13 or 14 digits, its check digit included"},
};

// The note of the 13-digit modes rests on this: every 13 digits whose last is the check digit of
// the twelve before, by GS1's rule worked here digit by digit, and no others. Known GTIN-13s, each
// with its last digit changed, then random ones, of which about one in ten must be taken.
TEST(LooksLikeGtin13, TakesExactlyThe13DigitsThatEndInTheirGtin13CheckDigit) {
    const auto gs1 = [](const std::string& digits) {
        int sum = 0;
        for (std::size_t i = 0; i < 12; ++i) sum += (digits[i] - '0') * (i % 2 == 0 ? 1 : 3);
        return digits[12] - '0' == (10 - sum % 10) % 10;
    };
    for (const char* known : {"4006381333931", "5901234123457", "9780201379624", "0000000000000",
                              "9999999999994", "0036000291452"}) {
        std::string digits = known;
        EXPECT_TRUE(itfcode::LooksLikeGtin13(digits)) << digits;
        for (char last = '0'; last <= '9'; ++last) {
            digits[12] = last;
            EXPECT_EQ(itfcode::LooksLikeGtin13(digits), last == known[12]) << digits;
        }
    }
    std::uint64_t state = 1;
    int taken = 0;
    for (int n = 0; n < 100000; ++n) {
        std::string digits(13, '0');
        for (char& d : digits) {
            state = state * 6364136223846793005u + 1442695040888963407u;
            d = static_cast<char>('0' + (state >> 33) % 10);
        }
        const bool looks = itfcode::LooksLikeGtin13(digits);
        ASSERT_EQ(looks, gs1(digits)) << digits;
        taken += looks ? 1 : 0;
    }
    EXPECT_NEAR(taken, 10000, 500);
    EXPECT_FALSE(itfcode::LooksLikeGtin13("400638133393"));    // 12 digits
    EXPECT_FALSE(itfcode::LooksLikeGtin13("40063813339310"));  // 14
}

TEST(Gtin14, RefusalsSayWhereAndWhy) {
    for (const Refused& r : kRefused) {
        const auto result = Gtin14(r.gtin, r.indicator);
        EXPECT_EQ(result.gtin14, "") << r.gtin;
        EXPECT_EQ(result.refusal.column, r.column) << r.gtin;
        EXPECT_EQ(result.refusal.reason, r.reason) << r.gtin;
    }
}

// EncodeLine in GTIN mode writes the GTIN-14's code string in the chosen bytes, tells the digits
// encoded, and leaves nothing of a GTIN behind for the next text in another mode.
TEST(GtinLine, EncodesTheGtin14AndResetsForOtherModes) {
    itfcode::LineResult result;
    std::vector<char> out(itfcode::CodeRoom(8));
    itfcode::EncodeLine("96385074", itfcode::LineRules{itfcode::Mode::kGtin, 2}, itf::kCodeBytes,
                        out.data(), result);
    ASSERT_EQ(result.status, itfcode::LineStatus::kEncoded) << result.reason;
    EXPECT_EQ(result.Digits(), "20000096385078");
    EXPECT_EQ(result.DigitCount(), 14u);
    std::string expected = "20000096385078";
    EXPECT_EQ(std::string(result.code), itf::EncodeITF(expected, false));

    std::vector<char> room(itfcode::CodeRoom(4));
    itfcode::EncodeLine("1234", itfcode::Mode::kPlain, itf::kCodeBytes, room.data(), result);
    ASSERT_EQ(result.status, itfcode::LineStatus::kEncoded);
    EXPECT_EQ(result.Digits(), "1234");
    EXPECT_EQ(result.DigitCount(), 4u);

    itfcode::EncodeLine("4006381333932", itfcode::LineRules{itfcode::Mode::kGtin, std::nullopt},
                        itf::kCodeBytes, out.data(), result);
    ASSERT_EQ(result.status, itfcode::LineStatus::kRefused);
    EXPECT_EQ(result.column, 13u);

    itfcode::EncodeLine("", itfcode::LineRules{itfcode::Mode::kGtin, std::nullopt}, itf::kCodeBytes,
                        out.data(), result);
    EXPECT_EQ(result.status, itfcode::LineStatus::kBlank);
}

// A long code that went through a spreadsheet as a number comes out as 1.40064E+13: its last
// digits are gone, and the refusal says so in every mode, where the first character that is no
// digit stands. A text that only looks a little like one is refused as any other.
TEST(CodeLine, ANumberInExponentFormIsNamedInEveryMode) {
    const std::string hint =
        " (a number in exponent form, as a spreadsheet shows a long code: its last digits are "
        "lost; format the column as text and export it again)";
    const struct {
        const char* text;
        std::size_t column;
        std::string reason;
    } cases[] = {
        {"1.40064E+13", 2, "'.' is not a digit 0-9" + hint},
        {"1,40064E+13", 2, "',' is not a digit 0-9" + hint},
        {"4E+12", 2, "'E' is not a digit 0-9" + hint},
        {"4.0063813339e13", 2, "'.' is not a digit 0-9" + hint},
        {"1.40064E+", 2, "'.' is not a digit 0-9"},
        {"1.40064E+133", 2, "'.' is not a digit 0-9"},
        {"1.4.0E+13", 2, "'.' is not a digit 0-9"},
        {"1.40064E+13 ", 2, "'.' is not a digit 0-9"},
        {"E+13", 1, "'E' is not a digit 0-9"},
        {"12.5", 3, "'.' is not a digit 0-9"},
    };
    std::vector<char> out(itfcode::CodeRoom(32));
    for (const auto& c : cases) {
        for (const auto mode : {itfcode::Mode::kPlain, itfcode::Mode::kCheck, itfcode::Mode::kItf14,
                                itfcode::Mode::kGtin}) {
            itfcode::LineResult result;
            itfcode::EncodeLine(c.text, mode, itf::kCodeBytes, out.data(), result);
            ASSERT_EQ(result.status, itfcode::LineStatus::kRefused) << c.text;
            EXPECT_EQ(result.column, c.column) << c.text;
            EXPECT_EQ(result.reason, c.reason) << c.text << " mode " << static_cast<int>(mode);
        }
        const auto gtin = Gtin14(c.text, std::nullopt);
        EXPECT_EQ(gtin.refusal.reason, c.reason) << c.text;
    }
}

// Two bytes a character: the room of the shortest GTIN holds the GTIN-14's code string.
TEST(GtinLine, RoomOfAGtin8HoldsTheGtin14InUtf16) {
    constexpr auto kUtf16 = itf::MakeCodeCharset([](unsigned c) {
        return itf::CodeCharacter{{static_cast<char>(c), '\0'}, 2};
    });
    std::vector<char> out(itfcode::CodeRoom(8));
    itfcode::LineResult result;
    itfcode::EncodeLine("96385074", itfcode::LineRules{itfcode::Mode::kGtin, std::nullopt}, kUtf16,
                        out.data(), result);
    ASSERT_EQ(result.status, itfcode::LineStatus::kEncoded);
    EXPECT_EQ(result.code.size(), 2 * itf::CodeLength(14));
    EXPECT_LE(result.code.size(), out.size());
}

}  // namespace
