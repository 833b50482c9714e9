// The Barlab ITF font as a rasteriser and a scanner see it: glyphs rendered by FreeType are
// measured against the element table, and code strings from the encoder, laid out with the font,
// are read back by zbar.
#include "itf_elements.h"
#include "itf_encoder.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H
#include <zbar.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// 24 and 48: screen sizes with less than two pixels per module (0.67 and 1.33), where the hinting
// puts the module on whole pixels; 120: the program's 90-point preview at 96 dpi (3.33 pixels per
// module), drawn from the outlines as they are.
constexpr int kPixelsPerEm[] = {24, 48, 120};

// From two pixels per module (72 ppem) up the hinting leaves the glyphs alone, so that
// applications that place glyphs at their linear advances print them where they are drawn.
constexpr int kOutlinesFromPixelsPerEm = 72;

std::string CodeName(unsigned code) {
    std::ostringstream os;
    os << "U+" << std::hex << std::uppercase << code;
    return os.str();
}

class Face {
  public:
    Face() {
        if (FT_Init_FreeType(&library_) != 0) {
            ADD_FAILURE() << "FreeType did not start";
            return;
        }
        if (FT_New_Face(library_, CODBAR_FONT_FILE, 0, &face_) != 0) {
            ADD_FAILURE() << "cannot open " << CODBAR_FONT_FILE;
            face_ = nullptr;
        }
    }
    ~Face() {
        if (face_ != nullptr) {
            FT_Done_Face(face_);
        }
        FT_Done_FreeType(library_);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    FT_Face get() const { return face_; }

  private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// A glyph rendered in black and white: one byte per pixel, 1 for ink.
struct Glyph {
    int left = 0;  // bitmap_left
    int top = 0;   // bitmap_top
    int width = 0;
    int rows = 0;
    FT_Pos advance = 0;          // 26.6
    FT_Fixed linearAdvance = 0;  // 16.16, unhinted
    std::vector<unsigned char> ink;

    bool Ink(int x, int y) const { return ink[static_cast<std::size_t>(y * width + x)] != 0; }
    bool Empty() const { return std::find(ink.begin(), ink.end(), 1) == ink.end(); }
};

Glyph Render(FT_Face face, FT_UInt index) {
    Glyph g;
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) {
        ADD_FAILURE() << "glyph " << index << " does not load";
        return g;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    EXPECT_EQ(bitmap.pixel_mode, FT_PIXEL_MODE_MONO);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bitmap.width);
    g.rows = static_cast<int>(bitmap.rows);
    g.advance = slot->advance.x;
    g.linearAdvance = slot->linearHoriAdvance;
    g.ink.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.rows));
    for (int y = 0; y < g.rows; ++y) {
        const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < g.width; ++x) {
            g.ink[static_cast<std::size_t>(y * g.width + x)] = (line[x / 8] >> (7 - x % 8)) & 1;
        }
    }
    return g;
}

// Widths along the middle row of the bars, from the pen position to the advance: the blank
// before the first bar, then bar, space, bar, ..., and the blank from the last bar to the
// advance (the glyph's last space or its quiet zone).
struct Row {
    int before = 0;
    std::vector<int> elements;  // bar, space, ..., bar, space
};

Row MeasureRow(const Glyph& g) {
    Row row;
    const int y = g.rows / 2;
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
            row.elements.push_back(run);
        }
    }
    int lastInk = g.width - 1;
    while (lastInk >= 0 && !g.Ink(lastInk, y)) {
        --lastInk;
    }
    row.elements.push_back(static_cast<int>(g.advance / 64) - (g.left + lastInk + 1));
    return row;
}

// Narrow/wide sequence of measured widths, split at two modules.
std::vector<itf::Element> Classify(const std::vector<int>& widths, double module) {
    std::vector<itf::Element> out;
    for (int w : widths) {
        out.push_back(w > 2 * module ? itf::W : itf::N);
    }
    return out;
}

// Every wide width over every narrow width must stay within 2.5..3.5.
void ExpectRatio(const std::vector<int>& widths, const std::vector<itf::Element>& kinds,
                 const std::string& what) {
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

std::string Join(const std::vector<int>& v) {
    std::ostringstream os;
    for (int x : v) {
        os << x << ' ';
    }
    return os.str();
}

TEST(BarlabItfFont, NamesLineMetricsAndCharacterMapSuitWindowsAndDocuments) {
    Face face;
    const FT_Face f = face.get();
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->family_name, "Barlab ITF");
    EXPECT_STREQ(f->style_name, "Regular");
    EXPECT_STREQ(FT_Get_Postscript_Name(f), "BarlabITF");
    EXPECT_EQ(FT_Get_FSType_Flags(f), 0) << "embedding must be installable";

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

    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    ASSERT_NE(os2, nullptr);
    EXPECT_EQ(os2->usWeightClass, 400);
    EXPECT_TRUE(os2->ulCodePageRange1 & 1) << "Latin 1 code page";
    EXPECT_EQ(os2->ulUnicodeRange1 & 3, 3u) << "Basic Latin and Latin-1 Supplement";
    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(f, FT_SFNT_HEAD));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->Font_Revision, 0x00020000);

    // The bars must lie inside the line, and the line at 120 px per em inside the preview's
    // 160 pixels, with GDI's (win) and the typographic metrics alike.
    const double em = f->units_per_EM;
    FT_Pos barTop = 0;
    ASSERT_EQ(FT_Load_Char(f, itf::kStartCode, FT_LOAD_NO_SCALE), 0);
    barTop = f->glyph->metrics.horiBearingY;
    for (const auto& [ascent, descent] : {std::pair<double, double>{f->ascender, -f->descender},
                                          {os2->usWinAscent, os2->usWinDescent},
                                          {os2->sTypoAscender, -os2->sTypoDescender}}) {
        EXPECT_GE(ascent, static_cast<double>(barTop));
        EXPECT_GE(descent, 0.0);
        EXPECT_LE((ascent + descent) / em, 1.2);
        EXPECT_LE((ascent + descent + os2->sTypoLineGap) / em * 120.0, 160.0);
    }
}

class GlyphsAt : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        ASSERT_NE(face_.get(), nullptr);
        ASSERT_EQ(FT_Set_Pixel_Sizes(face_.get(), 0, static_cast<FT_UInt>(GetParam())), 0);
    }

    Glyph RenderCode(unsigned code) {
        const FT_UInt index = FT_Get_Char_Index(face_.get(), code);
        EXPECT_NE(index, 0u) << CodeName(code) << " has no glyph";
        return Render(face_.get(), index);
    }

    // The module in pixels as the font lays it out at this size.
    double Module() {
        const Glyph pair = RenderCode(itf::PairCode(0));
        return static_cast<double>(pair.advance) / 64.0 / itf::kPairModules;
    }

    Face face_;
};

TEST_P(GlyphsAt, EachPairDrawsBarsOfItsFirstDigitAndSpacesOfItsSecond) {
    const double module = Module();
    ASSERT_GE(module, 1.0) << "a narrow element needs a pixel";
    if (GetParam() < kOutlinesFromPixelsPerEm) {
        EXPECT_EQ(module, std::floor(module)) << "the module must snap to whole pixels";
    }
    for (int value = 0; value < 100; ++value) {
        const unsigned code = itf::PairCode(value);
        const std::string what = "pair " + std::to_string(value) + " (" + CodeName(code) + ")";
        const Glyph g = RenderCode(code);
        EXPECT_EQ(g.advance % 64, 0) << what << ": advance off the pixel grid";
        EXPECT_EQ(static_cast<double>(g.advance) / 64.0, module * itf::kPairModules)
            << what << ": pairs differ in width";

        std::vector<itf::Element> expected;
        for (int i = 0; i < 5; ++i) {
            expected.push_back(itf::kDigitElements[value / 10][i]);
            expected.push_back(itf::kDigitElements[value % 10][i]);
        }
        if (GetParam() >= kOutlinesFromPixelsPerEm) {
            EXPECT_EQ(g.advance, 64 * std::lround(static_cast<double>(g.linearAdvance) / 65536.0))
                << what << ": hinted and linear advances differ";
        }
        const Row row = MeasureRow(g);
        EXPECT_EQ(row.before, 0) << what << ": the first bar must start at the pen";
        const std::vector<itf::Element> kinds = Classify(row.elements, module);
        EXPECT_THAT(kinds, ElementsAreArray(expected)) << what << ": " << Join(row.elements);
        if (kinds.size() == expected.size()) {
            ExpectRatio(row.elements, kinds, what);
        }
    }
}

TEST_P(GlyphsAt, StartAndStopHaveTheirPatternsAndQuietZones) {
    const double module = Module();
    // Ink starts at the first pixel whose centre is inside the outline: an edge off the grid may
    // move by up to half a pixel.
    const double quiet = itf::kQuietZoneModules * module - 0.5;

    const Row start = MeasureRow(RenderCode(itf::kStartCode));
    EXPECT_GE(start.before, quiet) << "quiet zone before the start";
    EXPECT_THAT(Classify(start.elements, module), ElementsAreArray(itf::kStartElements))
        << Join(start.elements);

    const Row stop = MeasureRow(RenderCode(itf::kStopCode));
    EXPECT_EQ(stop.before, 0);
    ASSERT_EQ(stop.elements.size(), std::size(itf::kStopElements) + 1) << Join(stop.elements);
    EXPECT_GE(stop.elements.back(), quiet) << "quiet zone after the stop";
    std::vector<int> pattern(stop.elements.begin(), stop.elements.end() - 1);
    const std::vector<itf::Element> kinds = Classify(pattern, module);
    EXPECT_THAT(kinds, ElementsAreArray(itf::kStopElements)) << Join(stop.elements);
    ExpectRatio(pattern, kinds, "stop");
}

TEST_P(GlyphsAt, CodesTheEncoderNeverEmitsDrawNothing) {
    std::vector<bool> emitted(256, false);
    for (int value = 0; value < 100; ++value) {
        emitted[itf::PairCode(value)] = true;
    }
    emitted[itf::kStartCode] = emitted[itf::kStopCode] = true;

    std::vector<std::string> drawn;
    if (!Render(face_.get(), 0).Empty()) {
        drawn.push_back(".notdef");
    }
    for (unsigned code = 1; code < 256; ++code) {
        const FT_UInt index = FT_Get_Char_Index(face_.get(), code);
        if (!emitted[code] && index != 0 && !Render(face_.get(), index).Empty()) {
            drawn.push_back(CodeName(code));
        }
    }
    EXPECT_THAT(drawn, IsEmpty());
}

// Lays code strings out with the font and reads them with zbar, as a scanner would read a print.
class Scanner {
  public:
    explicit Scanner(FT_Face face) : face_(face) {
        scanner_ = zbar::zbar_image_scanner_create();
        zbar::zbar_image_scanner_set_config(scanner_, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
        zbar::zbar_image_scanner_set_config(scanner_, zbar::ZBAR_I25, zbar::ZBAR_CFG_ENABLE, 1);
        zbar::zbar_image_scanner_set_config(scanner_, zbar::ZBAR_I25, zbar::ZBAR_CFG_MIN_LEN, 2);
        // The bars are vertical: scan every row, no columns.
        zbar::zbar_image_scanner_set_config(scanner_, zbar::ZBAR_NONE, zbar::ZBAR_CFG_X_DENSITY, 0);
        zbar::zbar_image_scanner_set_config(scanner_, zbar::ZBAR_NONE, zbar::ZBAR_CFG_Y_DENSITY, 1);
    }
    ~Scanner() { zbar::zbar_image_scanner_destroy(scanner_); }
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    // Every symbol zbar finds in the picture of `code`, as "type:data".
    std::vector<std::string> Read(const std::string& code) {
        constexpr int kMargin = 8;
        FT_Pos width = 0;
        int top = 0, bottom = 0;
        for (char c : code) {
            const Glyph& g = GlyphFor(static_cast<unsigned char>(c));
            width += g.advance;
            top = std::max(top, g.top);
            bottom = std::max(bottom, g.rows - g.top);
        }
        const int w = static_cast<int>(width / 64) + 2 * kMargin;
        const int h = top + bottom + 2 * kMargin;
        std::vector<unsigned char> picture(static_cast<std::size_t>(w) * h, 255);
        FT_Pos pen = 64 * kMargin;  // 26.6, so that the advances add up exactly
        const int baseline = kMargin + top;
        for (char c : code) {
            const Glyph& g = GlyphFor(static_cast<unsigned char>(c));
            const int x0 = static_cast<int>(pen / 64) + g.left;
            for (int y = 0; y < g.rows; ++y) {
                for (int x = 0; x < g.width; ++x) {
                    if (g.Ink(x, y)) {
                        picture[static_cast<std::size_t>((baseline - g.top + y) * w + x0 + x)] = 0;
                    }
                }
            }
            pen += g.advance;
        }

        zbar::zbar_image_t* image = zbar::zbar_image_create();
        zbar::zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
        zbar::zbar_image_set_size(image, static_cast<unsigned>(w), static_cast<unsigned>(h));
        zbar::zbar_image_set_data(image, picture.data(), picture.size(), nullptr);
        std::vector<std::string> found;
        if (zbar::zbar_scan_image(scanner_, image) > 0) {
            for (const zbar::zbar_symbol_t* s = zbar::zbar_image_first_symbol(image); s != nullptr;
                 s = zbar::zbar_symbol_next(s)) {
                found.push_back(
                    std::string(zbar::zbar_get_symbol_name(zbar::zbar_symbol_get_type(s))) + ":" +
                    zbar::zbar_symbol_get_data(s));
            }
        }
        zbar::zbar_image_destroy(image);
        return found;
    }

  private:
    const Glyph& GlyphFor(unsigned char code) {
        auto it = glyphs_.find(code);
        if (it == glyphs_.end()) {
            it = glyphs_.emplace(code, Render(face_, FT_Get_Char_Index(face_, code))).first;
        }
        return it->second;
    }

    FT_Face face_;
    zbar::zbar_image_scanner_t* scanner_;
    std::map<unsigned char, Glyph> glyphs_;
};

TEST_P(GlyphsAt, RandomCodeStringsScanBackToTheirDigits) {
    Scanner scanner(face_.get());
    std::mt19937 random(20240101);  // the same texts at every size
    std::uniform_int_distribution<int> length(1, 30), digit(0, 9), coin(0, 1);

    std::vector<std::string> misread;
    int scanned = 0;
    while (scanned < 1000) {
        std::string chaine;
        for (int n = length(random); n > 0; --n) {
            chaine.push_back(static_cast<char>('0' + digit(random)));
        }
        const bool key = coin(random) == 1;
        const std::string typed = chaine;
        const std::string code = itf::EncodeITF(chaine, key);
        if (code.empty()) {
            continue;  // odd number of digits
        }
        ++scanned;
        const std::vector<std::string> found = scanner.Read(code);
        if (found != std::vector<std::string>{"I2/5:" + chaine}) {
            std::string got;
            for (const std::string& s : found) {
                got += s + " ";
            }
            misread.push_back(typed + (key ? " + key" : "") + " -> " + chaine + " read as [" + got +
                              "]");
        }
    }
    EXPECT_THAT(misread, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(PixelsPerEm, GlyphsAt, ::testing::ValuesIn(kPixelsPerEm),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::to_string(param.param) + "ppem";
                         });

}  // namespace
