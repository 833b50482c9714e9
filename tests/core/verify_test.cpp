// The parts of itfcode check and grade in the core: the reference decode of element widths, and
// the PNG reader against our own writer and against rows written with each of PNG's filters.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "itf14_gs1.h"
#include "itf_decode.h"
#include "png_reader.h"
#include "png_writer.h"
#include "raster.h"
#include "symbol_layout.h"

namespace {

using itf::verify::DecodeItf;

// The element widths of `digits` as the layout draws them, each bar `gain` wider.
std::vector<double> WidthsOf(const std::string& digits, double gain = 0) {
    const itf::SymbolLayout layout = itf::LayOutSymbol(digits, itf::SymbolStyle{});
    std::vector<double> widths;
    // Bars sit at even indices and spaces at odd ones, with no space after the last bar, so n bars
    // give 2n - 1 widths.
    for (std::size_t i = 0; i < layout.bars.size(); ++i) {
        widths.push_back(layout.bars[i].width + gain);
        // The space gives up the gain its left bar took, so each bar still starts where the layout
        // put it, as when ink spreads.
        if (i + 1 < layout.bars.size())
            widths.push_back(layout.bars[i + 1].x - layout.bars[i].x - layout.bars[i].width - gain);
    }
    return widths;
}

TEST(ItfDecode, ReadsWhatTheLayoutDraws) {
    for (const std::string digits :
         {"00", "1234567890", "04006381333931", "99887766554433221100"}) {
        const auto d = DecodeItf(WidthsOf(digits));
        ASSERT_TRUE(d.ok) << digits << ": " << d.why;
        EXPECT_EQ(d.digits, digits);
        EXPECT_GT(d.decodability, 0.95) << digits;
        // Bars printed wider by 0.3 module still decode, less decodably.
        const auto spread = DecodeItf(WidthsOf(digits, 0.3));
        ASSERT_TRUE(spread.ok) << digits;
        // The digits must survive the spread exactly; only the decodability may drop.
        EXPECT_EQ(spread.digits, digits);
        EXPECT_LT(spread.decodability, d.decodability);
    }
}

TEST(ItfDecode, RefusesWhatIsNotTwoWideOfFive) {
    struct Case {
        const char* what;
        std::size_t element;  // of WidthsOf("1234"), made 3 modules wide
        const char* why;
    };
    const Case cases[] = {
        {"a third wide bar in the first pair", 6, "pair 1"},
        {"a wide element in the start", 1, "start"},
        {"a wide element in the stop's narrow ones", 25, "stop"},
    };
    for (const Case& c : cases) {
        std::vector<double> widths = WidthsOf("1234");
        // 4 start elements, 10 for each of two digit pairs and 3 for the stop make 27: the start
        // is 0 to 3, the pairs 4 to 13 and 14 to 23, the stop 24 to 26. The indices in the cases
        // rest on this.
        ASSERT_EQ(widths.size(), 27u);
        // The element must be narrow beforehand, or widening it would change nothing and the case
        // would prove nothing.
        ASSERT_EQ(widths[c.element], 1.0) << c.what;
        widths[c.element] = 3;
        const auto d = DecodeItf(widths);
        EXPECT_FALSE(d.ok) << c.what;
        EXPECT_NE(d.why.find(c.why), std::string::npos) << c.what << ": " << d.why;
        // A refusal hands back no partial result: in the stop case both pairs are intact, yet no
        // digits may come out.
        EXPECT_TRUE(d.digits.empty()) << c.what;
    }
    // 20 is not 7 + 10n, so no whole number of pairs fits between start and stop.
    EXPECT_FALSE(DecodeItf(std::vector<double>(20, 1.0)).ok);
    // Otherwise a valid symbol, so the zero width alone must cause the refusal.
    std::vector<double> zero = WidthsOf("12");
    zero[3] = 0;
    EXPECT_FALSE(DecodeItf(zero).ok);
}

TEST(PngReader, ReadsOurOwnPngsBack) {
    const itf::SymbolLayout layout = itf::LayOutSymbol("04006381333931", itf::Itf14Style(0.5));
    for (const auto depth : {itf::PngDepth::kOneBit, itf::PngDepth::kEightBit}) {
        const itf::Raster raster = itf::DrawRaster(layout, 4);
        const auto read = itf::verify::ReadPng(itf::PngImage(raster, depth, 203));
        ASSERT_TRUE(read.error.empty()) << read.error;
        ASSERT_EQ(read.image.width, raster.width);
        ASSERT_EQ(read.image.height, raster.height);
        // PNG stores whole pixels per metre: 203 dpi is 7992.13, kept as 7992, which reads back as
        // 202.997.
        EXPECT_NEAR(read.image.dpi, 203, 0.01);
        for (std::size_t i = 0; i < raster.pixels.size(); ++i) {
            // One bit keeps only black or white, split at 128: 127 comes back as 0 and 128 as 255.
            const int want = depth == itf::PngDepth::kOneBit ? (raster.pixels[i] >= 128 ? 255 : 0)
                                                             : raster.pixels[i];
            ASSERT_EQ(read.image.pixels[i], want) << "pixel " << i;
        }
    }
}

// A PNG chunk: the big-endian length of the data alone, the four-letter type, the data, then a CRC
// over type and data but not the length.
std::string Chunk(const char* type, const std::string& data) {
    std::string c;
    for (int s = 24; s >= 0; s -= 8) c += static_cast<char>((data.size() >> s) & 0xFF);
    std::string body = std::string(type, 4) + data;
    const auto crc =
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    c += body;
    for (int s = 24; s >= 0; s -= 8) c += static_cast<char>((crc >> s) & 0xFF);
    return c;
}

// Picks the neighbour nearest to a + b - c, ties going to a, then b. For 6, 12, 10 the estimate is
// 8, a and c are both 2 away, and a wins with 6.
int Paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

TEST(PngReader, UndoesEveryFilterOfRgbRows) {
    // 5 x 5 RGB pixels; each row written with another filter (None, Sub, Up, Average, Paeth).
    constexpr int kSize = 5;
    std::vector<std::vector<int>> raw(kSize, std::vector<int>(kSize * 3));
    for (int y = 0; y < kSize; ++y)
        for (int i = 0; i < kSize * 3; ++i) raw[y][i] = (y * 71 + i * 37 + (i % 3) * 90) % 256;
    std::string rows;
    for (int y = 0; y < kSize; ++y) {
        // The row number doubles as the filter byte, since PNG numbers these five filters 0 to 4
        // in the same order.
        rows += static_cast<char>(y);
        for (int i = 0; i < kSize * 3; ++i) {
            // Three bytes back is the same channel of the previous pixel; neighbours outside the
            // image count as 0.
            const int left = i >= 3 ? raw[y][i - 3] : 0;
            const int up = y > 0 ? raw[y - 1][i] : 0;
            const int corner = y > 0 && i >= 3 ? raw[y - 1][i - 3] : 0;
            const int predicted = y == 0   ? 0
                                  : y == 1 ? left
                                  : y == 2 ? up
                                  : y == 3 ? (left + up) / 2
                                           : Paeth(left, up, corner);
            // Differences wrap modulo 256: in row 1, byte 6 is 37 and its left neighbour 182, so
            // -145 is stored as 111.
            rows += static_cast<char>((raw[y][i] - predicted) & 0xFF);
        }
    }
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::string packed(size, '\0');
    ASSERT_EQ(
        compress(reinterpret_cast<Bytef*>(packed.data()), &size,
                 reinterpret_cast<const Bytef*>(rows.data()), static_cast<uLong>(rows.size())),
        Z_OK);
    // compress has replaced the capacity in size with the length really written; the unused tail
    // must not enter the IDAT chunk.
    packed.resize(size);
    // The explicit 13 keeps the zero bytes, at which a plain literal would end. The fields are
    // width 5, height 5, 8 bits a channel, colour type 2 (RGB), then three zeros.
    const std::string header("\0\0\0\5\0\0\0\5\x08\x02\0\0\0", 13);
    const std::string png =
        "\x89PNG\r\n\x1a\n" + Chunk("IHDR", header) + Chunk("IDAT", packed) + Chunk("IEND", "");
    const auto read = itf::verify::ReadPng(png);
    ASSERT_TRUE(read.error.empty()) << read.error;
    // There is no pHYs chunk here, so the resolution is reported as 0.
    EXPECT_EQ(read.image.dpi, 0);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            EXPECT_EQ(read.image.At(x, y), raw[y][x * 3]) << "the red of pixel " << x << ", " << y;
}

}  // namespace
