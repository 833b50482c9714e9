/*
 * Draws one symbol as SVG text by walking its elements twice: the first walk just adds up the
 * widths, since the header needs the full size, and the second writes a rectangle per bar. Bars
 * and frame sit on whole modules in viewBox units, and moduleMm enters just in the width and
 * height attributes, so changing it rescales the picture without moving anything inside. Digits
 * index the element and outline tables unchecked, so the caller must pass 0-9.
 */
#include "svg_image.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "itf_elements.h"
#include "ocrb_digits.h"

namespace itfcode {
namespace {

// Integers without a decimal point, other values with up to `decimals` decimals: short and
// exact enough for lengths in modules and mm.
std::string Number(double value, int decimals = 4) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s = text;
    // 0.3300 becomes 0.33, and 12.0000 becomes "12.", whose point goes next. This needs `decimals`
    // of at least 1: with no point in the text, 10 would lose its own zero.
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.')
        s.pop_back();
    // A tiny negative value rounds to -0.0000, which the stripping leaves as "-0".
    return s == "-0" ? "0" : s;
}

// Walks the elements of the symbol, bar first, from the start pattern to the stop pattern, and
// calls `bar(x, width)` for each bar; returns the width of the whole pattern.
template <typename BarFn>
int WalkElements(std::string_view digits, BarFn bar) {
    int x = 0;
    bool isBar = true;
    const auto element = [&](int width) {
        if (isBar)
            bar(x, width);
        x += width;
        isBar = !isBar;
    };
    for (const itf::Element e : itf::kStartElements) element(e);
    // The first digit of a pair sets the five bars and the second the five spaces between them.
    // Ten elements per pair leave isBar as it was, so every pair starts on the same colour.
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        const auto& bars = itf::kDigitElements[digits[i] - '0'];
        const auto& spaces = itf::kDigitElements[digits[i + 1] - '0'];
        for (int k = 0; k < 5; ++k) {
            element(bars[k]);
            element(spaces[k]);
        }
    }
    for (const itf::Element e : itf::kStopElements) element(e);
    return x;
}

void Rect(std::string& svg, double x, double y, double width, double height) {
    svg += "<rect x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" width=\"" + Number(width) +
           "\" height=\"" + Number(height) + "\"/>\n";
}

}  // namespace

std::string SvgImage(std::string_view digits, const SvgStyle& style) {
    const int frame = style.bearer ? itf::kBearerModules : 0;
    const int quiet = itf::kQuietZoneModules;
    const int barHeight = itf::kItf14BarModules;
    const int patternWidth = WalkElements(digits, [](int, int) {});
    const int width = 2 * frame + 2 * quiet + patternWidth;
    const int barsBottom = frame + barHeight;
    int height = barsBottom + frame;

    // The digits are kTextDigitModules tall, unless they would be wider than the symbol: then
    // they shrink to fit its width, quiet zones included.
    const int textTop = height + itf::kTextClearanceModules;
    double textScale = 0;
    if (style.text) {
        textScale = itf::kTextDigitModules / ocrb::kDigitTop;
        const double available = 2 * quiet + patternWidth;
        const double textWidth = static_cast<double>(digits.size()) * ocrb::kDigitAdvance;
        // Both sides are in modules per outline unit; the smaller keeps the row of digits within
        // the width.
        textScale = std::min(textScale, available / textWidth);
        height = textTop + itf::kTextDigitModules + itf::kTextClearanceModules;
    }

    std::string svg;
    svg.reserve(4096 + 64 * digits.size());
    svg +=
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
        "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
           Number(width * style.moduleMm) + "mm\" height=\"" + Number(height * style.moduleMm) +
           "mm\" viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) + "\">\n";
    svg += "<title>ITF " + std::string(digits) + "</title>\n";
    svg += "<rect width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\" fill=\"#fff\"/>\n";
    svg += "<g fill=\"#000\">\n";
    const int left = frame + quiet;
    WalkElements(digits, [&](int x, int w) { Rect(svg, left + x, frame, w, barHeight); });
    // The top and bottom bars run the full width and take the corners; the side bars fill just the
    // height between them.
    if (style.bearer) {
        Rect(svg, 0, 0, width, frame);
        Rect(svg, 0, barsBottom, width, frame);
        Rect(svg, 0, frame, frame, barHeight);
        Rect(svg, width - frame, frame, frame, barHeight);
    }
    svg += "</g>\n";

    if (style.text) {
        const double advance = ocrb::kDigitAdvance * textScale;
        // Centres the row: a width of 100 with 14 digits advancing 5 each starts at (100 - 70) / 2
        // = 15.
        double x = (width - advance * static_cast<double>(digits.size())) / 2;
        const double baseline = textTop + ocrb::kDigitTop * textScale;
        svg += "<g fill=\"#000\">\n";
        for (const char digit : digits) {
            // The outlines have y pointing up from the baseline while SVG's points down, hence the
            // negative vertical scale. The scale gets 7 decimals because it multiplies outline
            // coordinates, which would magnify its rounding.
            svg += "<path transform=\"matrix(" + Number(textScale, 7) + " 0 0 " +
                   Number(-textScale, 7) + " " + Number(x) + " " + Number(baseline) + ")\" d=\"" +
                   ocrb::kDigitPaths[digit - '0'] + "\"/>\n";
            x += advance;
        }
        svg += "</g>\n";
    }
    svg += "</svg>\n";
    return svg;
}

}  // namespace itfcode
