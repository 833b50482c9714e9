#include "svg_image.h"

#include <cstdio>

#include "ocrb_digits.h"

namespace itfcode {
namespace {

// Integers without a decimal point, other values with up to `decimals` decimals: short and
// exact enough for lengths in modules and mm.
std::string Number(double value, int decimals = 4) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s = text;
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

void Rect(std::string& svg, const itf::LayoutRect& r) {
    svg += "<rect x=\"" + Number(r.x) + "\" y=\"" + Number(r.y) + "\" width=\"" + Number(r.width) +
           "\" height=\"" + Number(r.height) + "\"/>\n";
}

}  // namespace

std::string SvgImage(std::string_view digits, const itf::SymbolStyle& style) {
    const itf::SymbolLayout layout = itf::LayOutSymbol(digits, style);
    if (layout.empty())
        return {};
    const std::string width = Number(layout.width), height = Number(layout.height);

    std::string svg;
    svg.reserve(4096 + 64 * digits.size());
    svg +=
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
        "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
           Number(layout.WidthMm()) + "mm\" height=\"" + Number(layout.HeightMm()) +
           "mm\" viewBox=\"0 0 " + width + " " + height + "\">\n";
    svg += "<title>ITF " + std::string(digits) + "</title>\n";
    svg += "<rect width=\"" + width + "\" height=\"" + height + "\" fill=\"#fff\"/>\n";
    svg += "<g fill=\"#000\">\n";
    for (const itf::LayoutRect& bar : layout.bars) Rect(svg, bar);
    for (const itf::LayoutRect& bearer : layout.bearers) Rect(svg, bearer);
    svg += "</g>\n";

    if (!layout.digits.empty()) {
        const std::string scale = Number(layout.digitScale, 7);
        svg += "<g fill=\"#000\">\n";
        for (const itf::LayoutDigit& digit : layout.digits) {
            svg += "<path transform=\"matrix(" + scale + " 0 0 -" + scale + " " + Number(digit.x) +
                   " " + Number(digit.baseline) + ")\" d=\"" +
                   itf::ocrb::kDigitPaths[digit.digit - '0'] + "\"/>\n";
        }
        svg += "</g>\n";
    }
    svg += "</svg>\n";
    return svg;
}

}  // namespace itfcode
