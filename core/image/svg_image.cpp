#include "svg_image.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "ocrb_digits.h"

namespace itfcode {
namespace {

// The image is handed on in pieces of about this many bytes.
constexpr std::size_t kPiece = 64 * 1024;

// Appends `value` with up to `decimals` decimals and no trailing zeros or point (integers
// without one): short and exact enough for lengths in modules and mm. The digits are those of
// printf's "%.*f", worked out in integers; a value that lies within rounding error of a tie
// between two last digits is left to snprintf.
void AppendNumber(std::string& out, double value, int decimals = 4) {
    static constexpr double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    const double magnitude = std::fabs(value) * kScale[decimals];
    const double fraction = magnitude - std::floor(magnitude);
    if (!(magnitude < 1e15) || std::fabs(fraction - 0.5) <= 1e-15 * std::max(magnitude, 1.0)) {
        char text[400];
        std::snprintf(text, sizeof text, "%.*f", decimals, value);
        std::string s = text;
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.')
            s.pop_back();
        out += s == "-0" ? "0" : s;
        return;
    }
    auto n = static_cast<std::uint64_t>(magnitude + 0.5);
    if (n == 0) {
        out += '0';
        return;
    }
    int places = decimals;
    for (; places > 0 && n % 10 == 0; --places) n /= 10;
    char digits[24];
    int count = 0;
    for (; n != 0 || count <= places; n /= 10) digits[count++] = static_cast<char>('0' + n % 10);
    if (value < 0)
        out += '-';
    for (int i = count - 1; i >= 0; --i) {
        out += digits[i];
        if (i == places && i != 0)
            out += '.';
    }
}

void Rect(std::string& svg, const itf::LayoutRect& r) {
    svg += "<rect x=\"";
    AppendNumber(svg, r.x);
    svg += "\" y=\"";
    AppendNumber(svg, r.y);
    svg += "\" width=\"";
    AppendNumber(svg, r.width);
    svg += "\" height=\"";
    AppendNumber(svg, r.height);
    svg += "\"/>\n";
}

// The image's text, handed to the sink whenever a piece is full.
class Pieces {
  public:
    explicit Pieces(itf::ByteSink& out) : out_(out) { text_.reserve(2 * kPiece); }
    std::string& Text() { return text_; }
    // Hands the text on once it is a piece; every piece when `all`.
    bool Flush(bool all = false) {
        if (text_.size() < kPiece && !all)
            return true;
        const bool ok = out_.Write(text_);
        text_.clear();
        return ok;
    }

  private:
    itf::ByteSink& out_;
    std::string text_;
};

}  // namespace

bool WriteSvgImage(std::string_view digits, const itf::SymbolStyle& style, itf::ByteSink& out) {
    const itf::SymbolLayout layout = itf::LayOutSymbol(digits, style);
    if (layout.empty())
        return false;
    std::string width, height;
    AppendNumber(width, layout.width);
    AppendNumber(height, layout.height);

    Pieces pieces(out);
    std::string& svg = pieces.Text();
    svg +=
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
        "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
    AppendNumber(svg, layout.WidthMm());
    svg += "mm\" height=\"";
    AppendNumber(svg, layout.HeightMm());
    svg += "mm\" viewBox=\"0 0 " + width + " " + height + "\">\n";
    svg += "<title>ITF ";
    for (std::size_t at = 0; at < digits.size(); at += kPiece) {
        svg += digits.substr(at, kPiece);
        if (!pieces.Flush())
            return false;
    }
    svg += "</title>\n";
    svg += "<rect width=\"" + width + "\" height=\"" + height + "\" fill=\"#fff\"/>\n";
    svg += "<g fill=\"#000\">\n";
    for (const auto* rects : {&layout.bars, &layout.bearers}) {
        for (const itf::LayoutRect& r : *rects) {
            Rect(svg, r);
            if (!pieces.Flush())
                return false;
        }
    }
    svg += "</g>\n";

    if (!layout.digits.empty()) {
        std::string scale;
        AppendNumber(scale, layout.digitScale, 7);
        svg += "<g fill=\"#000\">\n";
        for (const itf::LayoutDigit& digit : layout.digits) {
            svg += "<path transform=\"matrix(";
            svg += scale;
            svg += " 0 0 -";
            svg += scale;
            svg += ' ';
            AppendNumber(svg, digit.x);
            svg += ' ';
            AppendNumber(svg, digit.baseline);
            svg += ")\" d=\"";
            svg += itf::ocrb::kDigitPaths[digit.digit - '0'];
            svg += "\"/>\n";
            if (!pieces.Flush())
                return false;
        }
        svg += "</g>\n";
    }
    svg += "</svg>\n";
    return pieces.Flush(true);
}

std::string SvgImage(std::string_view digits, const itf::SymbolStyle& style) {
    itf::StringSink whole;
    WriteSvgImage(digits, style, whole);
    return std::move(whole.text);
}

}  // namespace itfcode
