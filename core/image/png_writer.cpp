#include "png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>

namespace itf {
namespace {

// The rows filtered are handed to zlib this many bytes at a time (at least one row).
constexpr std::size_t kRowsBytes = 64 * 1024;
// The file grows by at least this much while zlib writes into it.
constexpr std::size_t kOutputStep = 64 * 1024;

void PutUint32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void PutUint32At(std::string& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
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
            for (int i = 0; i < 8; ++i) byte |= (row[x + i] >> 7) << (7 - i);
            *bits++ = static_cast<std::uint8_t>(byte);
        }
    }
    if (x < width) {
        unsigned byte = 0;
        for (int i = 0; x < width; ++x, ++i) byte |= (row[x] >> 7) << (7 - i);
        *bits = static_cast<std::uint8_t>(byte);
    }
}

}  // namespace

struct PngWriter::Compressor {
    z_stream stream{};
    bool ready = false;

    // Deflate with run-length matches only (Z_RLE), the same settings for every file.
    bool Start() {
        if (ready)
            return deflateReset(&stream) == Z_OK;
        ready = deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 9, Z_RLE) == Z_OK;
        return ready;
    }
    ~Compressor() {
        if (ready)
            deflateEnd(&stream);
    }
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

    // IDAT: its length is known once zlib is done.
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
// each byte less the one above it. Rows of bars repeat, so they become zeros, which run-length
// deflate packs as well as a full search at a fraction of the time. They are appended to the
// file as zlib compresses them.
bool PngWriter::Compress(const Raster& raster, PngDepth depth) {
    if (!compressor_->Start())
        return false;
    z_stream& stream = compressor_->stream;
    const auto width = static_cast<std::size_t>(raster.width);
    const std::size_t rowBytes = depth == PngDepth::kOneBit ? (width + 7) / 8 : width;
    const std::size_t lineBytes = 1 + rowBytes;
    const std::size_t rowsAtOnce = std::max<std::size_t>(1, kRowsBytes / lineBytes);
    rows_.resize(rowsAtOnce * lineBytes);
    packed_.resize(rowBytes);
    above_.assign(rowBytes, 0);

    // Hands `size` bytes of rows_ to zlib, and everything it still holds when `finish`.
    const auto deflateRows = [&](std::size_t size, bool finish) {
        stream.next_in = rows_.data();
        stream.avail_in = static_cast<uInt>(size);
        for (;;) {
            if (stream.avail_out == 0) {
                const std::size_t used = png_.size();
                png_.resize(used + std::max(kOutputStep, used / 2));
                stream.next_out = reinterpret_cast<Bytef*>(png_.data() + used);
                stream.avail_out = static_cast<uInt>(png_.size() - used);
            }
            const int status = deflate(&stream, finish ? Z_FINISH : Z_NO_FLUSH);
            if (status == Z_STREAM_END)
                return true;
            if (status != Z_OK && status != Z_BUF_ERROR)
                return false;
            if (!finish && stream.avail_in == 0 && stream.avail_out != 0)
                return true;
        }
    };

    const std::size_t start = png_.size();
    stream.avail_out = 0;
    std::size_t filled = 0;
    for (int y = 0; y < raster.height; ++y) {
        const std::uint8_t* row = &raster.pixels[static_cast<std::size_t>(y) * width];
        std::uint8_t* out = rows_.data() + filled;
        filled += lineBytes;
        *out++ = 2;  // Up
        if (y > 0 && std::equal(row, row + width, row - width)) {
            std::memset(out, 0, rowBytes);  // the row above once more: zeros
        } else {
            if (depth == PngDepth::kEightBit) {
                std::copy(row, row + width, packed_.begin());
            } else {
                PackBits(row, width, packed_.data());
            }
            for (std::size_t i = 0; i < rowBytes; ++i)
                out[i] = static_cast<std::uint8_t>(packed_[i] - above_[i]);
            above_.swap(packed_);
        }
        if (filled == rows_.size() && !deflateRows(filled, false))
            return false;
        if (filled == rows_.size())
            filled = 0;
    }
    if (!deflateRows(filled, true))
        return false;
    png_.resize(png_.size() - stream.avail_out);
    return png_.size() > start;
}

}  // namespace itf
