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

// The rows packed (1 bit: most significant first, 1 white) and filtered with PNG's Up filter:
// each byte less the one above it. Rows of bars repeat, so they become zeros, which run-length
// deflate packs as well as a full search at a fraction of the time.
std::vector<Bytef> Scanlines(const Raster& raster, PngDepth depth) {
    const auto width = static_cast<std::size_t>(raster.width);
    const std::size_t rowBytes = depth == PngDepth::kOneBit ? (width + 7) / 8 : width;
    std::vector<Bytef> lines((1 + rowBytes) * static_cast<std::size_t>(raster.height));
    std::vector<Bytef> packed(rowBytes), above(rowBytes, 0);
    Bytef* out = lines.data();
    for (int y = 0; y < raster.height; ++y) {
        const std::uint8_t* row = &raster.pixels[static_cast<std::size_t>(y) * width];
        *out++ = 2;  // Up
        if (y > 0 && std::equal(row, row + width, row - width)) {
            out += rowBytes;  // the row above once more: zeros
            continue;
        }
        if (depth == PngDepth::kEightBit) {
            std::copy(row, row + width, packed.begin());
        } else {
            for (std::size_t i = 0; i < rowBytes; ++i) {
                unsigned byte = 0;
                const std::size_t end = std::min(width, 8 * i + 8);
                for (std::size_t x = 8 * i; x < end; ++x)
                    byte |= (row[x] >= 128 ? 0x80u : 0u) >> (x % 8);
                packed[i] = static_cast<Bytef>(byte);
            }
        }
        for (std::size_t i = 0; i < rowBytes; ++i)
            *out++ = static_cast<Bytef>(packed[i] - above[i]);
        above.swap(packed);
    }
    return lines;
}

// The zlib stream of `data`: deflate with run-length matches only (Z_RLE).
bool Deflate(const std::vector<Bytef>& data, std::string& out) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 9, Z_RLE) != Z_OK)
        return false;
    out.resize(deflateBound(&stream, static_cast<uLong>(data.size())));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return done;
}

}  // namespace

std::string PngImage(const Raster& raster, PngDepth depth, int dotsPerInch) {
    if (raster.empty() || dotsPerInch <= 0)
        return {};

    std::string packed;
    if (!Deflate(Scanlines(raster, depth), packed))
        return {};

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
