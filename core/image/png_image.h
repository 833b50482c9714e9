// PNG images of ITF symbols at a printer's resolution, drawn from their layouts.
#pragma once

#include <string>
#include <string_view>

#include "image_settings.h"
#include "png_writer.h"
#include "raster.h"

namespace itfcode {

// Draws the images of one run: the raster and the compressor are kept from one image to the
// next, and so are the clear-text digits of images of one size.
class PngImages {
  public:
    explicit PngImages(const PngSettings& png) : png_(png) {}

    // The PNG file of `digits` (an even number of digits 0-9, check digit included), or no
    // bytes and the reason in `whyNot` when the picture would have too many pixels. The bytes
    // live until the next call.
    const std::string& Draw(std::string_view digits, std::string& whyNot);

  private:
    PngSettings png_;
    itf::RasterPainter painter_;
    itf::PngWriter writer_;
};

}  // namespace itfcode
