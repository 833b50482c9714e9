/*
 * Writes sheets of ITF-14 labels with optional text lines as a PDF, appending the bytes to the
 * caller's string as pages fill up. Add finds the next label's place, ends and starts pages as
 * needed, and collects drawing operators in content_; Finish closes the last page and writes what
 * depends on the whole run, the font and the page list. Object numbers are reserved early so that
 * objects can refer to others written later. With a dpi above zero symbols are drawn on the
 * printer's dot grid, otherwise at exact lengths. The constructor does not report bad settings, so
 * LabelSheetProblem has to be asked before it.
 */
#include "label_sheet_pdf.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

#include "digit_outline.h"
#include "itf14_gs1.h"
#include "message_number.h"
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

std::string Value(double value) { return MessageNumber(value); }

SymbolStyle StyleAt(double moduleMm, bool bearerBarsOnly) {
    SymbolStyle style = Itf14Style(moduleMm);
    style.bearerBarsOnly = bearerBarsOnly;
    return style;
}

double LeastModule(bool gs1Limits) {
    return gs1Limits ? kSheetLeastModuleMm : kSheetLeastModuleMmWithoutGs1;
}

bool Fits(const SheetSymbolSize& size, const LabelSheet& sheet) {
    // A symbol exactly as large as the label still fits.
    return size.width <= sheet.labelWidth && size.height <= sheet.labelHeight;
}

// The outline of a digit as the content of a form, one font unit a point.
std::string DigitForm(char digit) {
    std::string out;
    for (const ocrb::OutlineCommand& c : ocrb::DigitOutline(digit)) {
        // The number of points the PDF operator takes: three for a curve, none for closing a
        // contour, one for a move or a line. PDF operands come before their operator, so the
        // points are written first.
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
    // The f operator fills by the nonzero rule, which these outlines need for the holes in the
    // digits.
    return out + "f\n";
}

// The shortest text that reads back as `value`.
std::string ShortestNumber(double value) {
    // The shortest form of a double takes at most 24 characters, so the buffer is large enough.
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc{} ? std::string(text, end) : "0";
}

void Rect(std::string& out, double x, double y, double width, double height) {
    // (x, y) is the lower left corner, as PDF counts y upwards. The rectangle just joins the
    // current path; the caller paints the path with f once all are added.
    AppendPdfNumber(out, x);
    AppendPdfNumber(out, y);
    AppendPdfNumber(out, width);
    AppendPdfNumber(out, height);
    out += "re\n";
}

void Digit(std::string& out, char digit, double scale, double x, double y) {
    // The matrix scales the form from font units and moves its origin to (x, y). It multiplies the
    // one in force, so q and Q are needed to keep it from carrying over to the next digit.
    out += "q ";
    for (const double v : {scale, 0.0, 0.0, scale, x, y}) AppendPdfNumber(out, v);
    out += "cm /D";
    out += digit;
    out += " Do Q\n";
}

}  // namespace

SheetSymbolSize SymbolSizeOnSheet(double moduleMm, int dpi, bool gs1Limits) {
    if (dpi <= 0) {
        // The size is taken with the full bearer frame, also for sheets that draw just the top and
        // bottom bars.
        const SymbolLayout layout = LayOutSymbol(kSizingDigits, StyleAt(moduleMm, false));
        return {layout.WidthMm(), layout.HeightMm()};
    }
    // The size follows the module as printed: 0.5 mm at 300 dpi is 5.9 dots, drawn as 6, so the
    // symbol is measured at 0.508 mm. The constructor rounds in the same way, which keeps this
    // size and the drawing in step.
    const int dots = DotsPerModule(moduleMm, dpi, gs1Limits);
    const SymbolLayout layout =
        LayOutSymbol(kSizingDigits, StyleAt(dots * kMmPerInch / dpi, false));
    const DotSymbol symbol = ToDots(layout, dots, 0);
    return {static_cast<double>(symbol.width) * kMmPerInch / dpi,
            static_cast<double>(symbol.height) * kMmPerInch / dpi};
}

// Returns an empty string when the settings hold together. The module's range is tested first
// because the later checks compute a symbol from it.
std::string LabelSheetProblem(const LabelSheetSettings& s) {
    const double least = LeastModule(s.gs1Limits), most = kSheetMostModuleMm;
    const double m = s.moduleMm;
    if (s.gs1Limits && m >= kSheetLeastModuleMmWithoutGs1 && m < least) {
        return "a module of " + Value(m) + " mm is under GS1's minimum of " + Value(least) +
               " mm for ITF-14";
    }
    // Written as a negated range so that a NaN, for which both comparisons are false, is refused
    // as well.
    if (!(m >= least && m <= most))
        return "the module is " + Value(least) + " to " + Value(most) + " mm, not " + Value(m);
    const SheetSymbolSize size = SymbolSizeOnSheet(m, s.dpi, s.gs1Limits);
    if (!Fits(size, s.sheet)) {
        double largest = 0;
        // Goes down from the largest module in steps of 0.001 mm, so the first that fits is the
        // largest. Counting in whole thousandths (495 is 0.495 mm) keeps rounding errors from
        // adding up over the steps.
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
        // The narrowest bar is one module wide, so the reduction has to stay below the module's
        // dots: at 6 dots, 5 is the most.
        if (s.barReductionDots < 0 || s.barReductionDots >= dots) {
            return "a bar width reduction of " + std::to_string(s.barReductionDots) +
                   " dots leaves no bar at a module of " + Value(m) + " mm (" +
                   std::to_string(dots) + " dots) at " + std::to_string(s.dpi) + " dpi";
        }
    } else if (s.barReductionDots != 0) {
        return "a bar width reduction counts the printer's dots: give its dpi too";
    }
    if (s.textLines < 0 || s.textLines > kMaxTextLines)
        return "a label holds 0 to " + std::to_string(kMaxTextLines) + " text lines";
    if (s.textLines > 0) {
        std::string problem;
        // Called for its message; the plan itself is dropped. The constructor makes the plan again
        // but passes no place for a message, so this is where a text that does not fit is
        // reported.
        PlanText(s.textLines, s.sheet.labelWidth, s.sheet.labelHeight, size.height, &problem);
        if (!problem.empty())
            return problem;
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
    // The size above is computed from settings_ because the parameter has been moved from by then;
    // settings_ must therefore stay declared before size_.
    if (settings_.dpi > 0) {
        dotsPerModule_ = DotsPerModule(settings_.moduleMm, settings_.dpi, settings_.gs1Limits);
        // The style takes the module in whole dots converted back to mm, not the module asked for,
        // so that the layout and the dots agree.
        style_ = StyleAt(dotsPerModule_ * kMmPerInch / settings_.dpi, settings_.bearerBarsOnly);
    } else {
        style_ = StyleAt(settings_.moduleMm, settings_.bearerBarsOnly);
    }
    // These numbers are handed out before anything is written, since the catalog names the page
    // list, which Finish writes last.
    catalog_ = pdf_.Reserve();
    pages_ = pdf_.Reserve();
    info_ = pdf_.Reserve();
    resources_ = pdf_.Reserve();
    plan_ = PlanText(settings_.textLines, settings_.sheet.labelWidth, settings_.sheet.labelHeight,
                     size_.height, nullptr);
    // Left unreserved without text lines: a font_ of 0 is what StartPage and Finish take to mean
    // that no font is written.
    if (settings_.textLines > 0)
        font_ = pdf_.Reserve();
}

void LabelSheetPdf::StartPage(std::string& bytes) {
    // The header and the shared objects go out once, with the first page, so nothing is written
    // before the first accepted label or Finish.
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
            // A form is clipped to its BBox, so an outline reaching beyond -100 or 1100 font units
            // would lose its edge.
            bytes += pdf_.Stream(form, "/Type /XObject /Subtype /Form /BBox [-100 -100 1100 1100]",
                                 DigitForm(d), true);
            forms += std::string("/D") + d + " " + std::to_string(form) + " 0 R ";
        }
        forms += ">> ";
        // The font is named here although its object is written in Finish, when the glyphs in use
        // are known.
        if (font_ != 0)
            forms += "/Font << /L " + std::to_string(font_) + " 0 R >> ";
        bytes += pdf_.Object(resources_, forms + ">>");
    }
    // The page gets its number now; its object follows in EndPage, once its content is complete.
    // The last entry is the open page.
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
            // The layout measures down from the top and PDF up from the bottom, so the lower edge
            // is subtracted from the page height. On a page 297 mm high, with y at 10 and a bar
            // from 0 to 40 modules of 0.5 mm, it lies at 297 - 10 - 20 = 267 mm.
            Rect(content_, (x + r.x * m) * k, (pageHeight - y - (r.y + r.height) * m) * k,
                 r.width * m * k, r.height * m * k);
        }
    }
    // One fill paints all the bars and bearers gathered so far; without it they would not appear.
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
    // Points per dot: 0.24 at 300 dpi.
    const double k = 72.0 / settings_.dpi;
    const double pageHeight = settings_.sheet.pageHeight * kPointsPerMm;
    const auto ox = static_cast<double>(x), oy = static_cast<double>(y);
    content_ += "q 0 g\n";
    for (const auto* boxes : {&dots.bars, &dots.bearers}) {
        for (const DotBox& b : *boxes) {
            // A box from dot 10 to dot 14 is drawn from 10.25 to 13.75, 3.5 dots wide. It touches
            // pixels 10 to 13 and covers their centres, 10.5 to 13.5, and reaches no neighbour.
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
        // Digits are placed at the layout's own positions, neither rounded to dots nor drawn
        // inside them; just the bars and bearers need exact edges.
        Digit(content_, d.digit, scale, (ox + d.x * module) * k,
              pageHeight - (oy + d.baseline * module) * k);
    }
    content_ += "Q\n";
}

bool LabelSheetPdf::Add(std::string_view gtin14, std::string& bytes) {
    return Add(gtin14, {}, bytes);
}

// A label's text lines, fitted: each one centred across the label whose top left corner is at
// (x, y) mm, at its baseline, its glyph ids as a hex string of the Type 0 font /L.
void LabelSheetPdf::DrawText(const std::vector<std::string>& lines, double x, double y) {
    if (lines.empty())
        return;
    const double k = kPointsPerMm, pageHeight = settings_.sheet.pageHeight;
    content_ += "q 0 g BT\n";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The index still counts the empty line, so the lines after it keep their own baselines.
        if (lines[i].empty())
            continue;
        const FittedLine fitted = FitLine(lines[i], plan_);
        // Records the line number, counted from 1, and the text that was left. Add clears the list
        // at its start, so it describes the latest label alone.
        if (fitted.cut)
            cut_.push_back({static_cast<int>(i) + 1, fitted.text});
        // Tm sets the position outright instead of moving on from the last line, so skipped lines
        // do not shift the next one.
        content_ += "1 0 0 1 ";
        // Half of the spare width goes on the left: a 60 mm line on a 100 mm label starts 20 mm
        // in.
        AppendPdfNumber(content_, (x + (settings_.sheet.labelWidth - fitted.width) / 2) * k);
        AppendPdfNumber(content_, (pageHeight - y - BaselineMm(plan_, static_cast<int>(i))) * k);
        content_ += "Tm /L ";
        AppendPdfNumber(content_, fitted.size);
        content_ += "Tf <";
        for (const std::uint16_t g : fitted.glyphs) {
            // The font written at the end holds the glyphs gathered here, so one drawn without
            // being entered would have no outline.
            glyphsUsed_.insert(g);
            char hex[8];
            // Identity-H reads two bytes a glyph, hence four hex digits with leading zeros: glyph
            // 36 is 0024.
            std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(g));
            content_ += hex;
        }
        content_ += "> Tj\n";
    }
    content_ += "ET Q\n";
}

// Six capitals from the glyphs used, so that two subsets of the font have two names.
static std::string SubsetTag(const std::set<std::uint16_t>& used) {
    std::uint32_t h = 2166136261u;
    // The set is walked in ascending order, so the same glyphs give the same tag whatever order
    // they were drawn in.
    for (const std::uint16_t g : used) h = (h ^ g) * 16777619u;
    std::string tag;
    for (int i = 0; i < 6; ++i, h /= 26) tag += static_cast<char>('A' + h % 26);
    return tag;
}

// The text lines' font, once every glyph drawn is known: a Type 0 font of glyph ids
// (Identity-H), its widths, a ToUnicode map, and the font program with only those glyphs.
std::string LabelSheetPdf::FontObjects() {
    const LabelFont& font = LabelFont::Get();
    const std::string name = SubsetTag(glyphsUsed_) + "+LabelTextSans";
    // PDF font metrics are in thousandths of an em: in a font of 2048 units, 1024 becomes 500.
    const double k = 1000.0 / font.UnitsPerEm();
    const auto scaled = [k](int v) {
        return std::to_string(static_cast<long>(std::floor(v * k + 0.5)));
    };
    // All four numbers are taken first because these objects refer to one another.
    const int file = pdf_.Reserve(), descriptor = pdf_.Reserve(), cidFont = pdf_.Reserve(),
              unicode = pdf_.Reserve();
    std::string bytes;
    const std::string program = font.Subset(glyphsUsed_);
    // Length1 is the size of the font program before any stream encoding.
    bytes += pdf_.Stream(file, "/Length1 " + std::to_string(program.size()), program, true);
    const int* b = font.Bbox();
    bytes += pdf_.Object(descriptor, "<< /Type /FontDescriptor /FontName /" + name +
                                         " /Flags 32 /FontBBox [" + scaled(b[0]) + " " +
                                         scaled(b[1]) + " " + scaled(b[2]) + " " + scaled(b[3]) +
                                         "] /ItalicAngle 0 /Ascent " + scaled(font.Ascent()) +
                                         " /Descent " + scaled(font.Descent()) + " /CapHeight " +
                                         scaled(font.CapHeight()) + " /StemV 80 /FontFile2 " +
                                         std::to_string(file) + " 0 R >>");
    std::string widths;
    // Each entry is a first glyph id followed by its width in brackets.
    for (const std::uint16_t g : glyphsUsed_)
        widths += std::to_string(g) + " [" + scaled(font.Advance(g)) + "] ";
    // The content streams hold the font's glyph ids, and the identity map uses them unchanged, so
    // the subset must keep the font's numbering.
    bytes += pdf_.Object(cidFont, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                                      " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
                                      "/Supplement 0 >> /FontDescriptor " +
                                      std::to_string(descriptor) + " 0 R /W [" + widths +
                                      "] /CIDToGIDMap /Identity >>");
    std::vector<std::string> pairs;
    for (const std::uint16_t g : glyphsUsed_) {
        const char32_t c = font.CharOf(g);
        // A glyph with no character is still drawn; it just gets no entry for copying or searching
        // the text.
        if (c == 0)
            continue;
        char pair[32];
        if (c < 0x10000) {
            std::snprintf(pair, sizeof pair, "<%04X> <%04X>", static_cast<unsigned>(g),
                          static_cast<unsigned>(c));
        } else {
            // Beyond U+FFFF the map needs a UTF-16 surrogate pair: U+1F600 leaves F600, which
            // gives D83D and DE00.
            const char32_t v = c - 0x10000;
            std::snprintf(pair, sizeof pair, "<%04X> <%04X%04X>", static_cast<unsigned>(g),
                          static_cast<unsigned>(0xD800 + (v >> 10)),
                          static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
        }
        pairs.emplace_back(pair);
    }
    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo << "
        "/Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n/CMapName /Adobe-Identity-UCS "
        "def\n/CMapType 2 def\n1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // A bfchar block may hold at most 100 entries, so 250 pairs go out as blocks of 100, 100 and
    // 50.
    for (std::size_t i = 0; i < pairs.size(); i += 100) {
        const std::size_t n = std::min<std::size_t>(100, pairs.size() - i);
        cmap += std::to_string(n) + " beginbfchar\n";
        for (std::size_t j = i; j < i + n; ++j) cmap += pairs[j] + "\n";
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CIDSet defineresource pop\nend\nend";
    bytes += pdf_.Stream(unicode, "", cmap, true);
    bytes += pdf_.Object(font_, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                                    " /Encoding /Identity-H /DescendantFonts [" +
                                    std::to_string(cidFont) + " 0 R] /ToUnicode " +
                                    std::to_string(unicode) + " 0 R >>");
    return bytes;
}

bool LabelSheetPdf::Add(std::string_view gtin14, const std::vector<std::string>& lines,
                        std::string& bytes) {
    // Cleared before the checks, so a refused label does not show the cuts of the one before.
    cut_.clear();
    if (lines.size() > static_cast<std::size_t>(settings_.textLines))
        return false;
    // Both refusals come before any page is started or label counted, so a refused label leaves no
    // gap and the next one takes its place.
    if (gtin14.size() != 14 || LayOutSymbol(gtin14, style_).empty())
        return false;
    const LabelSheet& sheet = settings_.sheet;
    // firstLabel counts from 1 and the place from 0: starting at label 5, the first label drawn
    // has index 4 and the positions before it stay blank.
    const LabelPlace place =
        PlaceOfLabel(sheet, static_cast<std::size_t>(settings_.firstLabel - 1) + labels_);
    // The first label finds no pages and just starts one. With 30 labels to a sheet, index 30
    // falls on page 1, so page 0 is ended before the next is started.
    while (place.page >= pageObjects_.size()) {
        if (!pageObjects_.empty())
            EndPage(bytes);
        StartPage(bytes);
    }
    // The symbol is centred across the label; its height on the label comes from the text plan,
    // which leaves room for the lines.
    const double x = place.x + (sheet.labelWidth - size_.width) / 2;
    const double y = place.y + plan_.symbolTop;
    if (settings_.dpi > 0) {
        // Just the symbol's corner is rounded to the grid. Its bars then move together by whole
        // dots and keep their widths.
        const auto dot = [this](double mm) { return std::lround(mm * settings_.dpi / kMmPerInch); };
        DrawInDots(gtin14, dot(x), dot(y));
    } else {
        DrawExact(gtin14, x, y);
    }
    // The text is placed from the label's corner, not the symbol's, since the plan's baselines are
    // measured on the label.
    DrawText(lines, place.x, place.y);
    ++labels_;
    return true;
}

// To be called once, after the last Add: it ends the open page and closes the file.
std::string LabelSheetPdf::Finish() {
    std::string bytes;
    // With no label added there is still one blank page, as EndPage needs an open page to write.
    if (pageObjects_.empty())
        StartPage(bytes);
    EndPage(bytes);
    // Comes after all drawing, because the subset, the widths and the character map are built from
    // the glyphs collected by then.
    if (font_ != 0)
        bytes += FontObjects();
    std::string kids;
    // The page list can be written just here, when the number of pages is final; the kids follow
    // the order in which the pages were started.
    for (const int page : pageObjects_) kids += std::to_string(page) + " 0 R ";
    bytes += pdf_.Object(pages_, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                                     std::to_string(pageObjects_.size()) + " >>");
    bytes += pdf_.End(catalog_, info_);
    return bytes;
}

}  // namespace itf
