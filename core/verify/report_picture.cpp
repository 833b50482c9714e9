/*
 * Draws the scan with its scan lines marked and, under it, a plot of the worst line's reflectance,
 * and returns the picture as PNG bytes. ReportPicture paints everything on one Canvas, and Png
 * then packs the pixels and writes the chunks through PutChunk. Later strokes cover earlier ones,
 * so the order of drawing decides what stays visible.
 */
#include "report_picture.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>

namespace itf::verify {
namespace {

constexpr int kMaxWidth = 1200;
constexpr int kPlotHeight = 320;
constexpr int kPlotMargin = 20;

struct Rgb {
    std::uint8_t r, g, b;
};
constexpr Rgb kScanLine{255, 140, 0}, kWorstLine{230, 0, 0}, kThreshold{0, 90, 230},
    kExtremes{0, 150, 60}, kGrid{215, 215, 215}, kProfile{0, 0, 0};

// An RGB picture, three bytes a pixel, white at first. Set ignores points outside it, so the
// drawing code need not clip its lines.
class Canvas {
  public:
    Canvas(int width, int height)
        : width_(width), height_(height), rgb_(static_cast<std::size_t>(width) * height * 3, 255) {}
    void Set(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_)
            return;
        std::uint8_t* p = &rgb_[(static_cast<std::size_t>(y) * width_ + x) * 3];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }
    // x1 is left out, whereas Column draws both of its ends.
    void Row(int y, int x0, int x1, Rgb c) {
        for (int x = x0; x < x1; ++x) Set(x, y, c);
    }
    void Column(int x, int y0, int y1, Rgb c) {
        if (y0 > y1)
            std::swap(y0, y1);
        for (int y = y0; y <= y1; ++y) Set(x, y, c);
    }
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<std::uint8_t>& Pixels() const { return rgb_; }

  private:
    int width_, height_;
    std::vector<std::uint8_t> rgb_;
};

void PutUint32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// The length counts the data alone, while the CRC runs over type and data, hence the position kept
// in `at`.
void PutChunk(std::string& png, const char* type, const std::string& data) {
    PutUint32(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t at = png.size();
    png.append(type, 4);
    png += data;
    PutUint32(png,
              static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + at),
                                               static_cast<uInt>(data.size() + 4))));
}

std::string Png(const Canvas& c) {
    std::string raw;
    const std::size_t row = static_cast<std::size_t>(c.Width()) * 3;
    raw.reserve((row + 1) * static_cast<std::size_t>(c.Height()));
    for (int y = 0; y < c.Height(); ++y) {
        // Each row starts with filter type 0, so its bytes are stored unfiltered.
        raw += '\0';
        raw.append(reinterpret_cast<const char*>(c.Pixels().data()) + y * row, row);
    }
    // Room for the worst case. compress2 replaces `size` with the bytes written, and the buffer is
    // cut to that afterwards.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                  6) != Z_OK)
        return {};
    packed.resize(size);
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutUint32(header, static_cast<std::uint32_t>(c.Width()));
    PutUint32(header, static_cast<std::uint32_t>(c.Height()));
    // The length is passed because the first zero byte would otherwise end the string.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", "");
    return png;
}

}  // namespace

std::string ReportPicture(const GreyImage& scan, const GradeResult& grade) {
    if (scan.empty() || grade.lines.empty())
        return {};
    // Rounded up so that the result fits kMaxWidth: a scan 1200 wide keeps step 1, one 3000 wide
    // gets step 3 and becomes 1000.
    const int step = (scan.width + kMaxWidth - 1) / kMaxWidth;
    const int width = scan.width / step, height = scan.height / step;
    Canvas canvas(width, height + kPlotHeight);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Takes one pixel of each step x step block, without averaging.
            const std::uint8_t v = scan.At(x * step, y * step);
            canvas.Set(x, y, {v, v, v});
        }
    const ScanLine& worst = grade.lines[grade.worst];
    const int x0 = worst.profileStart / step;
    const int x1 = (worst.profileStart + static_cast<int>(worst.profile.size())) / step;
    for (std::size_t i = 0; i < grade.lines.size(); ++i) {
        const int y = grade.lines[i].row / step;
        const bool isWorst = i == grade.worst;
        // The worst line is three rows thick, the others one.
        for (int t = isWorst ? -1 : 0; t <= (isWorst ? 1 : 0); ++t)
            canvas.Row(y + t, x0, x1, isWorst ? kWorstLine : kScanLine);
    }

    // The profile: reflectance 100 % at the top of the plot, 0 % at its bottom.
    const int top = height + kPlotMargin;
    const int span = kPlotHeight - 2 * kPlotMargin;
    const auto yOf = [&](double reflectance) {
        // Rows count downwards, so the reflectance is turned over. The span is 280 rows, and 40 %
        // lies 168 below the top.
        return top + static_cast<int>(std::lround((100 - reflectance) / 100 * span));
    };
    for (const double r : {0.0, 25.0, 50.0, 75.0, 100.0}) canvas.Row(yOf(r), 0, width, kGrid);
    canvas.Row(yOf(worst.rmax), x0, x1, kExtremes);
    canvas.Row(yOf(worst.rmin), x0, x1, kExtremes);
    canvas.Row(yOf(worst.threshold), x0, x1, kThreshold);
    canvas.Row(yOf(worst.threshold) + 1, x0, x1, kThreshold);
    int previous = -1;
    for (int x = x0; x < x1; ++x) {
        // The darkest and lightest samples of the pixels this column stands for.
        double lo = 100, hi = 0;
        for (int k = 0; k < step; ++k) {
            // The first column can begin before the profile does. The negative offset then wraps
            // to a huge index, which the size test rejects.
            const std::size_t i = static_cast<std::size_t>(x * step + k - worst.profileStart);
            if (i < worst.profile.size()) {
                lo = std::min(lo, worst.profile[i]);
                hi = std::max(hi, worst.profile[i]);
            }
        }
        const int yLo = yOf(lo), yHi = yOf(hi);
        canvas.Column(x, yHi, yLo, kProfile);
        // Joins the middle of the last column to this one's, so that a steep edge leaves no gap in
        // the curve.
        if (previous >= 0)
            canvas.Column(x, previous, (yLo + yHi) / 2, kProfile);
        previous = (yLo + yHi) / 2;
    }
    return Png(canvas);
}

}  // namespace itf::verify
