// The text lines of a label (the product's name, a quantity), in the labels' font (Label Text
// Sans, resources/LabelTextSans.ttf, carried inside the program), fitted by the rules the web
// package's labelSheet() follows, so that both draw the same sheets:
//   - sizes from 10 pt down to 6 pt, in steps of 0.5 pt;
//   - the lines stacked at the top of the label, 1.5 mm below its top edge, centred across it and
//     at most its width less 1.5 mm each side; each line's slot is as tall as the font's bounding
//     box (yMax - yMin) at the sheet's line size, its baseline yMax below the slot's top;
//   - the sheet's line size: the largest step up to 10 pt at which all the slots, a gap of 1.5 mm
//     and the symbol fit the label's height (the symbol then centred across the label and, down,
//     in the room under the gap); under 6 pt the sheet is refused;
//   - each line: the largest step up to the sheet's line size at which its advance widths fit;
//     still too wide at 6 pt, it is cut to the longest start (whole characters, spaces at its end
//     dropped) followed by "…" that fits, and reported as cut;
//   - a character the font lacks refuses its row (no blank box). Lines are taken in composed form
//     (NFC) only: without a Unicode library a combining mark, or a character that NFC replaces,
//     refuses its row and asks for the composed text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace itf {

inline constexpr int kMaxTextLines = 2;
inline constexpr double kTextMostPt = 10, kTextLeastPt = 6, kTextStepPt = 0.5;
inline constexpr double kTextMarginMm = 1.5, kTextGapMm = 1.5;

// The labels' font, read from its TrueType tables.
class LabelFont {
  public:
    static const LabelFont& Get();  // the font inside the program, read once

    explicit LabelFont(std::string bytes);

    // The glyph of a character, 0 when the font has none.
    std::uint16_t GlyphOf(char32_t c) const;
    int Advance(std::uint16_t glyph) const { return advances_[glyph]; }
    int UnitsPerEm() const { return unitsPerEm_; }
    const int* Bbox() const { return bbox_; }  // xMin, yMin, xMax, yMax
    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }
    int CapHeight() const { return capHeight_; }
    // The lowest character of each glyph, for the ToUnicode map; 0 for none.
    char32_t CharOf(std::uint16_t glyph) const;

    // The font with only `used` glyphs (and .notdef, and the parts of composite ones) keeping
    // their outlines: the same glyph ids, every other glyph empty.
    std::string Subset(const std::set<std::uint16_t>& used) const;

  private:
    std::string_view Table(std::string_view tag) const;
    std::string_view Glyph(std::uint16_t glyph) const;

    std::string bytes_;
    std::vector<std::pair<std::string, std::string_view>> tables_;
    int unitsPerEm_ = 0, ascent_ = 0, descent_ = 0, capHeight_ = 0;
    int bbox_[4] = {};
    bool longLoca_ = false;
    std::vector<int> advances_;
    std::vector<std::pair<char32_t, std::uint16_t>> cmap_;  // by character
};

// Why a text line cannot be printed: the character (from 1) and its byte offset in the line.
struct TextLineProblem {
    std::size_t character = 0;
    std::size_t offset = 0;
    std::string reason;
};
// The line checked (UTF-8): nothing when the font prints every character of it.
std::optional<TextLineProblem> CheckTextLine(std::string_view utf8);

// Where the lines and the symbol go on a label: the sheet's line size in pt, the symbol's top
// from the label's top and the lines' room across, in mm.
struct TextPlan {
    int count = 0;
    double size = 0;
    double symbolTop = 0;
    double width = 0;
};
// The plan of `count` lines on a label of `labelWidth` × `labelHeight` mm with a symbol of
// `symbolHeight` mm, or in `problem` why not even 6 pt fits.
TextPlan PlanText(int count, double labelWidth, double labelHeight, double symbolHeight,
                  std::string* problem);

// A checked line as printed: its glyphs (cut, with the ellipsis), its text, size in pt and width
// in mm, and whether it was cut.
struct FittedLine {
    std::vector<std::uint16_t> glyphs;
    std::string text;
    double size = 0;
    double width = 0;
    bool cut = false;
};
FittedLine FitLine(std::string_view utf8, const TextPlan& plan);

// The baseline of line `index` (from 0) below the label's top, in mm.
double BaselineMm(const TextPlan& plan, int index);

}  // namespace itf
