// PNG files of a raster: greyscale, 1 or 8 bits a pixel, with the resolution stored (pHYs) so
// that word processors insert the image at its true size. The pixels are compressed with zlib
// and the chunks framed here, so the native and the Windows programs, linking the same zlib,
// write the same bytes.
#pragma once

#include <cstdint>
#include <string>

#include "raster.h"

namespace itf {

enum class PngDepth {
    kOneBit,   // black and white: a pixel darker than middle grey is black
    kEightBit  // 256 greys: the clear text's smoothed edges kept
};

// The PNG file of `raster` at `dotsPerInch`, as bytes; empty when the raster is empty or the
// resolution is not positive.
std::string PngImage(const Raster& raster, PngDepth depth, int dotsPerInch);

}  // namespace itf
