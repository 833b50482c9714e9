// How itfcode draws its images, worked out from the options: the SVG at the module asked, the
// PNG in whole printer dots, and the ITF-14 defaults and limits of GS1.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "code_line.h"
#include "png_writer.h"
#include "symbol_layout.h"
#include "zpl.h"

namespace itfcode {

struct Options;

// The modes whose images are ITF-14 symbols, drawn to GS1's sizes unless told otherwise.
constexpr bool IsGs1Mode(Mode mode) { return mode == Mode::kItf14 || mode == Mode::kGtin; }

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

// The settings of the images `options` ask for (which has --svg, --png or --zpl).
ImageSettings ResolveImageSettings(const Options& options);

}  // namespace itfcode
