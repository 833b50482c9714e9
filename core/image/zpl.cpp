/*
 * Lays out a code, rounds it to printer dots, checks that it fits the label, then writes it
 * centred as boxes followed by one bitmap for each digit that has ink. Boxes come from the dot
 * layout, but digit bitmaps are cut from the module layout times dotsPerModule, so the style's
 * lengths must be whole dots for the two to line up. Bitmaps are kept between labels under
 * position and digit alone, which relies on all labels of one writer having the same number of
 * digits.
 */
#include "zpl.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "ocrb_digits.h"
#include "print_grid.h"
#include "raster.h"

namespace itf {
namespace {

void Append(std::string& out, long value) {
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out.append(text, end);
}

// A filled box: a ^GB whose border is as thick as its narrow side.
void Box(std::string& out, long x, long y, const DotBox& b) {
    // The right and bottom edges are exclusive. A bar 8 dots wide and 400 high becomes ^GB8,400,8,
    // whose border leaves no hollow.
    const long width = b.right - b.left, height = b.bottom - b.top;
    out += "^FO";
    Append(out, x + b.left);
    out += ',';
    Append(out, y + b.top);
    out += "^GB";
    Append(out, width);
    out += ',';
    Append(out, height);
    out += ',';
    Append(out, std::min(width, height));
    out += "^FS\n";
}

// One decimal can hide a small excess: at 600 dpi a dot is about 0.04 mm, so a symbol one dot too
// large may show the label's own size.
std::string MmText(double mm) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", mm);
    return text;
}

}  // namespace

bool IsZplDpi(int dpi) {
    return std::find(std::begin(kZplDpis), std::end(kZplDpis), dpi) != std::end(kZplDpis);
}

ZplWriter::ZplWriter(const ZplSettings& settings) : settings_(settings) {}

// The picture of one digit of the clear text as the raster of the whole symbol has it: the digit
// alone is drawn at the same fraction of a dot (a whole number of dots away), with a stand-in bar
// outside the part kept, and the pixels darker than middle grey are black, as in a 1-bit PNG.
const ZplWriter::DigitPicture& ZplWriter::Digit(const SymbolLayout& layout, std::size_t position) {
    const LayoutDigit& d = layout.digits[position];
    const std::size_t key = position * 10 + static_cast<std::size_t>(d.digit - '0');
    // Growing the vector can move its elements, so a reference returned earlier must not be used
    // after the next call. Digit 7 at position 3 has key 37.
    if (digits_.size() <= key)
        digits_.resize(key + 1);
    DigitPicture& picture = digits_[key];
    if (picture.cut)
        return picture;
    // Set before the work, so a digit that yields no picture is not tried again; its field stays
    // empty and Label skips it.
    picture.cut = true;

    const int dpm = settings_.dotsPerModule;
    const double advance = ocrb::kDigitAdvance * layout.digitScale * dpm;
    const long symbolWidth = std::lround(layout.width * dpm);
    const long symbolHeight = std::lround(layout.height * dpm);
    // The cut is widened to whole dots plus one on each side, within the symbol. A digit starting
    // at dot 40.3 with an advance of 20.5 gets columns 39 up to, but not including, 62.
    const long left = std::max(0L, static_cast<long>(std::floor(d.x * dpm)) - 1);
    const long right = std::min(symbolWidth, static_cast<long>(std::ceil(d.x * dpm + advance)) + 1);
    const long top = std::max(0L, static_cast<long>(std::floor(layout.textTop * dpm)) - 1);
    const long bottom = std::min(
        symbolHeight, static_cast<long>(std::ceil((layout.textTop + layout.textHeight) * dpm)) + 1);
    if (right <= left || bottom <= top)
        return picture;

    SymbolLayout alone;
    alone.moduleMm = layout.moduleMm;
    const long width = right - left, height = bottom - top;
    // Two columns are added: a blank one and one for the bar, without which the layout would count
    // as empty. With a width of 23 the bar is in column 24, and the scans below stop at 22.
    alone.width = static_cast<double>(width + 2) / dpm;
    alone.height = static_cast<double>(height) / dpm;
    alone.bars = {{static_cast<double>(width + 1) / dpm, 0, 1.0 / dpm, 1.0 / dpm}};
    alone.digitScale = layout.digitScale;
    // Only whole dots are subtracted, so 40.3 becomes 1.3 and the edges get the same grey values
    // as in the whole symbol.
    alone.digits = {{d.digit, d.x - static_cast<double>(left) / dpm,
                     d.baseline - static_cast<double>(top) / dpm}};
    const Raster raster = DrawRaster(alone, dpm, 0);
    if (raster.empty())
        return picture;

    // The rows that hold ink, as ^GF hexadecimal: a set bit is a black dot.
    long first = height, last = -1;
    for (long y = 0; y < height; ++y) {
        for (long x = 0; x < width; ++x) {
            if (raster.At(static_cast<int>(x), static_cast<int>(y)) < 128) {
                first = std::min(first, y);
                last = y;
                break;
            }
        }
    }
    if (last < 0)
        return picture;
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Rows are padded to whole bytes: 23 dots take 3 bytes, so 30 rows give ^GFA,90,90,3 and six
    // hexadecimal characters a row.
    const long rowBytes = (width + 7) / 8;
    const long rows = last - first + 1;
    std::string& field = picture.field;
    field = "^GFA,";
    Append(field, rows * rowBytes);
    field += ',';
    Append(field, rows * rowBytes);
    field += ',';
    Append(field, rowBytes);
    field += ',';
    field.reserve(field.size() + static_cast<std::size_t>(rows * rowBytes * 2) + 5);
    for (long y = first; y <= last; ++y) {
        for (long byte = 0; byte < rowBytes; ++byte) {
            unsigned bits = 0;
            for (long bit = 0; bit < 8; ++bit) {
                const long x = byte * 8 + bit;
                // The leftmost dot is the highest bit. The width test leaves padding bits white
                // and keeps the bar's column out of the last byte.
                if (x < width && raster.At(static_cast<int>(x), static_cast<int>(y)) < 128)
                    bits |= 0x80u >> bit;
            }
            field += kHex[bits >> 4];
            field += kHex[bits & 15];
        }
    }
    field += "^FS\n";
    picture.x = left;
    picture.y = top + first;
    return picture;
}

bool ZplWriter::Label(std::string_view digits, std::string& out, std::string& whyNot) {
    const SymbolLayout layout = LayOutSymbol(digits, settings_.style);
    const DotSymbol dots = ToDots(layout, settings_.dotsPerModule, settings_.barReductionDots);
    if (dots.empty()) {
        whyNot = "no symbol can be drawn with these settings";
        return false;
    }
    const double dotsPerMm = settings_.dpi / kMmPerInch;
    const long labelWidth = std::lround(settings_.labelWidthMm * dotsPerMm);
    const long labelLength = std::lround(settings_.labelLengthMm * dotsPerMm);
    // Both refusals come before the first append, so `out` is unchanged on failure. At 203 dpi a
    // label 101.6 mm wide is 812 dots.
    if (dots.width > labelWidth || dots.height > labelLength) {
        whyNot = "the symbol is " + MmText(static_cast<double>(dots.width) / dotsPerMm) + " x " +
                 MmText(static_cast<double>(dots.height) / dotsPerMm) +
                 " mm, larger than the label of " + MmText(settings_.labelWidthMm) + " x " +
                 MmText(settings_.labelLengthMm) + " mm";
        return false;
    }
    // Never negative after the size check; an odd dot left over goes to the right or the bottom.
    const long x = (labelWidth - dots.width) / 2;
    const long y = (labelLength - dots.height) / 2;

    out += "^XA\n^PW";
    Append(out, labelWidth);
    out += "\n^LL";
    Append(out, labelLength);
    // Printers keep a label home between jobs, so it is reset for the positions below to count
    // from the corner.
    out += "\n^LH0,0\n";
    for (const DotBox& bar : dots.bars) Box(out, x, y, bar);
    for (const DotBox& bearer : dots.bearers) Box(out, x, y, bearer);
    for (std::size_t i = 0; i < layout.digits.size(); ++i) {
        const DigitPicture& picture = Digit(layout, i);
        if (picture.field.empty())
            continue;
        out += "^FO";
        Append(out, x + picture.x);
        out += ',';
        Append(out, y + picture.y);
        out += picture.field;
    }
    out += "^PQ1\n^XZ\n";
    return true;
}

}  // namespace itf
