// PNG files of a raster: greyscale, 1 or 8 bits a pixel, with the resolution stored (pHYs) so
// that word processors insert the image at its true size. The pixels are compressed by
// run_deflate.h (the stream zlib's run-length deflate writes, made without reading each repeated
// byte) and the chunks framed here with zlib's CRC, so every build writes the same bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "raster.h"

namespace itf {

enum class PngDepth {
    kOneBit,   // black and white: a pixel darker than middle grey is black
    kEightBit  // 256 greys: the clear text's smoothed edges kept
};

// The PNG file of `raster` at `dotsPerInch`, as bytes; empty when the raster is empty or the
// resolution is not positive.
std::string PngImage(const Raster& raster, PngDepth depth, int dotsPerInch);

// Writes one PNG file after another as PngImage does, byte for byte, with one compressor and
// its buffers for all of them. The pixels are packed and compressed a row at a time, so the
// file is the only memory that grows with the picture.
class PngWriter {
  public:
    PngWriter();
    ~PngWriter();
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    // The file lives until the next call.
    const std::string& Write(const Raster& raster, PngDepth depth, int dotsPerInch);

  private:
    struct Compressor;
    bool Compress(const Raster& raster, PngDepth depth);

    std::unique_ptr<Compressor> compressor_;
    std::string png_;
    std::vector<std::uint8_t> rows_, packed_, above_;
};

}  // namespace itf
