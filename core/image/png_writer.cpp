#include "png_writer.h"

#include "run_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>

namespace itf {
namespace {

void PutUint32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void PutUint32At(std::string& out, std::size_t at, std::uint32_t value) {
    for (unsigned i = 0; i < 4; ++i)
        out[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
}

std::uint32_t Crc(const std::string& png, std::size_t from) {
    const auto* bytes = reinterpret_cast<const Bytef*>(png.data() + from);
    return static_cast<std::uint32_t>(crc32(0, bytes, static_cast<uInt>(png.size() - from)));
}

// A chunk: its length, type, data and the CRC of type and data.
void PutChunk(std::string& png, const char (&type)[5], std::string_view data) {
    PutUint32(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = png.size();
    png.append(type, 4);
    png.append(data);
    PutUint32(png, Crc(png, typeAt));
}

// Packs a row of `width` grey pixels into bits, most significant first: 1 for a light pixel
// (128 and over, the top bit set), 0 for a dark one.
void PackBits(const std::uint8_t* row, std::size_t width, std::uint8_t* bits) {
    std::size_t x = 0;
    for (; x + 8 <= width; x += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, row + x, 8);
        if constexpr (std::endian::native == std::endian::little) {
            // Each pixel's top bit, the first pixel's to the byte's top.
            *bits++ = static_cast<std::uint8_t>(
                (((eight & 0x8080808080808080u) >> 7) * 0x8040201008040201u) >> 56);
        } else {
            unsigned byte = 0;
            for (unsigned i = 0; i < 8; ++i)
                byte |= static_cast<unsigned>(row[x + i] >> 7) << (7 - i);
            *bits++ = static_cast<std::uint8_t>(byte);
        }
    }
    if (x < width) {
        unsigned byte = 0;
        for (unsigned i = 0; x < width; ++x, ++i)
            byte |= static_cast<unsigned>(row[x] >> 7) << (7 - i);
        *bits = static_cast<std::uint8_t>(byte);
    }
}

}  // namespace

struct PngWriter::Compressor {
    RunDeflate deflate;
};

PngWriter::PngWriter() : compressor_(std::make_unique<Compressor>()) {}
PngWriter::~PngWriter() = default;

std::string PngImage(const Raster& raster, PngDepth depth, int dotsPerInch) {
    PngWriter writer;
    return writer.Write(raster, depth, dotsPerInch);
}

const std::string& PngWriter::Write(const Raster& raster, PngDepth depth, int dotsPerInch) {
    png_.clear();
    if (raster.empty() || dotsPerInch <= 0)
        return png_;

    png_ = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutUint32(header, static_cast<std::uint32_t>(raster.width));
    PutUint32(header, static_cast<std::uint32_t>(raster.height));
    header += static_cast<char>(depth == PngDepth::kOneBit ? 1 : 8);  // bit depth
    header += '\0';                                                   // greyscale
    header += std::string(3, '\0');  // deflate, adaptive filters, not interlaced
    PutChunk(png_, "IHDR", header);

    // Pixels a metre on both axes, and the unit byte 1 (metre).
    std::string physical;
    const auto perMetre = static_cast<std::uint32_t>(std::lround(dotsPerInch / 0.0254));
    PutUint32(physical, perMetre);
    PutUint32(physical, perMetre);
    physical += '\1';
    PutChunk(png_, "pHYs", physical);

    // IDAT: its length is known once the pixels are compressed.
    const std::size_t lengthAt = png_.size();
    png_.append("\0\0\0\0IDAT", 8);
    if (!Compress(raster, depth)) {
        png_.clear();
        return png_;
    }
    const std::size_t dataLength = png_.size() - lengthAt - 8;
    PutUint32At(png_, lengthAt, static_cast<std::uint32_t>(dataLength));
    PutUint32(png_, Crc(png_, lengthAt + 4));
    PutChunk(png_, "IEND", "");
    return png_;
}

// The rows packed (1 bit: most significant first, 1 white) and filtered with PNG's Up filter:
// each byte less the one above it. Rows of bars repeat, so they become zeros, which the
// run-length deflate takes as one run, and the compressed bytes are appended to the file.
bool PngWriter::Compress(const Raster& raster, PngDepth depth) {
    RunDeflate& deflate = compressor_->deflate;
    deflate.Start(png_);
    const auto width = static_cast<std::size_t>(raster.width);
    const std::size_t rowBytes = depth == PngDepth::kOneBit ? (width + 7) / 8 : width;
    rows_.resize(rowBytes);
    packed_.resize(rowBytes);
    above_.assign(rowBytes, 0);
    constexpr std::uint8_t kUp = 2;
    for (int y = 0; y < raster.height; ++y) {
        const std::uint8_t* row = &raster.pixels[static_cast<std::size_t>(y) * width];
        deflate.AddRun(kUp, 1);
        if (y > 0 && std::equal(row, row + width, row - width)) {
            deflate.AddRun(0, rowBytes);  // the row above once more: zeros
            continue;
        }
        if (depth == PngDepth::kEightBit) {
            // The row above is the raster's own.
            if (y == 0) {
                deflate.Add(row, width);
                continue;
            }
            const std::uint8_t* above = row - width;
            for (std::size_t i = 0; i < width; ++i)
                rows_[i] = static_cast<std::uint8_t>(row[i] - above[i]);
        } else {
            PackBits(row, width, packed_.data());
            for (std::size_t i = 0; i < rowBytes; ++i)
                rows_[i] = static_cast<std::uint8_t>(packed_[i] - above_[i]);
            above_.swap(packed_);
        }
        deflate.Add(rows_.data(), rowBytes);
    }
    deflate.Finish();
    return true;
}

}  // namespace itf
