/*
 * Decodes a PNG held in memory into one grey byte a pixel. ReadPng walks the chunks in file order
 * and checks the length and CRC of each before using its contents. CheckHeader settles the row
 * sizes that the buffers and filters depend on. The IDAT chunks feed one zlib stream, and each
 * row, once full, passes through Unfilter and then ToGrey before the next is inflated. The first
 * problem found ends the read with a message and no image.
 */
#include "png_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace itf::verify {
namespace {

// The array also holds the literal's closing zero, so comparisons must name the 8 bytes of the
// signature.
constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";

// PNG stores its integers with the high byte first. Each byte is widened to 32 unsigned bits
// before the shift, as a plain int could overflow at 24.
std::uint32_t Uint32At(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// Filled by CheckHeader. The derived sizes are set only when every check has passed.
struct Header {
    std::uint32_t width = 0, height = 0;
    int depth = 0, colourType = 0, channels = 0;
    std::size_t rowBytes = 0;    // without the filter byte
    std::size_t pixelBytes = 0;  // the filters' unit: bytes a pixel, at least one
};

// Why an IHDR is not read, or empty when it is.
std::string CheckHeader(const unsigned char* data, std::uint32_t size, Header& h) {
    // Must come first: the fixed offsets read below reach up to byte 12.
    if (size != 13)
        return "its IHDR chunk is " + std::to_string(size) + " bytes, not 13";
    h.width = Uint32At(data);
    h.height = Uint32At(data + 4);
    h.depth = data[8];
    h.colourType = data[9];
    if (h.width == 0 || h.height == 0)
        return "it has no pixels (" + std::to_string(h.width) + " x " + std::to_string(h.height) +
               ")";
    // PNG limits both sides to 31 bits, which also lets ReadPng store them as int.
    if (h.width > 0x7FFFFFFFu || h.height > 0x7FFFFFFFu)
        return "its size is out of PNG's range";
    // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the limit.
    const std::uint64_t pixels = std::uint64_t{h.width} * h.height;
    if (pixels > kMaxPngPixels)
        return "it is " + std::to_string(h.width) + " x " + std::to_string(h.height) +
               " pixels, more than the " + std::to_string(kMaxPngPixels) + " that are read";
    bool depthOk = false;
    switch (h.colourType) {
        case 0:  // grey
            h.channels = 1;
            depthOk = h.depth == 1 || h.depth == 2 || h.depth == 4 || h.depth == 8 || h.depth == 16;
            break;
        case 3:  // palette
            h.channels = 1;
            depthOk = h.depth == 1 || h.depth == 2 || h.depth == 4 || h.depth == 8;
            break;
        case 2:  // RGB
            h.channels = 3;
            depthOk = h.depth == 8 || h.depth == 16;
            break;
        case 4:  // grey and alpha
            h.channels = 2;
            depthOk = h.depth == 8 || h.depth == 16;
            break;
        case 6:  // RGB and alpha
            h.channels = 4;
            depthOk = h.depth == 8 || h.depth == 16;
            break;
        default:
            return "its colour type " + std::to_string(h.colourType) + " is not one of PNG's";
    }
    if (!depthOk)
        return "its bit depth " + std::to_string(h.depth) + " is not allowed for colour type " +
               std::to_string(h.colourType);
    if (data[10] != 0 || data[11] != 0)
        return "its compression or filter method is not PNG's";
    if (data[12] == 1)
        return "it is interlaced (Adam7), which is not read: save it without interlacing";
    if (data[12] != 0)
        return "its interlace method " + std::to_string(data[12]) + " is not one of PNG's";
    // A row is padded to whole bytes: 10 pixels of 1-bit grey are 10 bits and take 2 bytes.
    const std::uint64_t bits = std::uint64_t{h.width} * static_cast<unsigned>(h.channels * h.depth);
    h.rowBytes = static_cast<std::size_t>((bits + 7) / 8);
    // 16-bit RGB gives 6. Depths under 8 with one channel would give 0, and the filters would then
    // take a byte as its own left neighbour, hence the least of 1.
    h.pixelBytes = std::max<std::size_t>(1, static_cast<std::size_t>(h.channels * h.depth / 8));
    return {};
}

// Picks whichever of left (a), above (b) and upper left (c) is nearest to a + b - c. Ties go to a,
// then b, and that order is part of the format, so it must not change. For 10, 20 and 12 the
// estimate is 18, the distances are 8, 2 and 6, and 20 is taken.
std::uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return static_cast<std::uint8_t>(a);
    return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// Undoes the row's filter in place, against the row above (zeros for the first).
bool Unfilter(int type, std::uint8_t* row, const std::uint8_t* above, std::size_t size,
              std::size_t bpp) {
    // Sums wrap modulo 256, as the filters are defined. The bytes run from left to right because
    // types 1, 3 and 4 build on left neighbours that are already restored.
    switch (type) {
        case 0:
            return true;
        case 1:
            // The first pixel has no left neighbour, so its bytes stand as they are.
            for (std::size_t i = bpp; i < size; ++i)
                row[i] = static_cast<std::uint8_t>(row[i] + row[i - bpp]);
            return true;
        case 2:
            for (std::size_t i = 0; i < size; ++i)
                row[i] = static_cast<std::uint8_t>(row[i] + above[i]);
            return true;
        case 3:
            for (std::size_t i = 0; i < size; ++i) {
                const int left = i >= bpp ? row[i - bpp] : 0;
                // The two neighbours are added as int, so 200 and 100 average to 150 without
                // losing the carry.
                row[i] = static_cast<std::uint8_t>(row[i] + ((left + above[i]) >> 1));
            }
            return true;
        case 4:
            for (std::size_t i = 0; i < size; ++i) {
                const int left = i >= bpp ? row[i - bpp] : 0;
                const int corner = i >= bpp ? above[i - bpp] : 0;
                row[i] = static_cast<std::uint8_t>(row[i] + Paeth(left, above[i], corner));
            }
            return true;
        default:
            return false;
    }
}

// The defaults matter: an entry that tRNS does not reach stays opaque.
struct PaletteEntry {
    std::uint8_t red = 0;
    std::uint8_t alpha = 255;
};

// A sample over white: light where it is transparent.
std::uint8_t OverWhite(unsigned value, unsigned alpha) {
    // Adding 127 rounds to the nearest value instead of down. Black at alpha 128 gives 32512 /
    // 255, so 127.
    return static_cast<std::uint8_t>((value * alpha + 255u * (255u - alpha) + 127u) / 255u);
}

// One decoded row as grey. A colour is taken by its red channel: a scanner's 660 nm light
// sees red as light, as the red channel does.
void ToGrey(const Header& h, const std::uint8_t* row, const std::vector<PaletteEntry>& palette,
            std::uint8_t* out) {
    const auto sample = [&](std::size_t index) -> unsigned {  // the index-th sample, 8 bits
        if (h.depth == 8)
            return row[index];
        // Samples of 16 bits come high byte first, and that byte alone is kept.
        if (h.depth == 16)
            return row[2 * index];
        const std::size_t bit = index * static_cast<std::size_t>(h.depth);
        // Small samples are packed from the high bit down. At depth 2 the second sample starts at
        // bit 2 and is shifted right by 4.
        const unsigned raw = (row[bit / 8] >> (8 - h.depth - bit % 8)) & ((1u << h.depth) - 1);
        // Grey is stretched to the full range, so 2 at depth 2 becomes 170. A palette index must
        // stay as it is, since it selects an entry.
        return h.colourType == 3 ? raw : raw * 255u / ((1u << h.depth) - 1);
    };
    const std::size_t n = h.channels;
    for (std::uint32_t x = 0; x < h.width; ++x) {
        const std::size_t at = x * n;
        switch (h.colourType) {
            case 0:
            case 2:
                out[x] = static_cast<std::uint8_t>(sample(at));
                break;
            case 3: {
                const unsigned index = h.depth == 8 ? row[x] : sample(x);
                // An index past the end of the palette is taken as opaque black.
                const PaletteEntry e = index < palette.size() ? palette[index] : PaletteEntry{};
                out[x] = OverWhite(e.red, e.alpha);
                break;
            }
            case 4:
            case 6:
                // Alpha is the last sample of the pixel, after the grey or the three colours.
                out[x] = OverWhite(sample(at), sample(at + n - 1));
                break;
        }
    }
}

}  // namespace

PngReadResult ReadPng(std::string_view bytes) {
    PngReadResult result;
    // Drops the rows decoded so far, so an error does not come with a partial image.
    const auto fail = [&](std::string why) {
        result.image = {};
        result.error = std::move(why);
        return std::move(result);
    };
    if (bytes.empty())
        return fail("the file is empty");
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0)
        return fail("not a PNG file");

    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t at = 8;
    Header h;
    bool haveHeader = false, ended = false, streamEnded = false;
    std::vector<PaletteEntry> palette;
    std::vector<std::uint8_t> row, above;
    // Bytes of the current row already inflated, its filter byte included. It lives outside the
    // chunk loop because a row may begin in one IDAT and end in the next.
    std::size_t rowFill = 0;
    std::uint32_t rowsDone = 0;
    GreyImage& image = result.image;

    z_stream z{};
    bool zOpen = false;
    // Ends the inflater on every return path, but only once inflateInit has succeeded and set the
    // flag.
    struct ZCloser {
        z_stream* z;
        bool* open;
        ~ZCloser() {
            if (*open)
                inflateEnd(z);
        }
    } closer{&z, &zOpen};

    while (!ended) {
        // 12 bytes are the length, type and CRC around a chunk's body. The length check below
        // keeps `at` from passing the end, so this subtraction does not wrap.
        if (bytes.size() - at < 12)
            return fail(at == bytes.size() ? "it ends before its IEND chunk (truncated)"
                                           : "it is truncated inside a chunk");
        const std::uint32_t length = Uint32At(data + at);
        if (length > 0x7FFFFFFFu || length > bytes.size() - at - 12)
            return fail("it is truncated inside a chunk");
        const char* type = reinterpret_cast<const char*>(data + at + 4);
        const unsigned char* body = data + at + 8;
        const std::uint32_t crc = Uint32At(body + length);
        // The CRC covers the type and the body but not the length field.
        if (crc32(0, data + at + 4, length + 4) != crc)
            return fail("its " + std::string(type, 4) + " chunk is damaged (bad CRC)");
        at += 12 + static_cast<std::size_t>(length);
        const std::string_view name(type, 4);

        if (!haveHeader) {
            if (name != "IHDR")
                return fail("its first chunk is not IHDR");
            if (auto why = CheckHeader(body, length, h); !why.empty())
                return fail(why);
            haveHeader = true;
            image.width = static_cast<int>(h.width);
            image.height = static_cast<int>(h.height);
            // The pixels grow row by row as they are decoded: memory follows the data there is,
            // not the size a header claims.
            image.pixels.reserve(std::min<std::size_t>(std::size_t{h.width} * h.height, 1 << 20));
            // One byte more than the pixels need, for the filter type. `above` starts as zeros,
            // the row the filters assume over the first.
            row.assign(h.rowBytes + 1, 0);
            above.assign(h.rowBytes, 0);
            if (inflateInit(&z) != Z_OK)
                return fail("out of memory");
            zOpen = true;
        } else if (name == "PLTE") {
            // Three bytes an entry, and at most 256 entries, as many as an 8-bit index can select.
            if (length % 3 != 0 || length == 0 || length / 3 > 256)
                return fail("its palette (PLTE) is malformed");
            palette.resize(length / 3);
            for (std::uint32_t i = 0; i < length / 3; ++i) palette[i].red = body[3 * i];
        } else if (name == "tRNS" && h.colourType == 3) {
            // tRNS may be shorter than the palette. Before a PLTE the palette is empty and nothing
            // is set.
            for (std::uint32_t i = 0; i < length && i < palette.size(); ++i)
                palette[i].alpha = body[i];
        } else if (name == "pHYs" && length == 9) {
            const std::uint32_t perMetre = Uint32At(body);
            const std::uint32_t downPerMetre = Uint32At(body + 4);
            // Unit 1 is the metre; with unit 0 the numbers give only an aspect ratio. 11811 dots a
            // metre come to about 300 dpi.
            if (body[8] == 1 && perMetre > 0 && downPerMetre > 0) {
                image.dpi = perMetre * 0.0254;
                image.dpiDown = downPerMetre * 0.0254;
            }
        } else if (name == "IDAT") {
            // Rows become grey as they are inflated, so the palette must be there before the first
            // pixel data.
            if (h.colourType == 3 && palette.empty())
                return fail("it is a palette image without a palette (PLTE)");
            z.next_in = const_cast<Bytef*>(body);
            z.avail_in = length;
            while (z.avail_in > 0 && !streamEnded) {
                if (rowsDone == h.height)
                    break;  // bytes after the last row are not looked at
                // Offers zlib only the rest of the current row, so inflate stops at the row's end
                // and the row can be handled before more is produced.
                z.next_out = row.data() + rowFill;
                z.avail_out = static_cast<uInt>(row.size() - rowFill);
                const int status = inflate(&z, Z_NO_FLUSH);
                // Z_BUF_ERROR only says that no progress was possible, so it is judged further
                // down by what input and room were left.
                if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                    return fail("its compressed pixels are damaged");
                rowFill = row.size() - z.avail_out;
                // Comes before the look at the stream's end, because the last row can be completed
                // by the very call that returns Z_STREAM_END.
                if (rowFill == row.size()) {
                    if (!Unfilter(row[0], row.data() + 1, above.data(), h.rowBytes, h.pixelBytes))
                        return fail("row " + std::to_string(rowsDone + 1) +
                                    " has an unknown filter type");
                    image.pixels.resize(image.pixels.size() + h.width);
                    ToGrey(h, row.data() + 1, palette,
                           image.pixels.data() + std::size_t{rowsDone} * h.width);
                    // The next row's filter refers to the restored bytes, so the copy follows
                    // Unfilter and leaves out the filter byte.
                    std::copy(row.begin() + 1, row.end(), above.begin());
                    rowFill = 0;
                    ++rowsDone;
                }
                // A stalled inflate with both input and room left cannot go on, which means
                // damage.
                if (status == Z_STREAM_END)
                    streamEnded = true;
                else if (status == Z_BUF_ERROR && z.avail_in > 0 && z.avail_out > 0)
                    return fail("its compressed pixels are damaged");
            }
        } else if (name == "IEND") {
            ended = true;
        } else if ((type[0] & 0x20) == 0) {
            // Bit 0x20 makes a letter lower case. An upper-case first letter marks a chunk the
            // image cannot be read without, and a second IHDR ends here too. Other unknown chunks
            // are skipped.
            return fail("it has a critical chunk " + std::string(name) + " that is not read");
        }
    }
    // IEND came, but the pixel data ended early; a row begun and not filled is not counted.
    if (rowsDone < h.height)
        return fail("its pixels stop at row " + std::to_string(rowsDone) + " of " +
                    std::to_string(h.height) + " (truncated)");
    return result;
}

}  // namespace itf::verify
