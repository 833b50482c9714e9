// GS1's rules for an ITF-14 as it will be printed, held against the figures of a design: a font
// at a size on a printer, or an image measured by FindSymbol. Each rule is one line that passes
// or fails, with the figure GS1 sets; when one fails, the nearest sizes that pass are worked out
// from whole printer dots.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "symbol_finder.h"

namespace itf::verify {

inline constexpr double kGs1MaxModuleMm = 1.016;
inline constexpr double kGs1MinRatio = 2.25;
inline constexpr double kGs1MaxRatio = 3.0;
inline constexpr double kGs1MinQuietModules = 10;
inline constexpr double kGs1MinBearerModules = 2;
// A module this far from a whole number of dots or more prints its elements at two widths
// nearly as often each: at least 60 % of them keep one width below it.
inline constexpr double kWholeDotTolerance = 0.4;

struct DesignFigures {
    int dpi = 0;
    double moduleMm = 0;
    double dotsPerModule = 0;
    double ratio = 0;  // wide/narrow as printed
    double quietLeftModules = 0, quietRightModules = 0;
    bool quietLeftAtEdge = false, quietRightAtEdge = false;
    double barHeightMm = 0;
    enum class Bearer { kNone, kBars, kFrame } bearer = Bearer::kNone;
    double bearerMm = 0;  // the thinnest bearer bar
    bool text = false;
    bool hasDigits = false;  // an image: the digits below were decoded from it
    std::string digits;
};

struct RuleLine {
    std::string rule;  // a short name: module, dots, ratio, quiet-zones, ...
    bool pass = false;
    std::string measured;  // what the design has, in words
    std::string figure;    // what GS1 asks
};

struct DesignReport {
    std::vector<RuleLine> lines;
    bool pass = true;
};

// `plate`: printed with plates straight onto corrugated board, where the bearer must be 4.83 mm.
DesignReport CheckDesign(const DesignFigures& f, bool plate);

// The figures of an image measured by FindSymbol at `dpi` dots an inch, one pixel a dot.
DesignFigures FiguresOfImage(const FoundSymbol& s, double dpi);

// A Barlab ITF font family, as its glyphs draw the symbol (in modules, 1/36 of the font size).
struct FontDesign {
    std::string family;
    double barModules = 0;
    double quietModules = 0;
    double bearerModules = 0;  // 0: no frame
    bool text = false;
    double barReductionModules = 0;
};
// The family of that name (any case), also the "BWRnn" families font/make_fonts.py makes.
std::optional<FontDesign> FontFamily(const std::string& family);
std::vector<std::string> FontFamilyNames();

// The figures of the font at `sizePt` printed at `dpi`: each element's edges on whole dots.
DesignFigures FiguresOfFont(const FontDesign& font, double sizePt, int dpi);

// Sizes that pass every rule at `dpi`, nearest under and over `sizePt` (none where none does):
// the sizes whose module is a whole number of dots, to the hundredth of a point.
struct NearestSizes {
    std::optional<double> under, over;
};
NearestSizes NearestFontSizes(const FontDesign& font, double sizePt, int dpi, bool plate);
// The same for an image: modules in whole dots, nearest under and over `dotsPerModule`, that
// are within GS1's range.
struct NearestModules {
    std::optional<int> under, over;
};
NearestModules NearestImageModules(double dotsPerModule, int dpi);

}  // namespace itf::verify
