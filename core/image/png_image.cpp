#include "png_image.h"

#include <cmath>

#include "png_writer.h"
#include "raster.h"

namespace itfcode {
namespace {

// About 134 million pixels: the raster, a byte a pixel (128 MiB), is what drawing holds besides
// the compressed file (rows are filtered and compressed a few at a time); the largest PNG takes
// about 150 MB resident.
constexpr double kMaxPixels = 1 << 27;

}  // namespace

const std::string& PngImages::Draw(std::string_view digits, std::string& whyNot) {
    const PngSettings& png = png_;
    const itf::SymbolLayout layout = itf::LayOutSymbol(digits, png.style);
    const double width = layout.width * png.dotsPerModule;
    const double height = layout.height * png.dotsPerModule;
    if (width * height > kMaxPixels) {
        whyNot = "it would be " + std::to_string(std::lround(width)) + " x " +
                 std::to_string(std::lround(height)) + " pixels, too many: lower --dpi or --x-mm";
        static const std::string none;
        return none;
    }
    const itf::Raster& raster = painter_.Draw(layout, png.dotsPerModule, png.barReductionDots);
    return writer_.Write(raster, png.depth, png.dpi);
}

}  // namespace itfcode
