// The picture library: the layout's refusals and GS1 heights, the raster's whole-dot edges and
// bar width reduction, and the PNG's pixels and resolution read back with zlib.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "digit_outline.h"
#include "itf14_gs1.h"
#include "png_writer.h"
#include "raster.h"
#include "run_deflate.h"
#include "svg_image.h"
#include "symbol_layout.h"

namespace {

// The raster test below leans on these defaults: whole-module positions, no text under the bars
// and a bar height of kItf14BarModules. A changed default shows up there first.
itf::SymbolStyle Plain() { return itf::SymbolStyle{}; }

TEST(SymbolLayout, RefusesWhatItCannotDraw) {
    // Applies one change to a fresh default style, so that a refusal in the table can be laid to
    // that change alone.
    const auto with = [](auto change) {
        itf::SymbolStyle style;
        change(style);
        return style;
    };
    // The NUL row gives the length 4, as a plain literal would end at the NUL, and splits the
    // literal so that "\0" and "4" are not read as one octal escape. NAN has a row because it
    // compares false with any number, so a test such as "height <= 0" would let it through.
    const struct {
        const char* what;
        std::string digits;
        itf::SymbolStyle style;
    } cases[] = {
        {"no digits", "", Plain()},
        {"an odd count", "123", Plain()},
        {"a letter", "12a4", Plain()},
        {"a NUL",
         std::string("12\0"
                     "4",
                     4),
         Plain()},
        {"a module of 0", "12", with([](auto& s) { s.moduleMm = 0; })},
        {"bars of no height", "12", with([](auto& s) { s.barHeightModules = 0; })},
        {"a negative quiet zone", "12", with([](auto& s) { s.quietZoneModules = -1; })},
        {"a frame of 0", "12", with([](auto& s) { s.bearer = true, s.bearerModules = 0; })},
        {"a reduction of a module", "12", with([](auto& s) { s.barReductionModules = 1; })},
        {"a negative reduction", "12", with([](auto& s) { s.barReductionModules = -0.1; })},
        {"a height not a number", "12", with([](auto& s) { s.barHeightModules = NAN; })},
    };
    for (const auto& c : cases) {
        // A refusal has no message: it is a layout with nothing in it and a width of 0.
        const itf::SymbolLayout layout = itf::LayOutSymbol(c.digits, c.style);
        EXPECT_TRUE(layout.empty() && layout.width == 0) << c.what;
    }
    // The control for the table: the same digits in the untouched style are drawn, so it is the
    // changes that are refused.
    EXPECT_FALSE(itf::LayOutSymbol("12", Plain()).empty());
}

// The symbol's elements in order, bars and spaces, in modules, between the quiet zones.
std::vector<double> Elements(const itf::SymbolLayout& layout) {
    std::vector<double> widths;
    for (std::size_t i = 0; i < layout.bars.size(); ++i) {
        // A space is not stored in the layout. It is the gap from the right edge of one bar to the
        // left edge of the next, so n bars give 2n - 1 elements, with bars at even indexes and
        // spaces at odd ones.
        if (i > 0) {
            const auto& before = layout.bars[i - 1];
            widths.push_back(layout.bars[i].x - (before.x + before.width));
        }
        widths.push_back(layout.bars[i].width);
    }
    return widths;
}

TEST(SymbolLayout, ReductionNarrowsEveryBarAndWidensEverySpace) {
    itf::SymbolStyle reduced;
    // A quarter is exact in binary, so the comparisons below are not blurred by the reduction
    // itself.
    reduced.barReductionModules = 0.25;
    const auto full = itf::LayOutSymbol("0123456789", Plain());
    const auto narrow = itf::LayOutSymbol("0123456789", reduced);
    const auto a = Elements(full), b = Elements(narrow);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Even elements are bars and lose the reduction, odd ones are spaces and gain it: a bar of
        // 1 module becomes 0.75, a space of 1 becomes 1.25.
        EXPECT_DOUBLE_EQ(b[i], a[i] + (i % 2 == 0 ? -0.25 : 0.25)) << "element " << i;
    }
    for (std::size_t i = 0; i < full.bars.size(); ++i) {
        // Half the reduction, 0.125 modules, comes off each side of a bar. Taking it all from one
        // side would give the same widths and still shift the bars, which only this check notices.
        EXPECT_DOUBLE_EQ(full.bars[i].x + full.bars[i].width / 2,
                         narrow.bars[i].x + narrow.bars[i].width / 2)
            << "bar " << i << " keeps its centre";
    }
    // What the two outermost bars lose at their outer edges goes to the quiet zones, so the symbol
    // takes the same room.
    EXPECT_EQ(full.width, narrow.width);
}

TEST(SymbolLayout, FrameTextAndQuietZonesAddUp) {
    itf::SymbolStyle style = itf::Itf14Style(0.5);
    style.bearerModules = 9.5;  // a bearer given in mm, not whole modules
    const auto layout = itf::LayOutSymbol("12345678901231", style);
    ASSERT_EQ(layout.bearers.size(), 4u);
    // The start is four narrow elements of 1 module, the 14 digits are seven pairs, and the stop
    // is a wide bar of 3 modules, a narrow space and a narrow bar, 5 in all.
    const double pattern = 4 + 7 * itf::kPairModules + 5;
    EXPECT_DOUBLE_EQ(layout.width, 2 * 9.5 + 2 * itf::kItf14QuietZoneModules + pattern);
    // From the left edge inwards come the side bearer, the quiet zone and then the first bar. The
    // check on the last bar below is the same sum from the right.
    EXPECT_DOUBLE_EQ(layout.bars.front().x, 9.5 + itf::kItf14QuietZoneModules);
    const auto& last = layout.bars.back();
    EXPECT_DOUBLE_EQ(layout.width - (last.x + last.width), 9.5 + itf::kItf14QuietZoneModules);
    // Index 1 is the bearer under the bars. The text hangs below it, outside the frame, so its top
    // is counted from that bearer's lower edge.
    const auto& bottom = layout.bearers[1];
    EXPECT_DOUBLE_EQ(layout.textTop, bottom.y + bottom.height + itf::kTextClearanceModules);
    ASSERT_EQ(layout.digits.size(), 14u);
    // The digits stay inside the quiet zones, in order.
    const double advance = itf::ocrb::kDigitAdvance * layout.digitScale;
    // A digit's x is the left edge of its box, so the right-hand bound has to add one scaled
    // advance to the last digit. The bounds themselves are the inner edges of the side bearers.
    EXPECT_GE(layout.digits.front().x, 9.5);
    EXPECT_LE(layout.digits.back().x + advance, layout.width - 9.5);
    // Layout lengths are in modules, and only the Mm functions apply the module's size, here 0.5
    // mm.
    EXPECT_NEAR(layout.HeightMm(), layout.height * 0.5, 1e-12);
}

TEST(Itf14Gs1, BarsReachGs1sHeightInWholeModules) {
    for (double module = 0.25; module <= 1.1; module += 0.005) {
        const int bars = itf::Itf14BarModules(module);
        // The count is of whole modules, so the height may pass the minimum but not fall short of
        // it. At 0.5 mm a height of 31.75 mm is 63.5 modules, which needs at least 64. The 1e-9
        // allows for rounding in the product.
        EXPECT_GE(bars * module, itf::kGs1Itf14MinBarHeightMm - 1e-9) << module;
        // One module less would be under both the element table's height and GS1's.
        EXPECT_TRUE(bars == itf::kItf14BarModules ||
                    (bars - 1) * module < itf::kGs1Itf14MinBarHeightMm)
            << module;
    }
    // The quotient should be exactly 70 but may come out a hair above it in floating point, and a
    // bare rounding up would then give 71.
    EXPECT_EQ(itf::Itf14BarModules(31.75 / 70), 70);  // a module that divides 31.75 mm
}

TEST(DigitOutline, EveryDigitHasClosedContoursWithinItsBox) {
    for (char d = '0'; d <= '9'; ++d) {
        const auto& outline = itf::ocrb::DigitOutline(d);
        ASSERT_FALSE(outline.empty()) << d;
        EXPECT_EQ(outline.front().kind, itf::ocrb::OutlineCommand::kMove) << d;
        EXPECT_EQ(outline.back().kind, itf::ocrb::OutlineCommand::kClose) << d;
        for (const auto& c : outline) {
            // How many points count depends on the command: none for a close, the first for a move
            // or a line, all for a cubic. The first break therefore comes before any check and the
            // second after one, so that unused points are not judged.
            for (const auto& p : c.points) {
                if (c.kind == itf::ocrb::OutlineCommand::kClose)
                    break;
                EXPECT_TRUE(p.x >= 0 && p.x <= itf::ocrb::kDigitAdvance) << d;
                EXPECT_TRUE(p.y >= itf::ocrb::kDigitBottom && p.y <= itf::ocrb::kDigitTop) << d;
                if (c.kind != itf::ocrb::OutlineCommand::kCubic)
                    break;
            }
        }
    }
    // A character that is no digit gives an empty outline, which a caller can test for.
    EXPECT_TRUE(itf::ocrb::DigitOutline('a').empty());
}

// Dark runs along row `y`: (start, length) in pixels.
std::vector<std::pair<int, int>> DarkRuns(const itf::Raster& r, int y) {
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < r.width; ++x) {
        // The limit of 128 is the one the PNG test below uses to tell light from dark at one bit a
        // pixel.
        if (r.At(x, y) >= 128)
            continue;
        // The last run grows while it ends right where this pixel starts. Dark pixels at 3, 4 and
        // 7 give (3, 2) and (7, 1).
        if (!runs.empty() && runs.back().first + runs.back().second == x) {
            ++runs.back().second;
        } else {
            runs.push_back({x, 1});
        }
    }
    return runs;
}

TEST(Raster, EveryEdgeOnWholeDotsAndTheReductionSplitBetweenThem) {
    const auto layout = itf::LayOutSymbol("9081726354", Plain());
    for (int dots = 1; dots <= 6; ++dots) {
        // The reduction is in whole dots here, not in modules as in the style, and has to stay
        // below the dots of a module so that a narrow bar keeps at least one.
        for (int reduction = 0; reduction < dots; ++reduction) {
            const itf::Raster r = itf::DrawRaster(layout, dots, reduction);
            ASSERT_FALSE(r.empty()) << dots << " " << reduction;
            EXPECT_EQ(r.width, static_cast<int>(layout.width) * dots);
            // With neither text nor frame, the middle row crosses the bars alone, so its runs
            // match the layout's bars one to one.
            const auto runs = DarkRuns(r, r.height / 2);
            ASSERT_EQ(runs.size(), layout.bars.size());
            for (std::size_t i = 0; i < runs.size(); ++i) {
                const auto& bar = layout.bars[i];
                // The halving rounds down, so an odd reduction takes its extra dot from the right
                // edge. With 4 dots and a reduction of 3, a narrow bar at module 10 covers dot 41
                // only: one dot is lost on the left, two on the right.
                EXPECT_EQ(runs[i].first, static_cast<int>(bar.x) * dots + reduction / 2);
                EXPECT_EQ(runs[i].second, static_cast<int>(bar.width) * dots - reduction);
            }
            // Bars as tall as asked, the whole of the picture.
            int dark = 0;
            for (int y = 0; y < r.height; ++y) dark += r.At(runs[0].first, y) < 128;
            EXPECT_EQ(dark, itf::kItf14BarModules * dots);
        }
        EXPECT_TRUE(itf::DrawRaster(layout, dots, dots).empty()) << "no narrow bar left";
    }
    // No dots, a negative reduction and an empty layout are each answered with an empty raster.
    EXPECT_TRUE(itf::DrawRaster(layout, 0).empty());
    EXPECT_TRUE(itf::DrawRaster(layout, 2, -1).empty());
    EXPECT_TRUE(itf::DrawRaster(itf::SymbolLayout{}, 2).empty());
}

TEST(Raster, TextOnlyInItsBandAndGreyOnlyAtItsEdges) {
    const auto layout = itf::LayOutSymbol("12345678901231", itf::Itf14Style(0.5));
    const int dots = 6;
    const itf::Raster r = itf::DrawRaster(layout, dots);
    // The top is rounded down and the bottom up, so that pixels the text covers only in part still
    // count as inside the band.
    const int bandTop = static_cast<int>(layout.textTop * dots);
    const int bandBottom = static_cast<int>(std::ceil((layout.textTop + layout.textHeight) * dots));
    // The rows from here to the band are the light gap over the text, 3 modules or 18 pixels at 6
    // dots.
    const int framesBottom = static_cast<int>(std::lround((layout.textTop - 3) * dots));
    int dark = 0, grey = 0;
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            const int v = r.At(x, y);
            if (y < framesBottom) {
                // The edges of bars and bearers fall on whole pixels, so a grey value here would
                // mean an edge was placed between two dots.
                ASSERT_TRUE(v == 0 || v == 255) << "bars and frame are black or white";
            } else if (y < bandTop || y >= bandBottom) {
                ASSERT_EQ(v, 255) << "light around the text, row " << y;
            } else {
                dark += v < 128;
                grey += v > 0 && v < 255;
            }
        }
    }
    // Every digit leaves ink: about a tenth of its box at this stroke width.
    const double box = (bandBottom - bandTop) * r.width;
    // Both limits are shares of the whole band across the full width of the picture. The lower one
    // fails when much of the text is missing, the upper one when outlines are filled where they
    // should be hollow.
    EXPECT_GT(dark, 0.08 * box);
    EXPECT_LT(dark, 0.3 * box);
    EXPECT_GT(grey, 0);
}

// One painter and one writer for a run of pictures of several sizes give what a fresh one gives
// each time: nothing of a picture (its size, its digits, a refusal) carries into the next.
TEST(Raster, APainterAndAWriterKeptFromPictureToPictureChangeNothing) {
    itf::SymbolStyle text;
    text.text = true;
    itf::SymbolStyle framed = text;
    framed.bearer = true;
    // The order of the rows matters, as each one tests what the row before may have left behind. A
    // new row should differ from its neighbour in the one thing it is to try.
    const struct {
        std::string digits;
        itf::SymbolStyle style;
        int dots, reduction;
    } runs[] = {
        {"12345678901231", itf::Itf14Style(0.5), 4, 0},
        {"98765432109876", itf::Itf14Style(0.5), 4, 0},  // same size, other digits
        {"98765432109876", itf::Itf14Style(0.5), 6, 1},  // same digits, other size
        {"12", text, 6, 1},
        {"12", text, 6, 6},  // refused: no narrow bar left
        {"5500", framed, 3, 0},
        {"0055", framed, 3, 0},
        {"12345678901231", itf::Itf14Style(0.5), 4, 0},  // the first again
        {"123456", Plain(), 2, 0},
    };
    // Both live outside the loop on purpose. Made anew for each row, they would have no earlier
    // picture to carry over and the test would prove nothing.
    itf::RasterPainter painter;
    itf::PngWriter writer;
    for (const auto& run : runs) {
        SCOPED_TRACE(run.digits + " at " + std::to_string(run.dots));
        const auto layout = itf::LayOutSymbol(run.digits, run.style);
        const itf::Raster fresh = itf::DrawRaster(layout, run.dots, run.reduction);
        const itf::Raster& kept = painter.Draw(layout, run.dots, run.reduction);
        EXPECT_EQ(kept.width, fresh.width);
        EXPECT_EQ(kept.height, fresh.height);
        EXPECT_TRUE(kept.pixels == fresh.pixels);
        // The one writer also switches between depths for each picture, so packed rows and rows of
        // a byte a pixel follow each other through it. For the refused row it has to match what
        // PngImage gives for an empty raster.
        for (const auto depth : {itf::PngDepth::kOneBit, itf::PngDepth::kEightBit})
            EXPECT_EQ(writer.Write(kept, depth, 300), itf::PngImage(fresh, depth, 300));
    }
}

// Digits whose boxes share pixels (drawn closer than any layout puts them): where the ink of
// one meets the other's, a pixel is as dark as both together; elsewhere as each alone.
TEST(Raster, DigitsThatSharePixelsAddTheirInk) {
    itf::SymbolStyle style;
    style.text = true;
    itf::SymbolLayout both = itf::LayOutSymbol("00", style);
    ASSERT_EQ(both.digits.size(), 2u);
    const double advance = both.digits[1].x - both.digits[0].x;
    // The second digit moves to 60% of its usual distance from the first.
    both.digits[1].x = both.digits[0].x + advance * 0.6;
    // Each copy drops one digit and keeps the rest of the layout, so the three pictures have the
    // same size and their pixels can be compared place by place.
    itf::SymbolLayout left = both, right = both;
    left.digits.pop_back();
    right.digits.erase(right.digits.begin());
    const int dots = 5;
    const itf::Raster r = itf::DrawRaster(both, dots), a = itf::DrawRaster(left, dots),
                      b = itf::DrawRaster(right, dots);
    int shared = 0, darker = 0;
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            const int inkA = 255 - a.At(x, y), inkB = 255 - b.At(x, y), ink = 255 - r.At(x, y);
            if (inkA == 0 || inkB == 0) {
                ASSERT_EQ(ink, std::max(inkA, inkB)) << x << "," << y;
            } else {
                ++shared;
                ASSERT_GE(ink, std::max(inkA, inkB)) << x << "," << y;
                // The three greys are rounded separately, so the sum may be off by one: inks of
                // 100.4 and 50.4 are stored as 100 and 50, but together as 151. Ink also stops at
                // 255, where a pixel is black.
                ASSERT_LE(ink, std::min(255, inkA + inkB + 1)) << x << "," << y;
                // Painting the larger of the two inks would pass both bounds above, and this count
                // is what tells adding from that. Bars have full ink in all three pictures and so
                // cannot raise it.
                darker += ink > std::max(inkA, inkB);
            }
        }
    }
    EXPECT_GT(shared, 0) << "the digits were to touch";
    EXPECT_GT(darker, 0) << "a pixel both cover partly is darker than either alone";
}

// A length as printf's "%.*f" writes it, trailing zeros and point dropped.
std::string Printed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s = text;
    // "12.5000" becomes "12.5", and "3.0000" becomes "3." and then loses its point. This needs at
    // least one decimal: with none, "10" would be cut to "1".
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.')
        s.pop_back();
    // A tiny negative value prints as "-0.0000" and is cut to "-0", which is written as a plain 0.
    return s == "-0" ? "0" : s;
}

// The SVG's numbers, written without printf, against printf's on layouts whose lengths have many
// decimals (odd modules, reductions, shrunk text), and every bar, bearer and digit in order.
TEST(SvgImage, EveryNumberAsPrintfWritesIt) {
    // The fixed bearer and height have fractions too, so that positions down the page need
    // rounding as well as those across.
    const auto style = [](double moduleMm, double reduction, bool text, bool bearer, double quiet) {
        itf::SymbolStyle s;
        s.moduleMm = moduleMm;
        s.barReductionModules = reduction;
        s.text = text;
        s.bearer = bearer;
        s.bearerModules = 2.3;
        s.quietZoneModules = quiet;
        s.barHeightModules = 33.3333;
        return s;
    };
    const struct {
        std::string digits;
        itf::SymbolStyle style;
    } cases[] = {
        {"12345678901231", itf::Itf14Style(0.5)},
        {"1234", style(0.2777, 0.1234567, true, true, 10)},
        {"98765432101234567890", style(0.33, 0.15, true, false, 0.3)},  // text shrunk to fit
        {"00", style(1.0 / 3, 1.0 / 7, true, true, 1.0 / 9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        const auto layout = itf::LayOutSymbol(c.digits, c.style);
        const std::string svg = itfcode::SvgImage(c.digits, c.style);
        std::vector<std::string> expected;
        // This order is part of the check: the bars, then the bearers, then the digits.
        for (const auto* rects : {&layout.bars, &layout.bearers}) {
            for (const auto& r : *rects) {
                expected.push_back("<rect x=\"" + Printed(r.x, 4) + "\" y=\"" + Printed(r.y, 4) +
                                   "\" width=\"" + Printed(r.width, 4) + "\" height=\"" +
                                   Printed(r.height, 4) + "\"/>");
            }
        }
        // The scale is multiplied by the outline's coordinates, which enlarges any error in it, so
        // it has 7 decimals where positions have 4.
        const std::string scale = Printed(layout.digitScale, 7);
        for (const auto& d : layout.digits) {
            // The vertical scale is negative because an outline's y grows upwards from the
            // baseline and SVG's grows downwards.
            expected.push_back("<path transform=\"matrix(" + scale + " 0 0 -" + scale + " " +
                               Printed(d.x, 4) + " " + Printed(d.baseline, 4) + ")\"");
        }
        std::vector<std::string> found;
        // A rect is taken whole, a path only up to the end of its transform, as the outline data
        // after it is not compared. A rect whose first attribute is not x is passed over.
        const std::regex element(R"((<rect x=[^>]*>|<path transform="[^"]*"))");
        for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element);
             it != std::sregex_iterator(); ++it) {
            found.push_back(it->str());
        }
        EXPECT_EQ(found, expected);
        // The outer size is in millimetres and the viewBox in modules. This pair alone sets the
        // scale, which lets the elements inside keep the layout's own units.
        EXPECT_NE(svg.find("width=\"" + Printed(layout.WidthMm(), 4) + "mm\" height=\"" +
                           Printed(layout.HeightMm(), 4) + "mm\" viewBox=\"0 0 " +
                           Printed(layout.width, 4) + " " + Printed(layout.height, 4) + "\""),
                  std::string::npos);
    }
}

// Written through a sink in pieces, the image is the same as whole; a sink that refuses stops it.
TEST(SvgImage, PiecesMakeTheWholeAndARefusalStops) {
    itf::SymbolStyle style;
    style.text = true;
    style.bearer = true;
    const std::string digits(20000, '7');
    struct Counted final : itf::ByteSink {
        bool Write(std::string_view bytes) override {
            text.append(bytes);
            ++pieces;
            // The piece is stored and counted before the answer, so with refuseAt at 2 the first
            // piece is taken and the second is refused. The default is too high to be reached
            // here.
            return pieces < refuseAt;
        }
        std::string text;
        int pieces = 0, refuseAt = 1 << 30;
    } all, refusing;
    ASSERT_TRUE(itfcode::WriteSvgImage(digits, style, all));
    EXPECT_EQ(all.text, itfcode::SvgImage(digits, style));
    EXPECT_GT(all.pieces, 10) << "a long image goes in pieces";
    refusing.refuseAt = 2;
    EXPECT_FALSE(itfcode::WriteSvgImage(digits, style, refusing));
    // Exactly 2 means that nothing more was written after the sink had said no.
    EXPECT_EQ(refusing.pieces, 2);
    itf::StringSink none;
    // An odd count of digits is refused before the first byte, so the caller's sink is left empty.
    EXPECT_FALSE(itfcode::WriteSvgImage("123", style, none));
    EXPECT_TRUE(none.text.empty());
}

// zlib's own stream of `data` with the settings the PNGs were written with before.
std::string ZlibRle(const std::string& data) {
    z_stream stream{};
    // Z_RLE allows matches at distance one only, that is, repeats of the byte before. The memory
    // level of 9 sets how many symbols zlib gathers before it closes a block, so another value
    // would move the block ends and break the comparison bit for bit.
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 9, Z_RLE), Z_OK);
    // deflateBound gives room for the worst case, so a single call with Z_FINISH reaches the end
    // of the stream.
    std::string out(deflateBound(&stream, data.size()), '\0');
    // The cast is for zlib's interface, whose input pointer is not const by default; deflate only
    // reads from it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// The run-length deflate against zlib's, bit for bit, on data like a picture's (runs of every
// length, rows that repeat, greys, more symbols than a block holds, nothing at all), handed
// over in pieces and as runs; data that does not compress, which zlib would store, still
// inflates to itself.
TEST(RunDeflate, WritesWhatZlibWritesWithRunLengthMatches) {
    // A fixed seed gives the same data in each run, so a failure can be repeated.
    std::mt19937 random(20261225);
    const auto bytes = [&](std::size_t n, int values) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(random() % values);
        return s;
    };
    std::string picture;  // rows of runs, each row repeated a few times
    for (int row = 0; row < 400; ++row) {
        std::string line;
        // Runs are 1 to 300 pixels long in the four greys 0, 60, 120 and 180. The line may
        // overshoot 700 and is cut to that length when it is added.
        while (line.size() < 700)
            line += std::string(1 + random() % 300, static_cast<char>(random() % 4 * 60));
        // The count goes from 0 to 4 down to 0, so a row appears one to five times.
        for (int again = random() % 5; again >= 0; --again) picture += line.substr(0, 700);
    }
    // Runs up to 600 pass deflate's longest match of 258 bytes. A run of 260 is one literal, a
    // match of 258 and one byte left over, too short for a match of at least 3, and such leftovers
    // are where the two encoders could part.
    const struct {
        const char* what;
        std::string data;
        bool compresses;
    } cases[] = {
        {"nothing", "", true},
        {"one byte", "x", true},
        {"runs of 1 to 600 zeros",
         [] {
             std::string s;
             for (int n = 1; n <= 600; ++n)
                 s += std::string(static_cast<std::size_t>(n), '\0') + "\x02";
             return s;
         }(),
         true},
        {"a picture's rows", picture, true},
        {"greys, many blocks of symbols", bytes(200000, 3), true},
        {"one long run", std::string(5000000, '\xff'), true},
        {"random bytes", bytes(100000, 256), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool asRuns : {false, true}) {
            std::string mine;
            itf::RunDeflate deflate;
            deflate.Start(mine);
            const auto* data = reinterpret_cast<const std::uint8_t*>(c.data.data());
            for (std::size_t at = 0; at < c.data.size();) {
                std::size_t end = at + 1;
                while (end < c.data.size() && c.data[end] == c.data[at]) ++end;
                if (asRuns) {
                    deflate.AddRun(data[at], end - at);
                } else {
                    // A piece ends anywhere, often in the middle of a run, so the encoder has to
                    // join a run across calls to match zlib. The end found above is for the other
                    // branch and is replaced here.
                    const std::size_t piece =
                        std::min<std::size_t>(c.data.size() - at, 1 + random() % 5000);
                    deflate.Add(data + at, piece);
                    end = at + piece;
                }
                at = end;
            }
            deflate.Finish();
            if (c.compresses) {
                EXPECT_TRUE(mine == ZlibRle(c.data)) << (asRuns ? "as runs" : "in pieces");
            }
            // The spare byte gives the empty case some room, and lets a stream that is one byte
            // too long show up as different data.
            std::string back(c.data.size() + 1, '\0');
            uLongf size = back.size();
            ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &size,
                                 reinterpret_cast<const Bytef*>(mine.data()), mine.size()),
                      Z_OK);
            back.resize(size);
            EXPECT_TRUE(back == c.data);
        }
    }
}

// The chunks of a PNG file, by type.
std::vector<std::pair<std::string, std::string>> Chunks(const std::string& png) {
    std::vector<std::pair<std::string, std::string>> chunks;
    // PNG's numbers have their high byte first. The casts to unsigned char keep bytes above 0x7F
    // from being widened as negative numbers.
    const auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(png[at]) << 24 |
                                          static_cast<unsigned char>(png[at + 1]) << 16 |
                                          static_cast<unsigned char>(png[at + 2]) << 8 |
                                          static_cast<unsigned char>(png[at + 3]));
    };
    // Chunks begin after the 8-byte signature. Each has 12 bytes besides its data: length, type
    // and CRC of 4 each, so a pHYs chunk of 9 bytes moves the position on by 21.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = u32(at);
        const std::string type = png.substr(at + 4, 4);
        const std::string data = png.substr(at + 8, length);
        // The CRC covers the type and the data but not the length, hence the start at 4 and the 4
        // added.
        const auto crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), 4 + length);
        EXPECT_EQ(u32(at + 8 + length), crc) << type;
        chunks.emplace_back(type, data);
        at += 12 + length;
    }
    return chunks;
}

TEST(PngImage, PixelsAndResolutionReadBack) {
    const auto layout = itf::LayOutSymbol("12345678901231", itf::Itf14Style(0.5));
    const itf::Raster r = itf::DrawRaster(layout, 3, 1);
    for (const auto depth : {itf::PngDepth::kOneBit, itf::PngDepth::kEightBit}) {
        const std::string png = itf::PngImage(r, depth, 600);
        ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
        const auto chunks = Chunks(png);
        // The count and the indexes below require the pixels to be in one IDAT chunk, at index 2.
        ASSERT_EQ(chunks.size(), 4u);
        EXPECT_EQ(chunks[0].first, "IHDR");
        EXPECT_EQ(chunks[1].first, "pHYs");
        // 600 dots an inch are 600 / 0.0254 = 23622.05 a metre, stored as 23622 or 0x5C46, once
        // for each axis, and the last byte 1 says the unit is the metre. The length of 9 keeps the
        // NULs in the string.
        EXPECT_EQ(chunks[1].second, std::string("\0\0\x5c\x46\0\0\x5c\x46\1", 9))
            << "23622 pixels a metre";
        EXPECT_EQ(chunks[3].first, "IEND");
        const bool oneBit = depth == itf::PngDepth::kOneBit;
        // The bit depth is the ninth byte of IHDR, after a width and a height of 4 bytes each.
        EXPECT_EQ(static_cast<int>(chunks[0].second[8]), oneBit ? 1 : 8);

        // At one bit a pixel a row is filled up to whole bytes, so 9 pixels take 2. Each row also
        // has a filter byte in front, which is the 1 added below.
        const std::size_t rowBytes = oneBit ? (r.width + 7) / 8 : r.width;
        std::vector<Bytef> lines((1 + rowBytes) * r.height);
        uLongf size = lines.size();
        const std::string& idat = chunks[2].second;
        ASSERT_EQ(uncompress(lines.data(), &size, reinterpret_cast<const Bytef*>(idat.data()),
                             idat.size()),
                  Z_OK);
        ASSERT_EQ(size, lines.size());
        // Undo the filters: None (0) and Up (2, each byte plus the one above) are all it uses.
        std::vector<Bytef> above(rowBytes, 0);
        int wrong = 0;
        for (int y = 0; y < r.height; ++y) {
            Bytef* row = &lines[y * (1 + rowBytes)];
            ASSERT_TRUE(row[0] == 0 || row[0] == 2) << "filter of row " << y;
            for (std::size_t i = 0; i < rowBytes; ++i) {
                // The sum wraps at 256, as the filter is defined on bytes. For the first row the
                // line above counts as zeros.
                if (row[0] == 2)
                    row[1 + i] = static_cast<Bytef>(row[1 + i] + above[i]);
                // This has to be the restored byte, not the filtered one, since the next row is
                // built on it.
                above[i] = row[1 + i];
            }
            for (int x = 0; x < r.width; ++x) {
                const int expected = oneBit ? (r.At(x, y) >= 128 ? 1 : 0) : r.At(x, y);
                // The leftmost pixel is in the highest bit: pixel 10 is in byte 1, shifted down by
                // 7 - 2 = 5. A set bit is light.
                const int got = oneBit ? (row[1 + x / 8] >> (7 - x % 8)) & 1 : row[1 + x];
                // Differences are counted and checked once at the end, so a broken picture gives
                // one failure and not one for each pixel.
                wrong += expected != got;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    // An empty raster and a resolution of 0 both give an empty string, with not even a PNG
    // signature in it.
    EXPECT_TRUE(itf::PngImage(itf::Raster{}, itf::PngDepth::kOneBit, 300).empty());
    EXPECT_TRUE(itf::PngImage(r, itf::PngDepth::kOneBit, 0).empty());
}

}  // namespace
