// The symbol on a printer's dot grid and ZPL labels, for JavaScript: the printer-true label
// sheets and zpl() of web/package draw what these give, from the same layout as itfcode's PNG
// and ZPL. Texts come in through their own buffer; results stay valid until the next call.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "itf14_gs1.h"
#include "print_grid.h"
#include "zpl.h"

namespace {

std::string input;
std::vector<double> numbers;
std::string zpl;

// An ITF-14 as GS1 asks it at the module of `dotsPerModule` dots at `dpi`, its bearer the full
// frame or (`bearerBars`) the top and bottom bars only.
itf::SymbolStyle StyleInDots(int dotsPerModule, int dpi, int bearerBars) {
    itf::SymbolStyle style = itf::Itf14Style(dotsPerModule * itf::kMmPerInch / dpi);
    style.bearerBarsOnly = bearerBars != 0;
    return style;
}

void Push(const itf::DotBox& box) {
    numbers.insert(numbers.end(),
                   {static_cast<double>(box.left), static_cast<double>(box.top),
                    static_cast<double>(box.right), static_cast<double>(box.bottom)});
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* itf_print_input(std::size_t length) {
    input.resize(length + 1);
    return input.data();
}

// The ITF-14 of the digits in the input (check digit included) at `dpi`, its module `moduleMm`
// made whole dots (never under GS1's minimum with `gs1Limits`), every bar `barReductionDots`
// narrower, the bearer bars only with `bearerBars`. The numbers at itf_print_numbers: dots a
// module, width and height in dots, the
// digits' scale (modules a font unit), the counts of bars, bearers and digits, then left, top,
// right, bottom of each bar and bearer in dots, then digit, x and baseline of each digit in
// modules. Returns the count of numbers, 0 when no symbol can be drawn.
EMSCRIPTEN_KEEPALIVE std::size_t itf_print_layout(std::size_t length, double moduleMm, int dpi,
                                                  int barReductionDots, int gs1Limits,
                                                  int bearerBars) {
    numbers.clear();
    const int dotsPerModule = itf::DotsPerModule(moduleMm, dpi, gs1Limits != 0);
    if (dotsPerModule < 1)
        return 0;
    const itf::SymbolLayout layout = itf::LayOutSymbol(std::string_view(input.data(), length),
                                                       StyleInDots(dotsPerModule, dpi, bearerBars));
    const itf::DotSymbol dots = itf::ToDots(layout, dotsPerModule, barReductionDots);
    if (dots.empty())
        return 0;
    numbers.insert(
        numbers.end(),
        {static_cast<double>(dotsPerModule), static_cast<double>(dots.width),
         static_cast<double>(dots.height), layout.digitScale, static_cast<double>(dots.bars.size()),
         static_cast<double>(dots.bearers.size()), static_cast<double>(layout.digits.size())});
    for (const itf::DotBox& bar : dots.bars) Push(bar);
    for (const itf::DotBox& bearer : dots.bearers) Push(bearer);
    for (const itf::LayoutDigit& digit : layout.digits) {
        numbers.insert(numbers.end(),
                       {static_cast<double>(digit.digit - '0'), digit.x, digit.baseline});
    }
    return numbers.size();
}

EMSCRIPTEN_KEEPALIVE const double* itf_print_numbers() { return numbers.data(); }

// The ZPL labels of the GTIN-14s in the input, one a line, as itf_print_layout draws them, on
// labels of `widthMm` by `lengthMm`. Returns the length of the text at itf_zpl_text, or -1 when
// a label cannot be drawn (the reason is then at itf_zpl_text).
EMSCRIPTEN_KEEPALIVE long itf_zpl(std::size_t length, double moduleMm, int dpi,
                                  int barReductionDots, int gs1Limits, int bearerBars,
                                  double widthMm, double lengthMm) {
    itf::ZplSettings settings;
    settings.dpi = dpi;
    settings.dotsPerModule = itf::DotsPerModule(moduleMm, dpi, gs1Limits != 0);
    settings.style = StyleInDots(settings.dotsPerModule, dpi, bearerBars);
    settings.barReductionDots = barReductionDots;
    settings.labelWidthMm = widthMm;
    settings.labelLengthMm = lengthMm;
    itf::ZplWriter writer(settings);
    zpl.clear();
    const std::string_view all(input.data(), length);
    for (std::size_t at = 0; at < all.size();) {
        std::size_t end = all.find('\n', at);
        if (end == std::string_view::npos)
            end = all.size();
        std::string whyNot;
        if (!writer.Label(all.substr(at, end - at), zpl, whyNot)) {
            zpl = whyNot;
            return -1;
        }
        at = end + 1;
    }
    return static_cast<long>(zpl.size());
}

// Label stock number `index` of the ones offered: its id at itf_zpl_text, its width and length in
// mm at itf_print_numbers. Returns 0 past the last one.
EMSCRIPTEN_KEEPALIVE int itf_zpl_stock(std::size_t index) {
    if (index >= std::size(itf::kZplStocks))
        return 0;
    const itf::ZplStock& stock = itf::kZplStocks[index];
    zpl = stock.id;
    numbers = {stock.widthMm, stock.lengthMm};
    return 1;
}

EMSCRIPTEN_KEEPALIVE const char* itf_zpl_text() { return zpl.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t itf_zpl_text_length() { return zpl.size(); }

}  // extern "C"
