#include "png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace itf {
namespace {

void PutUint32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// A chunk: its length, type, data and the CRC of type and data.
void PutChunk(std::string& png, const char (&type)[5], std::string_view data) {
    PutUint32(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = png.size();
    png.append(type, 4);
    png.append(data);
    const auto* bytes = reinterpret_cast<const Bytef*>(png.data() + typeAt);
    PutUint32(png, static_cast<std::uint32_t>(crc32(0, bytes, static_cast<uInt>(4 + data.size()))));
}

// The rows as PNG filters them: a filter byte (0, none) before each row of packed pixels.
std::vector<Bytef> Scanlines(const Raster& raster, PngDepth depth) {
    const auto width = static_cast<std::size_t>(raster.width);
    const std::size_t rowBytes = depth == PngDepth::kOneBit ? (width + 7) / 8 : width;
    std::vector<Bytef> lines((1 + rowBytes) * static_cast<std::size_t>(raster.height), 0);
    Bytef* out = lines.data();
    for (int y = 0; y < raster.height; ++y) {
        *out++ = 0;
        const std::uint8_t* row = &raster.pixels[static_cast<std::size_t>(y) * width];
        if (depth == PngDepth::kEightBit) {
            std::copy(row, row + width, out);
        } else {
            // Most significant bit first; 1 is white.
            for (std::size_t x = 0; x < width; ++x) {
                if (row[x] >= 128)
                    out[x / 8] = static_cast<Bytef>(out[x / 8] | (0x80u >> (x % 8)));
            }
        }
        out += rowBytes;
    }
    return lines;
}

}  // namespace

std::string PngImage(const Raster& raster, PngDepth depth, int dotsPerInch) {
    if (raster.empty() || dotsPerInch <= 0)
        return {};

    const std::vector<Bytef> lines = Scanlines(raster, depth);
    uLongf packedSize = compressBound(static_cast<uLong>(lines.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, lines.data(),
                  static_cast<uLong>(lines.size()), Z_BEST_COMPRESSION) != Z_OK) {
        return {};
    }
    packed.resize(packedSize);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutUint32(header, static_cast<std::uint32_t>(raster.width));
    PutUint32(header, static_cast<std::uint32_t>(raster.height));
    header += static_cast<char>(depth == PngDepth::kOneBit ? 1 : 8);  // bit depth
    header += '\0';                                                   // greyscale
    header += std::string(3, '\0');  // deflate, adaptive filters, not interlaced
    PutChunk(png, "IHDR", header);

    // Pixels a metre on both axes, and the unit byte 1 (metre).
    std::string physical;
    const auto perMetre = static_cast<std::uint32_t>(std::lround(dotsPerInch / 0.0254));
    PutUint32(physical, perMetre);
    PutUint32(physical, perMetre);
    physical += '\1';
    PutChunk(png, "pHYs", physical);

    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", "");
    return png;
}

}  // namespace itf
