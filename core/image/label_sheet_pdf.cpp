#include "label_sheet_pdf.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

#include "digit_outline.h"
#include "itf14_gs1.h"
#include "print_grid.h"

namespace itf {
namespace {

constexpr double kPointsPerMm = 72 / kMmPerInch;
// Every GTIN-14 makes a symbol of the same size: the layout of any one gives it.
constexpr std::string_view kSizingDigits = "00000000000000";

// A length in mm for a message: one decimal, none when it is whole.
std::string Mm(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    std::string s = text;
    if (s.ends_with(".0"))
        s.resize(s.size() - 2);
    return s;
}

// A number as given, up to four decimals.
std::string Value(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    std::string s = text;
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.')
        s.pop_back();
    return s;
}

SymbolStyle StyleAt(double moduleMm, bool bearerBarsOnly) {
    SymbolStyle style = Itf14Style(moduleMm);
    style.bearerBarsOnly = bearerBarsOnly;
    return style;
}

double LeastModule(bool gs1Limits) {
    return gs1Limits ? kSheetLeastModuleMm : kSheetLeastModuleMmWithoutGs1;
}

bool Fits(const SheetSymbolSize& size, const LabelSheet& sheet) {
    return size.width <= sheet.labelWidth && size.height <= sheet.labelHeight;
}

// The outline of a digit as the content of a form, one font unit a point.
std::string DigitForm(char digit) {
    std::string out;
    for (const ocrb::OutlineCommand& c : ocrb::DigitOutline(digit)) {
        const int points = c.kind == ocrb::OutlineCommand::kCubic   ? 3
                           : c.kind == ocrb::OutlineCommand::kClose ? 0
                                                                    : 1;
        for (int p = 0; p < points; ++p) {
            AppendPdfNumber(out, c.points[p].x);
            AppendPdfNumber(out, c.points[p].y);
        }
        switch (c.kind) {
            case ocrb::OutlineCommand::kMove:
                out += "m\n";
                break;
            case ocrb::OutlineCommand::kLine:
                out += "l\n";
                break;
            case ocrb::OutlineCommand::kCubic:
                out += "c\n";
                break;
            case ocrb::OutlineCommand::kClose:
                out += "h\n";
                break;
        }
    }
    return out + "f\n";
}

// The shortest text that reads back as `value`.
std::string ShortestNumber(double value) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc{} ? std::string(text, end) : "0";
}

void Rect(std::string& out, double x, double y, double width, double height) {
    AppendPdfNumber(out, x);
    AppendPdfNumber(out, y);
    AppendPdfNumber(out, width);
    AppendPdfNumber(out, height);
    out += "re\n";
}

void Digit(std::string& out, char digit, double scale, double x, double y) {
    out += "q ";
    for (const double v : {scale, 0.0, 0.0, scale, x, y}) AppendPdfNumber(out, v);
    out += "cm /D";
    out += digit;
    out += " Do Q\n";
}

}  // namespace

SheetSymbolSize SymbolSizeOnSheet(double moduleMm, int dpi, bool gs1Limits) {
    if (dpi <= 0) {
        const SymbolLayout layout = LayOutSymbol(kSizingDigits, StyleAt(moduleMm, false));
        return {layout.WidthMm(), layout.HeightMm()};
    }
    const int dots = DotsPerModule(moduleMm, dpi, gs1Limits);
    const SymbolLayout layout =
        LayOutSymbol(kSizingDigits, StyleAt(dots * kMmPerInch / dpi, false));
    const DotSymbol symbol = ToDots(layout, dots, 0);
    return {static_cast<double>(symbol.width) * kMmPerInch / dpi,
            static_cast<double>(symbol.height) * kMmPerInch / dpi};
}

std::string LabelSheetProblem(const LabelSheetSettings& s) {
    const double least = LeastModule(s.gs1Limits), most = kSheetMostModuleMm;
    const double m = s.moduleMm;
    if (s.gs1Limits && m >= kSheetLeastModuleMmWithoutGs1 && m < least) {
        return "a module of " + Value(m) + " mm is under GS1's minimum of " + Value(least) +
               " mm for ITF-14";
    }
    if (!(m >= least && m <= most))
        return "the module is " + Value(least) + " to " + Value(most) + " mm, not " + Value(m);
    const SheetSymbolSize size = SymbolSizeOnSheet(m, s.dpi, s.gs1Limits);
    if (!Fits(size, s.sheet)) {
        double largest = 0;
        for (long trial = std::lround(most * 1000); trial >= std::lround(least * 1000); --trial) {
            if (Fits(SymbolSizeOnSheet(static_cast<double>(trial) / 1000, s.dpi, s.gs1Limits),
                     s.sheet)) {
                largest = static_cast<double>(trial) / 1000;
                break;
            }
        }
        return "a module of " + Value(m) + " mm makes a symbol of " + Mm(size.width) + " × " +
               Mm(size.height) + " mm, larger than the label of " + Mm(s.sheet.labelWidth) + " × " +
               Mm(s.sheet.labelHeight) + " mm: " +
               (largest > 0 ? "modules from " + Value(least) + " to " + Value(largest) + " mm fit"
                            : "no module from " + Value(least) + " mm fits");
    }
    if (s.dpi > 0) {
        const int dots = DotsPerModule(m, s.dpi, s.gs1Limits);
        if (s.barReductionDots < 0 || s.barReductionDots >= dots) {
            return "a bar width reduction of " + std::to_string(s.barReductionDots) +
                   " dots leaves no bar at a module of " + Value(m) + " mm (" +
                   std::to_string(dots) + " dots) at " + std::to_string(s.dpi) + " dpi";
        }
    } else if (s.barReductionDots != 0) {
        return "a bar width reduction counts the printer's dots: give its dpi too";
    }
    const int perSheet = s.sheet.LabelsPerSheet();
    if (s.firstLabel < 1 || s.firstLabel > perSheet) {
        return "the first label is a position from 1 to " + std::to_string(perSheet) +
               " on this sheet, not " + std::to_string(s.firstLabel);
    }
    return {};
}

LabelSheetPdf::LabelSheetPdf(LabelSheetSettings settings)
    : settings_(std::move(settings)),
      size_(SymbolSizeOnSheet(settings_.moduleMm, settings_.dpi, settings_.gs1Limits)) {
    if (settings_.dpi > 0) {
        dotsPerModule_ = DotsPerModule(settings_.moduleMm, settings_.dpi, settings_.gs1Limits);
        style_ = StyleAt(dotsPerModule_ * kMmPerInch / settings_.dpi, settings_.bearerBarsOnly);
    } else {
        style_ = StyleAt(settings_.moduleMm, settings_.bearerBarsOnly);
    }
    catalog_ = pdf_.Reserve();
    pages_ = pdf_.Reserve();
    info_ = pdf_.Reserve();
    resources_ = pdf_.Reserve();
}

void LabelSheetPdf::StartPage(std::string& bytes) {
    if (!started_) {
        started_ = true;
        bytes += pdf_.Header();
        bytes +=
            pdf_.Object(catalog_, "<< /Type /Catalog /Pages " + std::to_string(pages_) + " 0 R >>");
        bytes += pdf_.Object(info_, "<< /Title " + PdfText(settings_.title) + " /Producer " +
                                        PdfText(settings_.creator) + " /Creator " +
                                        PdfText(settings_.creator) + " >>");
        // The digits' forms as /D0 to /D9, in one resources dictionary that every page shares.
        std::string forms = "<< /XObject << ";
        for (char d = '0'; d <= '9'; ++d) {
            const int form = pdf_.Reserve();
            bytes += pdf_.Stream(form, "/Type /XObject /Subtype /Form /BBox [-100 -100 1100 1100]",
                                 DigitForm(d), true);
            forms += std::string("/D") + d + " " + std::to_string(form) + " 0 R ";
        }
        bytes += pdf_.Object(resources_, forms + ">> >>");
    }
    pageObjects_.push_back(pdf_.Reserve());
    content_.clear();
}

void LabelSheetPdf::EndPage(std::string& bytes) {
    const int contents = pdf_.Reserve();
    bytes += pdf_.Stream(contents, "", content_, true);
    std::string page = "<< /Type /Page /Parent " + std::to_string(pages_) + " 0 R /MediaBox [0 0 ";
    // The page's size to the last bit, as the package writes it: a renderer places every
    // label from its top edge, and a dot on a boundary falls on the side the last bit says.
    page += ShortestNumber(settings_.sheet.pageWidth * kPointsPerMm) + " " +
            ShortestNumber(settings_.sheet.pageHeight * kPointsPerMm);
    page += "] /Resources " + std::to_string(resources_) + " 0 R /Contents " +
            std::to_string(contents) + " 0 R >>";
    bytes += pdf_.Object(pageObjects_.back(), page);
    content_.clear();
}

// The label at its exact geometry, the symbol's top left corner at (x, y) mm from the page's top
// left corner.
void LabelSheetPdf::DrawExact(std::string_view gtin14, double x, double y) {
    const SymbolLayout layout = LayOutSymbol(gtin14, style_);
    const double m = layout.moduleMm, k = kPointsPerMm, pageHeight = settings_.sheet.pageHeight;
    content_ += "q 0 g\n";
    for (const auto* rects : {&layout.bars, &layout.bearers}) {
        for (const LayoutRect& r : *rects) {
            Rect(content_, (x + r.x * m) * k, (pageHeight - y - (r.y + r.height) * m) * k,
                 r.width * m * k, r.height * m * k);
        }
    }
    content_ += "f\n";
    const double scale = layout.digitScale * m * k;
    for (const LayoutDigit& d : layout.digits)
        Digit(content_, d.digit, scale, (x + d.x * m) * k, (pageHeight - y - d.baseline * m) * k);
    content_ += "Q\n";
}

// The label on the printer's dot grid, the symbol's top left corner at dot (x, y) of the page.
// Each box is drawn a quarter of a dot inside its dots on every edge: a RIP that paints every
// pixel a fill touches and a renderer that paints every pixel whose centre it covers then both
// paint exactly its dots.
void LabelSheetPdf::DrawInDots(std::string_view gtin14, long x, long y) {
    const SymbolLayout layout = LayOutSymbol(gtin14, style_);
    const DotSymbol dots = ToDots(layout, dotsPerModule_, settings_.barReductionDots);
    const double k = 72.0 / settings_.dpi;
    const double pageHeight = settings_.sheet.pageHeight * kPointsPerMm;
    const auto ox = static_cast<double>(x), oy = static_cast<double>(y);
    content_ += "q 0 g\n";
    for (const auto* boxes : {&dots.bars, &dots.bearers}) {
        for (const DotBox& b : *boxes) {
            Rect(content_, (ox + static_cast<double>(b.left) + 0.25) * k,
                 pageHeight - (oy + static_cast<double>(b.bottom) - 0.25) * k,
                 (static_cast<double>(b.right - b.left) - 0.5) * k,
                 (static_cast<double>(b.bottom - b.top) - 0.5) * k);
        }
    }
    content_ += "f\n";
    const double module = dotsPerModule_;
    const double scale = layout.digitScale * module * k;
    for (const LayoutDigit& d : layout.digits) {
        Digit(content_, d.digit, scale, (ox + d.x * module) * k,
              pageHeight - (oy + d.baseline * module) * k);
    }
    content_ += "Q\n";
}

bool LabelSheetPdf::Add(std::string_view gtin14, std::string& bytes) {
    if (gtin14.size() != 14 || LayOutSymbol(gtin14, style_).empty())
        return false;
    const LabelSheet& sheet = settings_.sheet;
    const LabelPlace place =
        PlaceOfLabel(sheet, static_cast<std::size_t>(settings_.firstLabel - 1) + labels_);
    while (place.page >= pageObjects_.size()) {
        if (!pageObjects_.empty())
            EndPage(bytes);
        StartPage(bytes);
    }
    const double x = place.x + (sheet.labelWidth - size_.width) / 2;
    const double y = place.y + (sheet.labelHeight - size_.height) / 2;
    if (settings_.dpi > 0) {
        const auto dot = [this](double mm) { return std::lround(mm * settings_.dpi / kMmPerInch); };
        DrawInDots(gtin14, dot(x), dot(y));
    } else {
        DrawExact(gtin14, x, y);
    }
    ++labels_;
    return true;
}

std::string LabelSheetPdf::Finish() {
    std::string bytes;
    if (pageObjects_.empty())
        StartPage(bytes);
    EndPage(bytes);
    std::string kids;
    for (const int page : pageObjects_) kids += std::to_string(page) + " 0 R ";
    bytes += pdf_.Object(pages_, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                                     std::to_string(pageObjects_.size()) + " >>");
    bytes += pdf_.End(catalog_, info_);
    return bytes;
}

}  // namespace itf
