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

struct DotRect {
    long left, top, right, bottom;  // right and bottom excluded
};

DotRect ToDots(const LayoutRect& r, int dotsPerModule) {
    return {std::lround(r.x * dotsPerModule), std::lround(r.y * dotsPerModule),
            std::lround((r.x + r.width) * dotsPerModule),
            std::lround((r.y + r.height) * dotsPerModule)};
}

void Fill(Raster& raster, DotRect r) {
    r.left = std::max(r.left, 0L);
    r.top = std::max(r.top, 0L);
    r.right = std::min(r.right, static_cast<long>(raster.width));
    r.bottom = std::min(r.bottom, static_cast<long>(raster.height));
    for (long y = r.top; y < r.bottom; ++y) {
        auto* row = raster.pixels.data() + y * raster.width;
        std::fill(row + r.left, row + std::max(r.left, r.right), std::uint8_t{0});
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

    // Darkens each pixel of `raster` by the share of its samples inside the outlines (nonzero
    // rule). The sample rows are swept from the top with the edges that cross them.
    void Paint(Raster& raster) {
        if (edges_.empty())
            return;
        std::sort(edges_.begin(), edges_.end(),
                  [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
        double bottom = edges_.front().y1;
        for (const Edge& e : edges_) bottom = std::max(bottom, e.y1);
        const int firstRow = std::max(0, static_cast<int>(std::floor(edges_.front().y0)));
        const int endRow = std::min(raster.height, static_cast<int>(std::ceil(bottom)) + 1);
        std::vector<int> coverage(static_cast<std::size_t>(raster.width));
        std::vector<std::pair<double, int>> crossings;
        std::vector<const Edge*> active;
        std::size_t next = 0;
        for (int row = firstRow; row < endRow; ++row) {
            std::fill(coverage.begin(), coverage.end(), 0);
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
                        CoverSpan(coverage, crossings[i].first, crossings[i + 1].first);
                }
            }
            auto* pixels = raster.pixels.data() +
                           static_cast<std::size_t>(row) * static_cast<std::size_t>(raster.width);
            for (std::size_t x = 0; x < coverage.size(); ++x) {
                constexpr int kAll = kSamples * kSamples;
                const int light = 255 - (coverage[x] * 255 + kAll / 2) / kAll;
                pixels[x] = static_cast<std::uint8_t>(std::min<int>(pixels[x], light));
            }
        }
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

    // Counts the samples of each pixel whose centre lies in [from, to) on one sample row.
    static void CoverSpan(std::vector<int>& coverage, double from, double to) {
        const long width = static_cast<long>(coverage.size());
        const long first = std::max(0L, std::lround(std::ceil(from * kSamples - 0.5)));
        const long end = std::min(width * kSamples, std::lround(std::ceil(to * kSamples - 0.5)));
        for (long s = first; s < end; ++s) ++coverage[static_cast<std::size_t>(s / kSamples)];
    }

    std::vector<Edge> edges_;
};

}  // namespace

Raster DrawRaster(const SymbolLayout& layout, int dotsPerModule, int barReductionDots) {
    Raster raster;
    if (layout.empty() || dotsPerModule < 1 || barReductionDots < 0)
        return raster;
    const double pixels = layout.width * dotsPerModule * layout.height * dotsPerModule;
    if (pixels > kMaxPixels)
        return raster;

    std::vector<DotRect> bars;
    bars.reserve(layout.bars.size());
    for (const LayoutRect& bar : layout.bars) {
        DotRect r = ToDots(bar, dotsPerModule);
        r.left += barReductionDots / 2;
        r.right -= barReductionDots - barReductionDots / 2;
        if (r.right - r.left < 1)
            return raster;
        bars.push_back(r);
    }

    raster.width = static_cast<int>(std::lround(layout.width * dotsPerModule));
    raster.height = static_cast<int>(std::lround(layout.height * dotsPerModule));
    raster.pixels.assign(
        static_cast<std::size_t>(raster.width) * static_cast<std::size_t>(raster.height), 255);
    for (const DotRect& bar : bars) Fill(raster, bar);
    for (const LayoutRect& bearer : layout.bearers) Fill(raster, ToDots(bearer, dotsPerModule));

    OutlineFiller text;
    for (const LayoutDigit& digit : layout.digits) {
        text.AddDigit(digit.digit, digit.x * dotsPerModule, digit.baseline * dotsPerModule,
                      layout.digitScale * dotsPerModule);
    }
    text.Paint(raster);
    return raster;
}

}  // namespace itf
