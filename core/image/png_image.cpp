#include "png_image.h"

#include <cmath>

#include "png_writer.h"
#include "raster.h"

namespace itfcode {
namespace {

// About 134 million pixels, 128 MB while it is drawn.
constexpr double kMaxPixels = 1 << 27;

}  // namespace

std::string PngImage(std::string_view digits, const PngSettings& png, std::string& whyNot) {
    const itf::SymbolLayout layout = itf::LayOutSymbol(digits, png.style);
    const double width = layout.width * png.dotsPerModule;
    const double height = layout.height * png.dotsPerModule;
    if (width * height > kMaxPixels) {
        whyNot = "it would be " + std::to_string(std::lround(width)) + " x " +
                 std::to_string(std::lround(height)) + " pixels, too many: lower --dpi or --x-mm";
        return {};
    }
    const itf::Raster raster = itf::DrawRaster(layout, png.dotsPerModule, png.barReductionDots);
    return itf::PngImage(raster, png.depth, png.dpi);
}

}  // namespace itfcode
