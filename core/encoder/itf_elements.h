// Bar and space widths of Interleaved 2 of 5, in modules.
//
// This table is the only description of the symbol in the project. The encoder and itfcode's
// images include it; the generators of the fonts and workbooks read it through itf_tables_json
// (tables_json.cpp), which prints what the compiler sees, and the font tests check the rendered
// glyphs against it.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

namespace itf {

// Element widths in modules. A wide element is three narrow ones.
enum Element : unsigned char { N = 1, W = 3 };

// The five widths of each digit. In a pair the first digit gives the five bars and the second
// digit the five spaces that follow them, one after each bar.
inline constexpr Element kDigitElements[10][5] = {
    {N, N, W, W, N},  // 0
    {W, N, N, N, W},  // 1
    {N, W, N, N, W},  // 2
    {W, W, N, N, N},  // 3
    {N, N, W, N, W},  // 4
    {W, N, W, N, N},  // 5
    {N, W, W, N, N},  // 6
    {N, N, N, W, W},  // 7
    {W, N, N, W, N},  // 8
    {N, W, N, W, N},  // 9
};

// Start: bar, space, bar, space. Stop: bar, space, bar.
inline constexpr Element kStartElements[] = {N, N, N, N};
inline constexpr Element kStopElements[] = {W, N, N};

// Light margin needed before the start and after the stop pattern, in modules.
inline constexpr int kQuietZoneModules = 10;

// ITF-14 (GTIN-14) proportions after GS1, in modules, for the framed fonts and images.
// GS1 asks bars at least 31.75 mm tall at the usual module of 0.495 mm: 65 modules are 32.18 mm
// (64 would be 31.68 mm, short).
inline constexpr int kItf14BarModules = 65;
// Thickness of the bearer frame around the bars and their quiet zones.
inline constexpr int kBearerModules = 5;
// Light margin of the ITF-14 symbols inside their bearer frame: one module more than the minimum,
// so that a module that lands on a half printer dot still leaves ten whole ones before the bearer.
inline constexpr int kItf14QuietZoneModules = 11;
// Height of the clear-text digits, and the light gap above them: GS1 asks at least 1.02 mm, which
// three modules give from a module of 0.34 mm, so also at the usual 0.495 mm (two would be 0.99).
inline constexpr int kTextDigitModules = 10;
inline constexpr int kTextClearanceModules = 3;

// Width of one pair of digits in modules: two digits of two wide and three narrow elements.
inline constexpr int kPairModules = [] {
    int modules = 0;
    for (const Element e : kDigitElements[0]) {
        modules += 2 * e;
    }
    return modules;
}();

// How many bar and space widths the symbol of `digitCount` digits (an even number) has.
constexpr std::size_t ElementCount(std::size_t digitCount) {
    return std::size(kStartElements) + 5 * digitCount + std::size(kStopElements);
}

// Writes the widths of the symbol of `digits` (an even number of digits 0-9), bar first, to
// `out`, which has room for ElementCount(digits.size()); returns their count.
inline std::size_t WriteElements(std::string_view digits, unsigned char* out) {
    std::size_t count = 0;
    for (const Element e : kStartElements) out[count++] = e;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        const Element(&bars)[5] = kDigitElements[digits[i] - '0'];
        const Element(&spaces)[5] = kDigitElements[digits[i + 1] - '0'];
        for (int k = 0; k < 5; ++k) {
            out[count++] = bars[k];
            out[count++] = spaces[k];
        }
    }
    for (const Element e : kStopElements) out[count++] = e;
    return count;
}

}  // namespace itf
