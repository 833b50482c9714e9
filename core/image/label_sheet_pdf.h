// Sheets of ITF-14 labels as a PDF, drawn as the label page and the web package's labelSheet()
// draw them: one label a GTIN-14, in order, from the first label position asked on; the symbol
// centred in its label at its exact size (or in a printer's whole dots), the bars and the bearer
// as filled rectangles and the clear text as the OCR-B outlines, each digit a form of the PDF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "label_sheets.h"
#include "label_text.h"
#include "pdf_writer.h"
#include "symbol_layout.h"

namespace itf {

// The modules a sheet takes, in mm: GS1's range for ITF-14, and the least without its limits.
inline constexpr double kSheetLeastModuleMm = 0.495;
inline constexpr double kSheetMostModuleMm = 1.016;
inline constexpr double kSheetLeastModuleMmWithoutGs1 = 0.25;

struct LabelSheetSettings {
    LabelSheet sheet;
    double moduleMm = kSheetLeastModuleMm;
    bool gs1Limits = true;
    // The printer: 0 for the exact geometry; else its dpi, every edge on its dot grid at 100 %,
    // the module in whole dots and every bar `barReductionDots` narrower.
    int dpi = 0;
    int barReductionDots = 0;
    bool bearerBarsOnly = false;  // the top and bottom bearer bars only, as GS1 allows on labels
    int firstLabel = 1;           // the position of the first label on the first sheet, from 1
    int textLines = 0;            // the text lines' slots on every label, 0 to kMaxTextLines
    std::string title = "ITF-14 labels";
    std::string creator = "Barlab ITF label sheets";
};

// Why the symbol cannot be drawn on the sheet's labels as `settings` ask (a module out of range,
// a symbol larger than the label, a bar width reduction that leaves no bar, a first label past
// the sheet), or empty. The messages name the sizes and the modules that fit.
std::string LabelSheetProblem(const LabelSheetSettings& settings);

// The symbol's size on the sheet in mm (in whole dots with a printer).
struct SheetSymbolSize {
    double width = 0;
    double height = 0;
};
SheetSymbolSize SymbolSizeOnSheet(double moduleMm, int dpi, bool gs1Limits);

// Writes the PDF label by label: the bytes Add and Finish return go to the file in order. Pages
// are written as they fill, so that a long run holds one page in memory, not the whole file.
class LabelSheetPdf {
  public:
    explicit LabelSheetPdf(LabelSheetSettings settings);  // LabelSheetProblem() must be empty

    // The label of `gtin14` (14 digits, check digit included) after the others: its bytes, if
    // any, appended to `bytes`. False (nothing appended) when it cannot be drawn.
    bool Add(std::string_view gtin14, std::string& bytes);
    // The same with the label's text lines above its symbol (UTF-8, each one CheckTextLine()
    // found printable; an empty one leaves its slot empty). Cut() then lists the lines cut.
    bool Add(std::string_view gtin14, const std::vector<std::string>& lines, std::string& bytes);

    struct CutLine {
        int line = 0;         // from 1
        std::string printed;  // the line as printed, with its "…"
    };
    const std::vector<CutLine>& Cut() const { return cut_; }

    // The rest of the file: the last page, the page tree and the cross-reference table. A run
    // without a label gives one empty sheet.
    std::string Finish();

    std::size_t Labels() const { return labels_; }
    std::size_t Sheets() const { return pageObjects_.size(); }

  private:
    void StartPage(std::string& bytes);
    void EndPage(std::string& bytes);
    void DrawExact(std::string_view gtin14, double x, double y);
    void DrawInDots(std::string_view gtin14, long x, long y);
    void DrawText(const std::vector<std::string>& lines, double x, double y);
    std::string FontObjects();

    LabelSheetSettings settings_;
    SheetSymbolSize size_;
    SymbolStyle style_;  // at the module drawn
    int dotsPerModule_ = 0;
    PdfWriter pdf_;
    int catalog_ = 0, pages_ = 0, info_ = 0, resources_ = 0, font_ = 0;
    TextPlan plan_;
    std::set<std::uint16_t> glyphsUsed_;
    std::vector<CutLine> cut_;
    std::string content_;  // the page being drawn
    std::vector<int> pageObjects_;
    std::size_t labels_ = 0;
    bool started_ = false;
};

}  // namespace itf
