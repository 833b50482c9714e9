// A symbol as pixels for a printer of some resolution: every module a whole number of dots, so
// that all narrow bars come out alike, and the bar width reduction in whole dots.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "symbol_layout.h"

namespace itf {

// Grey pixels, rows from the top, 0 black to 255 white. Bars, spaces and bearers are 0 or 255;
// the edges of the clear-text digits are grey (the share of the pixel they cover).
struct Raster {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height

    bool empty() const { return pixels.empty(); }
    std::uint8_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// Draws `layout` at `dotsPerModule` dots a module: each edge of a bar, a bearer or the picture
// on the nearest dot, so lengths that are whole dots (layout lengths that are multiples of
// 1 / dotsPerModule) stay exact. Every bar loses `barReductionDots`, half at each edge (the odd
// dot at the right edge), over any reduction the layout already has; the spaces grow by as much.
// An empty raster when the layout is empty or a narrow bar would keep less than one dot.
Raster DrawRaster(const SymbolLayout& layout, int dotsPerModule, int barReductionDots = 0);

// Draws one raster after another as DrawRaster does, pixel for pixel, keeping what they share:
// the pixels' memory, and each clear-text digit as sampled at its place, which the next picture
// of that size takes again instead of sampling the outline anew.
class RasterPainter {
  public:
    // The raster lives until the next call.
    const Raster& Draw(const SymbolLayout& layout, int dotsPerModule, int barReductionDots = 0);
    Raster TakeRaster() && { return std::move(raster_); }

    // The samples inside one digit, for each pixel of the box it covers (0 to 16).
    struct DigitSamples {
        int left = 0, top = 0, width = 0, height = 0;
        std::vector<std::uint8_t> counts;  // width * height
        std::vector<std::uint8_t> light;   // the grey each count gives
    };

  private:
    void PaintText(const SymbolLayout& layout, int dotsPerModule);
    const DigitSamples& Sampled(char digit, double x, double baseline, double scale);

    Raster raster_;
    // The digits as sampled for one size of picture: by their place and digit.
    struct Size {
        int width = 0, height = 0;
        double baseline = 0, scale = 0;
        bool operator==(const Size&) const = default;
    } size_;
    std::map<std::pair<double, char>, DigitSamples> digits_;
    std::vector<std::uint8_t> text_;  // the text band's samples while it is painted
};

}  // namespace itf
