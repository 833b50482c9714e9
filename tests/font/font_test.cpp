// The four Barlab ITF fonts as a rasteriser and a scanner see them: names and line metrics, glyphs
// rendered by FreeType and measured against the element table, the bearer frame at fractional
// positions, and code strings from the encoder laid out with each font and read back by zbar.
#include "font_families.h"
#include "font_raster.h"
#include "itf_elements.h"
#include "itf_encoder.h"

#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H
#include FT_SFNT_NAMES_H

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <tuple>

namespace {

using fonttest::Face;
using fonttest::Family;
using fonttest::Glyph;
using fonttest::kFamilies;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// 24 and 48: screen sizes with less than two pixels per module (0.67 and 1.33), where the hinting
// puts the module on whole pixels; 120: the program's 90-point preview at 96 dpi (3.33 pixels per
// module), drawn from the outlines as they are.
constexpr int kPixelsPerEm[] = {24, 48, 120};
constexpr int kOutlinesFromPixelsPerEm = 72;

std::string CodeName(unsigned code) {
    std::ostringstream os;
    os << "U+" << std::hex << std::uppercase << code;
    return os.str();
}

std::string Join(const std::vector<int>& v) {
    std::ostringstream os;
    for (int x : v) {
        os << x << ' ';
    }
    return os.str();
}

// The Windows (platform 3, Unicode) name record `id`, as ASCII.
std::string NameRecord(FT_Face face, FT_UShort id) {
    for (FT_UInt i = 0; i < FT_Get_Sfnt_Name_Count(face); ++i) {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face, i, &name) == 0 && name.platform_id == TT_PLATFORM_MICROSOFT &&
            name.name_id == id) {
            std::string out;
            for (FT_UInt k = 1; k < name.string_len; k += 2) {
                out.push_back(static_cast<char>(name.string[k]));
            }
            return out;
        }
    }
    return {};
}

std::string FamilyTestName(const ::testing::TestParamInfo<Family>& info) {
    return info.param.psName;
}

class FamilyFont : public ::testing::TestWithParam<Family> {
  protected:
    Face face_{GetParam().Path()};
};

TEST_P(FamilyFont, NamesTellUsersAndDistributorsWhatTheyHold) {
    const FT_Face f = face_.get();
    EXPECT_STREQ(f->family_name, GetParam().name);
    EXPECT_STREQ(f->style_name, "Regular");
    EXPECT_STREQ(FT_Get_Postscript_Name(f), GetParam().psName);
    EXPECT_THAT(NameRecord(f, TT_NAME_ID_COPYRIGHT), StartsWith("Copyright (c) 2026 Barlab"));
    EXPECT_THAT(NameRecord(f, TT_NAME_ID_COPYRIGHT), Not(HasSubstr(".py")));
    EXPECT_EQ(NameRecord(f, TT_NAME_ID_MANUFACTURER), "Barlab");
    EXPECT_EQ(NameRecord(f, TT_NAME_ID_DESIGNER), "Barlab");
    EXPECT_EQ(NameRecord(f, TT_NAME_ID_VERSION_STRING), "Version 2.00");
    EXPECT_THAT(NameRecord(f, TT_NAME_ID_LICENSE), HasSubstr("SIL Open Font License, Version 1.1"));
    EXPECT_EQ(NameRecord(f, TT_NAME_ID_LICENSE_URL), "https://openfontlicense.org");
    EXPECT_EQ(NameRecord(f, TT_NAME_ID_VENDOR_URL), "http://barlab.example/");

    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    ASSERT_NE(os2, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(os2->achVendID), 4), "BRLB");
    EXPECT_EQ(FT_Get_FSType_Flags(f), 0) << "embedding must be installable";
    EXPECT_EQ(os2->usWeightClass, 400);
    EXPECT_TRUE(os2->ulCodePageRange1 & 1) << "Latin 1 code page";
    EXPECT_EQ(os2->ulUnicodeRange1 & 3, 3u) << "Basic Latin and Latin-1 Supplement";
    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(f, FT_SFNT_HEAD));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->Font_Revision, 0x00020000);
}

TEST_P(FamilyFont, MapsTheCodesAsUnicodeWithNoFeatureToApply) {
    const FT_Face f = face_.get();
    bool unicode = false;
    for (int i = 0; i < f->num_charmaps; ++i) {
        const FT_CharMap map = f->charmaps[i];
        EXPECT_FALSE(map->platform_id == TT_PLATFORM_MICROSOFT &&
                     map->encoding_id == TT_MS_ID_SYMBOL_CS)
            << "a symbol cmap makes applications treat the code string as symbols";
        unicode |=
            map->platform_id == TT_PLATFORM_MICROSOFT && map->encoding_id == TT_MS_ID_UNICODE_CS;
    }
    EXPECT_TRUE(unicode) << "no Windows Unicode cmap";
    for (const FT_ULong tag : {FT_MAKE_TAG('G', 'S', 'U', 'B'), FT_MAKE_TAG('G', 'P', 'O', 'S')}) {
        FT_ULong length = 0;
        EXPECT_NE(FT_Load_Sfnt_Table(f, tag, 0, nullptr, &length), 0)
            << "office programs do not apply OpenType layout: the cmap alone must draw the symbol";
    }
    std::vector<unsigned> codes = {' ', itf::kStartCode, itf::kStopCode};
    for (int value = 0; value < 100; ++value) {
        codes.push_back(itf::PairCode(value));
    }
    for (const unsigned code : codes) {
        EXPECT_NE(FT_Get_Char_Index(f, code), 0u) << CodeName(code);
    }
}

TEST_P(FamilyFont, LineMetricsHoldTheTallestGlyph) {
    const FT_Face f = face_.get();
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    ASSERT_NE(os2, nullptr);
    FT_Pos top = 0, bottom = 0;
    for (FT_Long index = 0; index < f->num_glyphs; ++index) {
        ASSERT_EQ(FT_Load_Glyph(f, static_cast<FT_UInt>(index), FT_LOAD_NO_SCALE), 0);
        const FT_Glyph_Metrics& m = f->glyph->metrics;
        top = std::max(top, m.horiBearingY);
        bottom = std::max(bottom, m.height - m.horiBearingY);
    }
    const double modulesPerEm = itf::kPairModules * 2;
    EXPECT_NEAR(static_cast<double>(top) / f->units_per_EM * modulesPerEm, GetParam().FrameTop(),
                0.01)
        << "the tallest glyph reaches the top of the bars or the frame";
    for (const auto& [what, ascent, descent] :
         {std::tuple<const char*, double, double>{"hhea", f->ascender, -f->descender},
          {"win", os2->usWinAscent, os2->usWinDescent},
          {"typo", os2->sTypoAscender, -os2->sTypoDescender}}) {
        EXPECT_GE(ascent, static_cast<double>(top)) << what;
        EXPECT_GE(descent, static_cast<double>(bottom)) << what;
        if (!GetParam().framed) {
            // The program's preview shows the plain family at 120 px per em in 160 pixels.
            EXPECT_LE((ascent + descent + os2->sTypoLineGap) / f->units_per_EM * 120.0, 160.0)
                << what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Families, FamilyFont, ::testing::ValuesIn(kFamilies), FamilyTestName);

// Widths along one row, from the pen position to the advance: the blank before the first ink,
// then ink, light, ink, ..., and the blank from the last ink to the advance.
struct Row {
    int before = 0;
    std::vector<int> runs;
};

Row MeasureRow(const Glyph& g, int y) {
    Row row;
    int x = 0;
    while (x < g.width && !g.Ink(x, y)) {
        ++x;
    }
    row.before = g.left + x;
    while (x < g.width) {
        const bool ink = g.Ink(x, y);
        int run = 0;
        while (x < g.width && g.Ink(x, y) == ink) {
            ++x;
            ++run;
        }
        if (ink || x < g.width) {
            row.runs.push_back(run);
        }
    }
    int lastInk = g.width - 1;
    while (lastInk >= 0 && !g.Ink(lastInk, y)) {
        --lastInk;
    }
    row.runs.push_back(static_cast<int>(g.advance / 64) - (g.left + lastInk + 1));
    return row;
}

std::vector<itf::Element> Classify(const std::vector<int>& widths, double module) {
    std::vector<itf::Element> out;
    for (int w : widths) {
        out.push_back(w > 2 * module ? itf::W : itf::N);
    }
    return out;
}

// Every wide width over every narrow width must stay within 2.5..3.5. In a family with a bar width
// reduction (`barReduction` pixels, where the outlines are drawn as they are) each bar must instead
// be that much narrower than nominal and each space that much wider, to within the pixel the
// rasteriser may add or drop.
void ExpectRatio(const std::vector<int>& widths, const std::vector<itf::Element>& kinds,
                 const std::string& what, double module = 0, double barReduction = 0) {
    if (barReduction > 0) {
        for (std::size_t i = 0; i < widths.size(); ++i) {
            const double nominal = static_cast<double>(kinds[i]) * module +
                                   (i % 2 == 0 ? -barReduction : barReduction);
            EXPECT_NEAR(widths[i], nominal, 1.0) << what << ": element " << i;
        }
        return;
    }
    int minNarrow = 1 << 20, maxNarrow = 0, minWide = 1 << 20, maxWide = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (kinds[i] == itf::N) {
            minNarrow = std::min(minNarrow, widths[i]);
            maxNarrow = std::max(maxNarrow, widths[i]);
        } else {
            minWide = std::min(minWide, widths[i]);
            maxWide = std::max(maxWide, widths[i]);
        }
    }
    ASSERT_GT(minNarrow, 0) << what << ": a narrow element vanished";
    if (maxWide == 0) {
        return;
    }
    EXPECT_GE(static_cast<double>(minWide) / maxNarrow, 2.5) << what;
    EXPECT_LE(static_cast<double>(maxWide) / minNarrow, 3.5) << what;
}

class GlyphsAt : public ::testing::TestWithParam<std::tuple<Family, int>> {
  protected:
    void SetUp() override {
        ASSERT_EQ(FT_Set_Pixel_Sizes(face_.get(), 0, static_cast<FT_UInt>(PixelsPerEm())), 0);
    }
    const Family& family() const { return std::get<0>(GetParam()); }
    int PixelsPerEm() const { return std::get<1>(GetParam()); }

    Glyph RenderCode(unsigned code) {
        const FT_UInt index = FT_Get_Char_Index(face_.get(), code);
        EXPECT_NE(index, 0u) << CodeName(code) << " has no glyph";
        return fonttest::Render(face_.get(), index);
    }
    // The module in pixels as the font lays it out at this size.
    double Module() {
        return static_cast<double>(RenderCode(itf::PairCode(0)).advance) / 64.0 / itf::kPairModules;
    }
    // Bitmap row of a glyph at `modules` above the baseline, drawn at the unhinted scale
    // (the hinting moves only x).
    int RowAt(const Glyph& g, double modules) const {
        return g.top - static_cast<int>(std::lround(modules * PixelsPerEm() / 36.0));
    }
    // The bar width reduction in pixels: none where the hinting snaps the module to whole pixels.
    double Reduction(double module) const {
        return PixelsPerEm() < kOutlinesFromPixelsPerEm ? 0.0 : family().barReduction * module;
    }
    int BarRow(const Glyph& g) const {
        return RowAt(g, (family().BarBottom() + family().BarTop()) / 2);
    }

    Face face_{family().Path()};
};

TEST_P(GlyphsAt, EachPairDrawsBarsOfItsFirstDigitAndSpacesOfItsSecond) {
    const double module = Module();
    ASSERT_GE(module, 1.0) << "a narrow element needs a pixel";
    if (PixelsPerEm() < kOutlinesFromPixelsPerEm) {
        EXPECT_EQ(module, std::floor(module)) << "the module must snap to whole pixels";
    }
    for (int value = 0; value < 100; ++value) {
        const unsigned code = itf::PairCode(value);
        const std::string what = "pair " + std::to_string(value) + " (" + CodeName(code) + ")";
        const Glyph g = RenderCode(code);
        EXPECT_EQ(g.advance % 64, 0) << what << ": advance off the pixel grid";
        EXPECT_EQ(static_cast<double>(g.advance) / 64.0, module * itf::kPairModules)
            << what << ": pairs differ in width";
        if (PixelsPerEm() >= kOutlinesFromPixelsPerEm) {
            EXPECT_EQ(g.advance, 64 * std::lround(static_cast<double>(g.linearAdvance) / 65536.0))
                << what << ": hinted and linear advances differ";
        }
        std::vector<itf::Element> expected;
        for (int i = 0; i < 5; ++i) {
            expected.push_back(itf::kDigitElements[value / 10][i]);
            expected.push_back(itf::kDigitElements[value % 10][i]);
        }
        const Row row = MeasureRow(g, BarRow(g));
        EXPECT_EQ(row.before, 0) << what << ": the first bar must start at the pen";
        const std::vector<itf::Element> kinds = Classify(row.runs, module);
        EXPECT_THAT(kinds, ElementsAreArray(expected)) << what << ": " << Join(row.runs);
        if (kinds.size() == expected.size()) {
            ExpectRatio(row.runs, kinds, what, module, Reduction(module));
        }
    }
}

TEST_P(GlyphsAt, StartAndStopHaveTheirPatternsQuietZonesAndFrameEnds) {
    const double module = Module();
    // Ink starts at the first pixel whose centre is inside the outline: an edge off the grid may
    // move by up to half a pixel.
    const double quiet = family().QuietZone() * module - 1;
    const double bearer = itf::kBearerModules * module;

    const Glyph startGlyph = RenderCode(itf::kStartCode);
    Row start = MeasureRow(startGlyph, BarRow(startGlyph));
    if (family().framed) {
        // The vertical bearer at the outer end, then the quiet zone.
        ASSERT_GE(start.runs.size(), 2u) << Join(start.runs);
        EXPECT_EQ(start.before, 0);
        EXPECT_NEAR(start.runs[0], bearer, 1.0) << "vertical bearer before the start";
        EXPECT_GE(start.runs[1], quiet) << "quiet zone inside the frame";
        start.runs.erase(start.runs.begin(), start.runs.begin() + 2);
    } else {
        EXPECT_GE(start.before, quiet) << "quiet zone before the start";
    }
    EXPECT_THAT(Classify(start.runs, module), ElementsAreArray(itf::kStartElements))
        << Join(start.runs);

    const Glyph stopGlyph = RenderCode(itf::kStopCode);
    Row stop = MeasureRow(stopGlyph, BarRow(stopGlyph));
    EXPECT_EQ(stop.before, 0);
    const std::size_t stopElements = std::size(itf::kStopElements);
    ASSERT_EQ(stop.runs.size(), stopElements + (family().framed ? 3 : 1)) << Join(stop.runs);
    EXPECT_GE(stop.runs[stopElements], quiet) << "quiet zone after the stop";
    if (family().framed) {
        EXPECT_NEAR(stop.runs[stopElements + 1], bearer, 1.0) << "vertical bearer after the stop";
        EXPECT_EQ(stop.runs.back(), 0) << "the frame ends at the advance";
    }
    const std::vector<int> pattern(stop.runs.begin(), stop.runs.begin() + stopElements);
    const std::vector<itf::Element> kinds = Classify(pattern, module);
    EXPECT_THAT(kinds, ElementsAreArray(itf::kStopElements)) << Join(stop.runs);
    ExpectRatio(pattern, kinds, "stop", module, Reduction(module));
}

// Ink only in the bands each family draws: bars, bearers, clear text (pairs only, each digit
// centred under its half of the pair), and nothing at all for the codes the encoder never emits.
TEST_P(GlyphsAt, NothingIsDrawnWhereNothingShouldBe) {
    const Family& f = family();
    const double pxPerModule = PixelsPerEm() / 36.0;
    const double module = Module();
    std::vector<std::string> faults;
    auto check = [&](unsigned code, bool pair) {
        const Glyph g = RenderCode(code);
        std::vector<int> textInkX[2];
        for (int y = 0; y < g.rows; ++y) {
            // Height of the pixel's centre above the baseline, in modules.
            const double h = (g.top - y - 0.5) / pxPerModule;
            for (int x = 0; x < g.width; ++x) {
                if (!g.Ink(x, y)) {
                    continue;
                }
                const int penX = g.left + x;
                const bool inBars = h > f.BarBottom() - 1 && h < f.BarTop() + 1;
                const bool inFrame = f.framed && h > f.FrameBottom() - 1 && h < f.FrameTop() + 1;
                const bool inText = pair && f.text && h > -1 && h < f.TextTop() + 1;
                if (!inBars && !inFrame && !inText) {
                    faults.push_back(CodeName(code) + " ink at " + std::to_string(h) + " modules");
                    return;
                }
                if (inText && !inBars && !inFrame) {
                    const double half = static_cast<double>(g.advance) / 64.0 / 2.0;
                    textInkX[penX < half ? 0 : 1].push_back(penX);
                }
            }
        }
        if (pair && f.text) {
            const double quarter = static_cast<double>(g.advance) / 64.0 / 4.0;
            for (int half = 0; half < 2; ++half) {
                if (textInkX[half].empty()) {
                    faults.push_back(CodeName(code) + " has no digit in half " +
                                     std::to_string(half));
                    continue;
                }
                const auto [lo, hi] =
                    std::minmax_element(textInkX[half].begin(), textInkX[half].end());
                const double centre = (*lo + *hi + 1) / 2.0;
                if (std::abs(centre - quarter * (2 * half + 1)) > 1.5 * module) {
                    faults.push_back(CodeName(code) + " digit " + std::to_string(half) +
                                     " off centre at " + std::to_string(centre));
                }
            }
        }
    };
    for (int value = 0; value < 100; ++value) {
        check(itf::PairCode(value), true);
    }
    check(itf::kStartCode, false);
    check(itf::kStopCode, false);

    std::vector<bool> emitted(256, false);
    for (int value = 0; value < 100; ++value) {
        emitted[itf::PairCode(value)] = true;
    }
    emitted[itf::kStartCode] = emitted[itf::kStopCode] = true;
    if (!fonttest::Render(face_.get(), 0).Empty()) {
        faults.push_back(".notdef draws");
    }
    for (unsigned code = 1; code < 256; ++code) {
        const FT_UInt index = FT_Get_Char_Index(face_.get(), code);
        if (!emitted[code] && index != 0 && !fonttest::Render(face_.get(), index).Empty()) {
            faults.push_back(CodeName(code) + " draws");
        }
    }
    EXPECT_THAT(faults, IsEmpty());
}

// Random digit texts: a third 13 digits and the check digit, a third 14 digits, a third of
// any length 1..30 (those of an odd count after the check digit are drawn again).
std::vector<std::pair<std::string, bool>> RandomInputs(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> length(1, 30), digit(0, 9), kind(0, 2), coin(0, 1);
    std::vector<std::pair<std::string, bool>> inputs;
    while (static_cast<int>(inputs.size()) < count) {
        const int k = kind(random);
        const bool key = k == 0 ? true : (k == 1 ? false : coin(random) == 1);
        const int n = k == 0 ? 13 : (k == 1 ? 14 : length(random));
        std::string digits;
        for (int i = 0; i < n; ++i) {
            digits.push_back(static_cast<char>('0' + digit(random)));
        }
        if ((digits.size() + (key ? 1 : 0)) % 2 == 0) {
            inputs.emplace_back(digits, key);
        }
    }
    return inputs;
}

TEST_P(GlyphsAt, RandomCodeStringsScanBackToTheirDigits) {
    fonttest::GlyphCache glyphs(face_.get());
    fonttest::Scanner scanner;
    std::vector<std::string> misread;
    for (auto [digits, key] : RandomInputs(1000, 20240101)) {
        const std::string typed = digits;
        const std::string code = itf::EncodeITF(digits, key);
        ASSERT_FALSE(code.empty()) << typed;
        int baseline = 0;
        fonttest::Picture picture = fonttest::LayOut(glyphs, code, 8, &baseline);
        const std::vector<std::string> found = scanner.Read(picture);
        if (found != std::vector<std::string>{"I2/5:" + digits}) {
            std::string got;
            for (const std::string& s : found) {
                got += s + " ";
            }
            misread.push_back(typed + (key ? " + key" : "") + " read as [" + got + "]");
        }
    }
    EXPECT_THAT(misread, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Families, GlyphsAt,
                         ::testing::Combine(::testing::ValuesIn(kFamilies),
                                            ::testing::ValuesIn(kPixelsPerEm)),
                         [](const ::testing::TestParamInfo<std::tuple<Family, int>>& param) {
                             return std::string(std::get<0>(param.param).psName) + "_" +
                                    std::to_string(std::get<1>(param.param)) + "ppem";
                         });

// The ITF-14 frame laid out as renderers that place glyphs at fractional positions do: the pen
// advances by the unhinted widths, and each glyph is drawn either exactly at its fractional
// position (anti-aliased, as PDF viewers draw) or at the nearest whole pixel (as renderers that
// cache glyph bitmaps do). No column of the top or bottom bearer may turn light, whatever the
// fraction of a pixel the line starts at.
class Frame : public ::testing::TestWithParam<Family> {
  protected:
    Face face_{GetParam().Path()};
};

TEST_P(Frame, BearerBarsStayUnbrokenAtFractionalPositions) {
    const Family& f = GetParam();
    std::string digits = "1540014128876";
    const std::string code = itf::EncodeITF(digits, true);
    std::vector<std::string> gaps;
    // 50.5 pt (module 0.495 mm) at 96 dpi, and a module of 2.3 pixels.
    for (const double ppem : {67.33, 82.8}) {
        ASSERT_EQ(FT_Set_Char_Size(face_.get(), 0, static_cast<FT_F26Dot6>(std::lround(ppem * 64)),
                                   72, 72),
                  0);
        const double pxPerModule = ppem / 36.0;
        for (const bool exact : {true, false}) {
            for (int step = 0; step < 20; ++step) {
                constexpr int kMargin = 8;
                const int height =
                    static_cast<int>(std::ceil((f.FrameTop() + 2) * pxPerModule)) + 2 * kMargin;
                const int baseline = height - kMargin;
                FT_Pos pen = 64 * kMargin + step * 64 / 20;  // 26.6
                const FT_Pos first = pen;
                std::vector<std::pair<Glyph, int>> placed;
                for (const char c : code) {
                    const FT_UInt index =
                        FT_Get_Char_Index(face_.get(), static_cast<unsigned char>(c));
                    const FT_Pos fraction = exact ? (pen & 63) : 0;
                    Glyph g = fonttest::Render(face_.get(), index, FT_LOAD_NO_HINTING, fraction);
                    const int x =
                        exact ? static_cast<int>(pen >> 6) : static_cast<int>((pen + 32) >> 6);
                    pen += g.linearAdvance >> 10;
                    placed.emplace_back(std::move(g), x);
                }
                fonttest::Picture picture(static_cast<int>(pen >> 6) + 2 * kMargin, height);
                for (const auto& [g, x] : placed) {
                    picture.Draw(g, x, baseline);
                }
                const int half = itf::kBearerModules / 2;
                for (const double row : {f.FrameBottom() + half + 0.5, f.FrameTop() - half - 0.5}) {
                    const int y = baseline - static_cast<int>(std::lround(row * pxPerModule));
                    for (int x = static_cast<int>(first >> 6) + 2;
                         x < static_cast<int>(pen >> 6) - 1; ++x) {
                        if (picture.At(x, y) >= 128) {
                            std::ostringstream os;
                            os << ppem << " ppem, " << (exact ? "exact" : "whole-pixel")
                               << " positions, start +" << step << "/20 px: light at x " << x
                               << ", row " << row << " modules";
                            gaps.push_back(os.str());
                            break;
                        }
                    }
                }
            }
        }
    }
    EXPECT_THAT(gaps, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Framed, Frame,
                         ::testing::Values(kFamilies[2], kFamilies[3], kFamilies[4], kFamilies[5]),
                         FamilyTestName);

// tesseract, digits only, reads the clear text of the Text families back. The texts are batched:
// each page holds 100 lines of clear text (the rows under the bars of a laid-out code string),
// and tesseract reads a whole page at a time.
std::vector<std::string> ReadDigits(const fonttest::Picture& page, const std::string& path) {
    {
        std::ofstream out(path, std::ios::binary);
        out << "P5\n" << page.width << ' ' << page.height << "\n255\n";
        out.write(reinterpret_cast<const char*>(page.pixels.data()),
                  static_cast<std::streamsize>(page.pixels.size()));
    }
    const std::string command =
        "tesseract '" + path + "' stdout --psm 6 -c tessedit_char_whitelist=0123456789 2>/dev/null";
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return lines;
    }
    std::string line;
    for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe)) {
        if (c == '\n') {
            if (!line.empty()) {
                lines.push_back(line);
            }
            line.clear();
        } else if (c >= '0' && c <= '9') {
            line.push_back(static_cast<char>(c));
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    EXPECT_EQ(pclose(pipe), 0) << command;
    return lines;
}

class ClearText : public ::testing::TestWithParam<Family> {
  protected:
    Face face_{GetParam().Path()};
};

TEST_P(ClearText, TesseractReadsBackTheDigitsOfEveryCode) {
    constexpr int kOcrPixelsPerEm = 84;  // digits 23 pixels tall
    ASSERT_EQ(FT_Set_Pixel_Sizes(face_.get(), 0, kOcrPixelsPerEm), 0);
    const double pxPerModule = kOcrPixelsPerEm / 36.0;
    const int textTop = static_cast<int>(std::ceil(itf::kTextDigitModules * pxPerModule)) + 3;
    const int lineHeight = 2 * textTop;
    constexpr int kLinesPerPage = 100;
    fonttest::GlyphCache glyphs(face_.get());

    const auto inputs = RandomInputs(1000, 20240102);
    std::vector<std::string> faults;
    // A folder of this run's own: other builds may OCR the same family at the same time.
    std::string folder = ::testing::TempDir() + "font-ocr-XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::string dir = folder;
    struct RemoveFolder {
        std::string path;
        ~RemoveFolder() { std::filesystem::remove_all(path); }
    } removeFolder{dir};
    for (std::size_t first = 0; first < inputs.size(); first += kLinesPerPage) {
        const std::size_t count = std::min<std::size_t>(kLinesPerPage, inputs.size() - first);
        std::vector<std::string> expected;
        std::vector<fonttest::Picture> strips;
        int width = 0;
        for (std::size_t i = first; i < first + count; ++i) {
            std::string digits = inputs[i].first;
            const std::string code = itf::EncodeITF(digits, inputs[i].second);
            expected.push_back(digits);
            int baseline = 0;
            strips.push_back(fonttest::LayOut(glyphs, code, 16, &baseline));
            // Keep only the clear text: the rows from above the digits to below the baseline.
            fonttest::Picture text(strips.back().width, textTop + 3);
            for (int y = 0; y < text.height; ++y) {
                for (int x = 0; x < text.width; ++x) {
                    text.At(x, y) = strips.back().At(x, baseline - textTop + y);
                }
            }
            strips.back() = std::move(text);
            width = std::max(width, strips.back().width);
        }
        fonttest::Picture page(width, lineHeight * static_cast<int>(count) + textTop);
        for (std::size_t i = 0; i < count; ++i) {
            for (int y = 0; y < strips[i].height; ++y) {
                for (int x = 0; x < strips[i].width; ++x) {
                    page.At(x, textTop / 2 + static_cast<int>(i) * lineHeight + y) =
                        strips[i].At(x, y);
                }
            }
        }
        const std::vector<std::string> read =
            ReadDigits(page, dir + "/" + GetParam().psName + "-ocr-page" +
                                 std::to_string(first / kLinesPerPage) + ".pgm");
        if (read.size() != expected.size()) {
            faults.push_back("page from " + std::to_string(first) + ": " +
                             std::to_string(read.size()) + " lines read, " +
                             std::to_string(expected.size()) + " printed");
            continue;
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (read[i] != expected[i]) {
                faults.push_back(expected[i] + " read as " + read[i]);
            }
        }
    }
    EXPECT_THAT(faults, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(TextFamilies, ClearText, ::testing::Values(kFamilies[1], kFamilies[3]),
                         FamilyTestName);

}  // namespace
