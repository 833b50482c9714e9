/*
 * Turns a digit string and a style into rectangles and digit positions, measured in modules from
 * the top left corner. Input is checked first, and a refusal is a default layout, which has no
 * bars. The elements are then walked twice: once only to measure the pattern, and once to place
 * its bars. The clear text comes last, as it sits below the height that bars and frame have set.
 */
#include "symbol_layout.h"

#include <algorithm>
#include <cmath>

#include "ocrb_digits.h"

namespace itf {
namespace {

// The length must be even because digits are encoded in pairs; the range check lets the walk index
// its table by digit - '0' unguarded.
bool IsDigits(std::string_view digits) {
    return !digits.empty() && digits.size() % 2 == 0 &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsLength(double value) { return std::isfinite(value) && value >= 0; }

bool IsDrawable(const SymbolStyle& style) {
    return IsLength(style.moduleMm) && style.moduleMm > 0 && IsLength(style.barHeightModules) &&
           style.barHeightModules > 0 && IsLength(style.quietZoneModules) &&
           IsLength(style.bearerModules) && (!style.bearer || style.bearerModules > 0) &&
           IsLength(style.barReductionModules) && style.barReductionModules < 1;
}

// Walks the elements of the symbol, bar first, from the start pattern to the stop pattern, and
// calls `bar(x, width)` for each bar; returns the width of the whole pattern in modules.
template <typename BarFn>
int WalkElements(std::string_view digits, BarFn bar) {
    int x = 0;
    bool isBar = true;
    // Colours simply alternate, so a pair's first digit falls on bars only while the start pattern
    // has an even number of elements.
    const auto element = [&](int width) {
        if (isBar)
            bar(x, width);
        x += width;
        isBar = !isBar;
    };
    for (const Element e : kStartElements) element(e);
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        // For the pair 12, the widths of 1 go to five bars and those of 2 to the five spaces after
        // them, in turn.
        const auto& bars = kDigitElements[digits[i] - '0'];
        const auto& spaces = kDigitElements[digits[i + 1] - '0'];
        for (int k = 0; k < 5; ++k) {
            element(bars[k]);
            element(spaces[k]);
        }
    }
    for (const Element e : kStopElements) element(e);
    return x;
}

}  // namespace

SymbolLayout LayOutSymbol(std::string_view digits, const SymbolStyle& style) {
    SymbolLayout layout;
    if (!IsDigits(digits) || !IsDrawable(style))
        return layout;

    const double frame = style.bearer ? style.bearerModules : 0;
    const double quiet = style.quietZoneModules;
    const double barHeight = style.barHeightModules;
    const int patternWidth = WalkElements(digits, [](int, int) {});
    layout.moduleMm = style.moduleMm;
    layout.width = 2 * frame + 2 * quiet + patternWidth;
    const double barsBottom = frame + barHeight;
    layout.height = barsBottom + frame;

    const double left = frame + quiet;
    const double reduction = style.barReductionModules;
    // Each pair has five bars, the start and stop patterns two each: 14 digits give 35 + 4 = 39.
    layout.bars.reserve(digits.size() * 5 / 2 + 4);
    WalkElements(digits, [&](int x, int width) {
        // A bar 3 wide at 10 with a reduction of 0.5 becomes 2.5 wide at 10.25, so its centre
        // stays put.
        layout.bars.push_back({left + x + reduction / 2, frame, width - reduction, barHeight});
    });
    if (style.bearer) {
        layout.bearers = {
            {0, 0, layout.width, frame},
            {0, barsBottom, layout.width, frame},
        };
        if (!style.bearerBarsOnly) {
            layout.bearers.push_back({0, frame, frame, barHeight});
            layout.bearers.push_back({layout.width - frame, frame, frame, barHeight});
        }
    }

    // The digits are kTextDigitModules tall, unless they would be wider than the symbol: then
    // they shrink to fit its width, quiet zones included.
    if (style.text) {
        layout.textTop = layout.height + kTextClearanceModules;
        const double available = 2 * quiet + patternWidth;
        const double textWidth = static_cast<double>(digits.size()) * ocrb::kDigitAdvance;
        layout.digitScale = std::min(kTextDigitModules / ocrb::kDigitTop, available / textWidth);
        layout.textHeight = (ocrb::kDigitTop - ocrb::kDigitBottom) * layout.digitScale;
        // Full digit height is reserved even for shrunk digits, so the picture's height does not
        // depend on how many digits there are.
        layout.height = layout.textTop + kTextDigitModules + kTextClearanceModules;

        const double advance = ocrb::kDigitAdvance * layout.digitScale;
        double x = (layout.width - advance * static_cast<double>(digits.size())) / 2;
        const double baseline = layout.textTop + ocrb::kDigitTop * layout.digitScale;
        layout.digits.reserve(digits.size());
        for (const char digit : digits) {
            layout.digits.push_back({digit, x, baseline});
            x += advance;
        }
    }
    return layout;
}

}  // namespace itf
