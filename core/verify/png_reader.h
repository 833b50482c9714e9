// PNG files read back into grey pixels, for checking and grading images of a symbol. Every
// colour type and bit depth of the PNG standard is read (non-interlaced); colours become their
// luminance. The size is checked before a pixel is decoded, so a hostile file costs at most
// kMaxPngPixels bytes of pixels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace itf::verify {

// About 67 million pixels (an A4 page at 1200 dpi is 140 million): 64 MB of grey and as much
// again for one decoded row at 16 bits and four channels, at most.
inline constexpr std::uint64_t kMaxPngPixels = std::uint64_t{1} << 26;

// Grey pixels, rows from the top, 0 black to 255 white.
struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height
    // The resolution of the pHYs chunk in dots an inch, 0 when the file gives none (or gives
    // only an aspect ratio): across the rows, and down the columns (the same for square pixels).
    double dpi = 0;
    double dpiDown = 0;

    bool empty() const { return pixels.empty(); }
    std::uint8_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

struct PngReadResult {
    GreyImage image;
    std::string error;  // empty when read: otherwise why not, for a message
};

// Decodes the PNG file `bytes`. Alpha is composed over white, as a page under the picture.
PngReadResult ReadPng(std::string_view bytes);

}  // namespace itf::verify
