#include "raster.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "digit_outline.h"

namespace itf {
namespace {

// The clear text is sampled 4 x 4 times a pixel; a curve is drawn as lines that stay within
// this many pixels of it.
constexpr int kSamples = 4;
constexpr double kCurveTolerance = 0.05;
// A picture over this many pixels (a gigabyte of them) is not drawn.
constexpr double kMaxPixels = 1 << 30;

// The grey of a pixel with `samples` of its kSamples * kSamples inside the outlines.
std::uint8_t Light(std::uint8_t samples) {
    constexpr int kAll = kSamples * kSamples;
    const int covered = std::min<int>(samples, kAll);
    return static_cast<std::uint8_t>(255 - (covered * 255 + kAll / 2) / kAll);
}

// Where pixel `x` of row `y` is, `width` pixels a row (both within the picture).
std::size_t Index(int y, std::size_t width, int x) {
    return static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
}

struct DotRect {
    long left, top, right, bottom;  // right and bottom excluded
};

DotRect ToDots(const LayoutRect& r, int dotsPerModule) {
    return {std::lround(r.x * dotsPerModule), std::lround(r.y * dotsPerModule),
            std::lround((r.x + r.width) * dotsPerModule),
            std::lround((r.y + r.height) * dotsPerModule)};
}

// Paints the picture light with `dark` rectangles on it. Between two rows where a rectangle
// starts or ends every row is the same: the first is painted and copied to the others.
void FillRectangles(Raster& raster, std::vector<DotRect>& dark) {
    const long width = raster.width, height = raster.height;
    std::vector<long> edges{0, height};
    for (DotRect& r : dark) {
        r.left = std::clamp(r.left, 0L, width);
        r.right = std::clamp(r.right, r.left, width);
        r.top = std::clamp(r.top, 0L, height);
        r.bottom = std::clamp(r.bottom, r.top, height);
        edges.push_back(r.top);
        edges.push_back(r.bottom);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    for (std::size_t band = 0; band + 1 < edges.size(); ++band) {
        const long top = edges[band], bottom = edges[band + 1];
        std::uint8_t* first = raster.pixels.data() + top * width;
        std::fill(first, first + width, std::uint8_t{255});
        for (const DotRect& r : dark) {
            if (r.top <= top && top < r.bottom)
                std::fill(first + r.left, first + r.right, std::uint8_t{0});
        }
        for (long y = top + 1; y < bottom; ++y)
            std::copy(first, first + width, raster.pixels.data() + y * width);
    }
}

// A line of an outline in pixels, y downwards, from its upper to its lower end.
struct Edge {
    double x0, y0, x1, y1;
    int winding;  // +1 or -1, by the direction it was drawn in
};

class OutlineFiller {
  public:
    // Adds the outline of `digit` at `scale` pixels a font unit, its origin at (x, y) pixels.
    void AddDigit(char digit, double x, double y, double scale) {
        const auto map = [&](const ocrb::OutlinePoint& p) {
            return ocrb::OutlinePoint{x + p.x * scale, y - p.y * scale};
        };
        ocrb::OutlinePoint start, current;
        for (const ocrb::OutlineCommand& c : ocrb::DigitOutline(digit)) {
            switch (c.kind) {
                case ocrb::OutlineCommand::kMove:
                    start = current = map(c.points[0]);
                    break;
                case ocrb::OutlineCommand::kLine:
                    Line(current, map(c.points[0]));
                    current = map(c.points[0]);
                    break;
                case ocrb::OutlineCommand::kCubic: {
                    const ocrb::OutlinePoint p0 = current, p1 = map(c.points[0]),
                                             p2 = map(c.points[1]), p3 = map(c.points[2]);
                    const int steps = CurveSteps(p0, p1, p2, p3);
                    for (int i = 1; i <= steps; ++i) {
                        const double t = static_cast<double>(i) / steps, u = 1 - t;
                        const ocrb::OutlinePoint next{u * u * u * p0.x + 3 * u * u * t * p1.x +
                                                          3 * u * t * t * p2.x + t * t * t * p3.x,
                                                      u * u * u * p0.y + 3 * u * u * t * p1.y +
                                                          3 * u * t * t * p2.y + t * t * t * p3.y};
                        Line(current, next);
                        current = next;
                    }
                    break;
                }
                case ocrb::OutlineCommand::kClose:
                    Line(current, start);
                    current = start;
                    break;
            }
        }
    }

    // Counts, for each pixel of a `width` x `height` picture that the outlines' box covers, its
    // samples inside them (nonzero rule). The sample rows are swept from the top with the edges
    // that cross them.
    RasterPainter::DigitSamples& Sample(int width, int height, RasterPainter::DigitSamples& out) {
        out = {};
        if (edges_.empty())
            return out;
        std::sort(edges_.begin(), edges_.end(),
                  [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
        double bottom = edges_.front().y1;
        double minX = edges_.front().x0, maxX = minX;
        for (const Edge& e : edges_) {
            bottom = std::max(bottom, e.y1);
            minX = std::min({minX, e.x0, e.x1});
            maxX = std::max({maxX, e.x0, e.x1});
        }
        const int firstRow = std::max(0, static_cast<int>(std::floor(edges_.front().y0)));
        const int endRow = std::min(height, static_cast<int>(std::ceil(bottom)) + 1);
        const long left = std::clamp(static_cast<long>(std::floor(minX)), 0L, long{width});
        const long right = std::clamp(static_cast<long>(std::ceil(maxX)) + 1, left, long{width});
        if (firstRow >= endRow || left >= right)
            return out;
        out.left = static_cast<int>(left);
        out.top = firstRow;
        out.width = static_cast<int>(right - left);
        out.height = endRow - firstRow;
        out.counts.assign(
            static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
        std::vector<std::pair<double, int>> crossings;
        std::vector<const Edge*> active;
        std::size_t next = 0;
        for (int row = firstRow; row < endRow; ++row) {
            std::uint8_t* counts = out.counts.data() + static_cast<std::size_t>(row - firstRow) *
                                                           static_cast<std::size_t>(out.width);
            for (int sub = 0; sub < kSamples; ++sub) {
                const double y = row + (sub + 0.5) / kSamples;
                for (; next < edges_.size() && edges_[next].y0 <= y; ++next)
                    active.push_back(&edges_[next]);
                std::erase_if(active, [y](const Edge* e) { return e->y1 <= y; });
                crossings.clear();
                for (const Edge* edge : active) {
                    const Edge& e = *edge;
                    if (y >= e.y0 && y < e.y1) {
                        crossings.emplace_back(e.x0 + (y - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0),
                                               e.winding);
                    }
                }
                std::sort(crossings.begin(), crossings.end());
                int winding = 0;
                for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
                    winding += crossings[i].second;
                    if (winding != 0)
                        CoverSpan(counts, left, right, crossings[i].first, crossings[i + 1].first);
                }
            }
        }
        return out;
    }

  private:
    // Enough lines for a curve to stay within kCurveTolerance of them, from how far its control
    // points bend away from a straight line.
    static int CurveSteps(ocrb::OutlinePoint p0, ocrb::OutlinePoint p1, ocrb::OutlinePoint p2,
                          ocrb::OutlinePoint p3) {
        const double bend = std::max(std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y),
                                     std::hypot(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y));
        const double steps = std::ceil(std::sqrt(0.75 * bend / kCurveTolerance));
        return static_cast<int>(std::clamp(steps, 1.0, 64.0));
    }

    void Line(ocrb::OutlinePoint a, ocrb::OutlinePoint b) {
        if (a.y == b.y)
            return;  // a level line crosses no sample row
        if (a.y < b.y) {
            edges_.push_back({a.x, a.y, b.x, b.y, 1});
        } else {
            edges_.push_back({b.x, b.y, a.x, a.y, -1});
        }
    }

    // Counts the samples of each pixel whose centre lies in [from, to) on one sample row, for the
    // pixels from `left` to `right` (excluded), stored from counts[0].
    static void CoverSpan(std::uint8_t* counts, long left, long right, double from, double to) {
        const long first = std::max(left * kSamples, std::lround(std::ceil(from * kSamples - 0.5)));
        const long end = std::min(right * kSamples, std::lround(std::ceil(to * kSamples - 0.5)));
        for (long s = first; s < end; ++s) ++counts[s / kSamples - left];
    }

    std::vector<Edge> edges_;
};

}  // namespace

Raster DrawRaster(const SymbolLayout& layout, int dotsPerModule, int barReductionDots) {
    RasterPainter painter;
    painter.Draw(layout, dotsPerModule, barReductionDots);
    return std::move(painter).TakeRaster();
}

const Raster& RasterPainter::Draw(const SymbolLayout& layout, int dotsPerModule,
                                  int barReductionDots) {
    const auto none = [this]() -> const Raster& {
        raster_.width = raster_.height = 0;
        raster_.pixels.clear();
        return raster_;
    };
    if (layout.empty() || dotsPerModule < 1 || barReductionDots < 0)
        return none();
    const double pixels = layout.width * dotsPerModule * layout.height * dotsPerModule;
    if (pixels > kMaxPixels)
        return none();

    std::vector<DotRect> dark;
    dark.reserve(layout.bars.size() + layout.bearers.size());
    for (const LayoutRect& bar : layout.bars) {
        DotRect r = ToDots(bar, dotsPerModule);
        r.left += barReductionDots / 2;
        r.right -= barReductionDots - barReductionDots / 2;
        if (r.right - r.left < 1)
            return none();
        dark.push_back(r);
    }
    for (const LayoutRect& bearer : layout.bearers) dark.push_back(ToDots(bearer, dotsPerModule));

    raster_.width = static_cast<int>(std::lround(layout.width * dotsPerModule));
    raster_.height = static_cast<int>(std::lround(layout.height * dotsPerModule));
    // Every pixel is painted: the memory of the last picture is taken as it is.
    raster_.pixels.resize(static_cast<std::size_t>(raster_.width) *
                          static_cast<std::size_t>(raster_.height));
    FillRectangles(raster_, dark);
    PaintText(layout, dotsPerModule);
    return raster_;
}

void RasterPainter::PaintText(const SymbolLayout& layout, int dotsPerModule) {
    if (layout.digits.empty())
        return;
    const Size size{raster_.width, raster_.height, layout.digits.front().baseline * dotsPerModule,
                    layout.digitScale * dotsPerModule};
    if (!(size == size_)) {
        digits_.clear();
        size_ = size;
    }
    std::vector<const DigitSamples*> sampled;
    sampled.reserve(layout.digits.size());
    int top = raster_.height, bottom = 0;
    for (const LayoutDigit& digit : layout.digits) {
        const DigitSamples& d = Sampled(digit.digit, digit.x * dotsPerModule,
                                        digit.baseline * dotsPerModule, size.scale);
        if (d.counts.empty())
            continue;
        sampled.push_back(&d);
        top = std::min(top, d.top);
        bottom = std::max(bottom, d.top + d.height);
    }
    if (sampled.empty())
        return;
    const auto width = static_cast<std::size_t>(raster_.width);
    bool apart = true;  // each digit's box right of the one before
    for (std::size_t i = 1; i < sampled.size(); ++i)
        apart = apart && sampled[i]->left >= sampled[i - 1]->left + sampled[i - 1]->width;
    if (apart) {
        for (const DigitSamples* d : sampled) {
            for (int y = 0; y < d->height; ++y) {
                std::uint8_t* pixels = &raster_.pixels[Index(d->top + y, width, d->left)];
                const std::uint8_t* light =
                    &d->light[Index(y, static_cast<std::size_t>(d->width), 0)];
                for (int x = 0; x < d->width; ++x) pixels[x] = std::min(pixels[x], light[x]);
            }
        }
        return;
    }
    // Neighbours share pixels: their samples are added up before a pixel is darkened.
    text_.assign(width * static_cast<std::size_t>(bottom - top), 0);
    for (const DigitSamples* d : sampled) {
        for (int y = 0; y < d->height; ++y) {
            std::uint8_t* band = &text_[Index(d->top - top + y, width, d->left)];
            const std::uint8_t* counts =
                &d->counts[Index(y, static_cast<std::size_t>(d->width), 0)];
            for (int x = 0; x < d->width; ++x)
                band[x] = static_cast<std::uint8_t>(band[x] + counts[x]);
        }
    }
    for (const DigitSamples* d : sampled) {
        for (int y = 0; y < d->height; ++y) {
            std::uint8_t* band = &text_[Index(d->top - top + y, width, d->left)];
            std::uint8_t* pixels = &raster_.pixels[Index(d->top + y, width, d->left)];
            for (int x = 0; x < d->width; ++x) {
                if (band[x] == 0)
                    continue;
                pixels[x] = std::min(pixels[x], Light(band[x]));
                band[x] = 0;  // a shared pixel is darkened once
            }
        }
    }
}

const RasterPainter::DigitSamples& RasterPainter::Sampled(char digit, double x, double baseline,
                                                          double scale) {
    auto [at, added] = digits_.try_emplace({x, digit});
    if (added) {
        OutlineFiller outline;
        outline.AddDigit(digit, x, baseline, scale);
        DigitSamples& d = outline.Sample(raster_.width, raster_.height, at->second);
        d.light.resize(d.counts.size());
        std::transform(d.counts.begin(), d.counts.end(), d.light.begin(), Light);
    }
    return at->second;
}

}  // namespace itf
