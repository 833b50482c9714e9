// How the images of a code are drawn, worked out from what was asked (itfcode's image options,
// the C API's): the SVG at the module asked, the PNG in whole printer dots, and the ITF-14
// defaults and limits of GS1. The messages name itfcode's options, which every front end
// documents beside its own names.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "png_writer.h"
#include "symbol_layout.h"
#include "zpl.h"

namespace itfcode {

// Module size of the images unless asked otherwise, and the sizes taken.
inline constexpr double kDefaultModuleMm = 0.33;
inline constexpr double kMinModuleMm = 0.05;
inline constexpr double kMaxModuleMm = 10.0;
// What the other image options take.
inline constexpr double kMinHeightMm = 1, kMaxHeightMm = 1000;
inline constexpr double kMinBearerMm = 0.1, kMaxBearerMm = 50;
inline constexpr double kMaxBarReductionMm = 1;
inline constexpr int kMaxBarReductionDots = 100;
inline constexpr int kMinDpi = 72, kMaxDpi = 2400, kDefaultDpi = 300;
inline constexpr double kMinLabelMm = 1, kMaxLabelMm = 2000;  // a ZPL label, each way

// The images asked for, each option as itfcode takes it (each value within the ranges above).
struct ImageRequest {
    bool gs1 = false;  // an ITF-14 (modes ITF-14 and GTIN): GS1's sizes by default
    bool noGs1Limits = false;
    bool svg = false;
    bool png = false;
    bool zpl = false;
    // The ZPL label stock, across the print head and along the feed (--label-size).
    double labelWidthMm = 101.6;
    double labelLengthMm = 152.4;
    std::optional<double> moduleMm;     // --x-mm, else the default of the kind
    std::optional<double> barHeightMm;  // --height-mm
    bool bearer = false;
    std::optional<double> bearerMm;  // --bearer-mm (the frame is then drawn)
    bool bearerBarsOnly = false;     // --bearer-style bars: the top and bottom bars only
    bool bearerStyleGiven = false;   // --bearer-style
    bool text = false;
    bool noText = false;
    std::optional<double> barReductionMm;  // --bwr-mm
    std::optional<int> barReductionDots;   // --bwr
    int dpi = kDefaultDpi;
    int pngBits = 1;  // --depth: 1 or 8
};

struct PngSettings {
    itf::SymbolStyle style;  // in modules of the module drawn, every length a whole number of dots
    int dpi = 0;
    int dotsPerModule = 0;
    int barReductionDots = 0;
    itf::PngDepth depth = itf::PngDepth::kOneBit;
};

struct ImageSettings {
    itf::SymbolStyle svg;
    std::optional<PngSettings> png;       // with --png or --zpl (its dots)
    std::optional<itf::ZplSettings> zpl;  // with --zpl
    // Where the PNG differs from what was asked by more than 1 %, for standard error.
    std::vector<std::string> notes;
    std::string error;  // a usage error: empty when the options hold together
};

// The settings of the images `request` asks for (an SVG, a PNG, a ZPL label).
ImageSettings ResolveImageSettings(const ImageRequest& request);

}  // namespace itfcode
