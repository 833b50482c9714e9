#include "symbol_finder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "itf_decode.h"

namespace itf::verify {
namespace {

// Otsu's split of the histogram in two classes; the threshold half way between their means, so
// that an edge between a dark and a light pixel falls between them.
double OtsuThreshold(const GreyImage& image) {
    std::array<double, 256> histogram{};
    for (const std::uint8_t p : image.pixels) histogram[p] += 1;
    const double total = static_cast<double>(image.pixels.size());
    double sumAll = 0;
    for (int i = 0; i < 256; ++i) sumAll += i * histogram[static_cast<std::size_t>(i)];
    double weightDark = 0, sumDark = 0, best = -1;
    double threshold = 128;
    for (int t = 0; t < 255; ++t) {
        weightDark += histogram[static_cast<std::size_t>(t)];
        sumDark += t * histogram[static_cast<std::size_t>(t)];
        const double weightLight = total - weightDark;
        if (weightDark == 0 || weightLight == 0)
            continue;
        const double meanDark = sumDark / weightDark;
        const double meanLight = (sumAll - sumDark) / weightLight;
        const double between =
            weightDark * weightLight * (meanDark - meanLight) * (meanDark - meanLight);
        if (between > best) {
            best = between;
            threshold = (meanDark + meanLight) / 2;
        }
    }
    return threshold;  // dark: grey under it
}

std::vector<double> RowProfile(const GreyImage& image, int y) {
    std::vector<double> row(static_cast<std::size_t>(image.width));
    for (int x = 0; x < image.width; ++x) row[static_cast<std::size_t>(x)] = image.At(x, y);
    return row;
}

}  // namespace

std::vector<Run> RunsOf(const RowEdges& e, double width) {
    std::vector<Run> runs;
    double at = 0;
    bool dark = e.startsDark;
    for (const double edge : e.edges) {
        runs.push_back({at, edge, dark});
        at = edge;
        dark = !dark;
    }
    runs.push_back({at, width, dark});
    return runs;
}

// The light a symbol is looked for between, in narrow elements: more than a wide space (3), much
// less than a quiet zone that passes (10), so that cut quiet zones are found and measured.
constexpr double kLeastQuiet = 5;

RowDecode DecodeRuns(const std::vector<Run>& runs) {
    RowDecode best;
    for (std::size_t i = 1; i + 7 < runs.size(); ++i) {
        if (!runs[i].dark)
            continue;
        const double narrow =
            (runs[i].Width() + runs[i + 1].Width() + runs[i + 2].Width() + runs[i + 3].Width()) / 4;
        if (runs[i - 1].Width() < kLeastQuiet * narrow)
            continue;  // no light before it
        bool similar = true;
        for (std::size_t k = i; k < i + 4; ++k)
            similar = similar && runs[k].Width() > 0.4 * narrow && runs[k].Width() < 1.8 * narrow;
        if (!similar)
            continue;
        for (std::size_t j = i + 14; j + 3 < runs.size(); j += 10) {
            // Light as wide as a quiet zone inside the pairs: not this start.
            bool broken = false;
            for (std::size_t k = j - 10; k < j; ++k)
                broken = broken || runs[k].Width() > 6 * narrow;
            if (broken)
                break;
            const bool stopThenLight = runs[j].dark && runs[j + 3].Width() >= kLeastQuiet * narrow;
            if (!stopThenLight)
                continue;
            std::vector<double> widths;
            for (std::size_t k = i; k <= j + 2; ++k) widths.push_back(runs[k].Width());
            ItfDecode decode = DecodeItf(widths);
            if (decode.ok) {
                best.ok = true;
                best.first = i;
                best.last = j + 2;
                best.decode = std::move(decode);
                return best;
            }
        }
    }
    return best;
}

namespace {

bool Dark(const GreyImage& image, int x, int y, double threshold) {
    return image.At(x, y) < threshold;
}

// Rows of the same kind (dark or light) as (x, y) from y going up or down: the first row that is
// not.
int RunEnd(const GreyImage& image, int x, int y, int step, bool dark, double threshold) {
    while (y >= 0 && y < image.height && Dark(image, x, y, threshold) == dark) y += step;
    return y;
}

double DarkShare(const GreyImage& image, int y, int from, int to, double threshold) {
    if (y < 0 || y >= image.height || to <= from)
        return 0;
    int dark = 0;
    for (int x = from; x < to; ++x) dark += Dark(image, x, y, threshold);
    return static_cast<double>(dark) / (to - from);
}

// The widths of one kind: bars (even index) or spaces, narrow or wide.
std::vector<double> WidthsOf(const FoundSymbol& s, bool bars, bool wide) {
    std::vector<double> v;
    for (std::size_t i = 0; i < s.widths.size(); ++i)
        if ((i % 2 == 0) == bars && s.wide[i] == wide)
            v.push_back(s.widths[i]);
    return v;
}

double Mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

// Decodes row y; fills the row's measures of `s` when it decodes.
bool MeasureRow(const GreyImage& image, int y, FoundSymbol& s) {
    const std::vector<Run> runs = RunsOf(EdgesOf(RowProfile(image, y), s.threshold), image.width);
    const RowDecode d = DecodeRuns(runs);
    if (!d.ok)
        return false;
    s.row = y;
    s.digits = d.decode.digits;
    s.wide = d.decode.wide;
    s.decodability = d.decode.decodability;
    s.widths.clear();
    for (std::size_t k = d.first; k <= d.last; ++k) s.widths.push_back(runs[k].Width());
    s.left = runs[d.first].start;
    s.right = runs[d.last].end;
    const Run& before = runs[d.first - 1];
    const Run& after = runs[d.last + 1];
    s.quietLeft = before.Width();
    s.quietRight = after.Width();
    s.quietLeftAtEdge = d.first == 1;
    s.quietRightAtEdge = d.last + 2 == runs.size();
    // A dark run just outside the quiet zones: perhaps the frame's side, measured later.
    s.bearerLeft = s.quietLeftAtEdge ? 0 : runs[d.first - 2].Width();
    s.bearerRight = s.quietRightAtEdge ? 0 : runs[d.last + 2].Width();
    return true;
}

// The rules hold over the whole height of the bars, not only on the row measured: the shortest
// bar is the bars' height, and the nearest mark beside the bars on any of their rows ends a quiet
// zone. Pixels next to an edge are left out, as a blurred edge darkens them.
void MeasureEveryRow(const GreyImage& image, FoundSymbol& s) {
    const double t = s.threshold;
    int top = s.barTop, bottom = s.barBottom;
    double x = s.left;
    for (std::size_t i = 0; i < s.widths.size(); x += s.widths[i], ++i) {
        if (i % 2 != 0)
            continue;
        const int cx = std::clamp(static_cast<int>(x + s.widths[i] / 2), 0, image.width - 1);
        top = std::max(top, RunEnd(image, cx, s.row, -1, true, t) + 1);
        bottom = std::min(bottom, RunEnd(image, cx, s.row, 1, true, t));
    }
    s.shortestBarTop = top;
    s.shortestBarBottom = std::max(top, bottom);
    double leftEnd = s.left - s.quietLeft, rightEnd = s.right + s.quietRight;
    s.quietLeftEveryRow = s.quietLeft;
    s.quietRightEveryRow = s.quietRight;
    for (int y = std::max(0, s.barTop); y < std::min(image.height, s.barBottom); ++y) {
        for (int px = static_cast<int>(std::floor(s.left - 1.5)); px > leftEnd && px >= 0; --px) {
            if (Dark(image, px, y, t)) {
                leftEnd = px;
                s.quietLeftEveryRow = s.left - (px + 1);
                break;
            }
        }
        for (int px = static_cast<int>(std::ceil(s.right + 0.5));
             px + 1 < rightEnd && px < image.width; ++px) {
            if (Dark(image, px, y, t)) {
                rightEnd = px + 1;
                s.quietRightEveryRow = px - s.right;
                break;
            }
        }
    }
}

}  // namespace

RowEdges EdgesOf(const std::vector<double>& profile, double threshold) {
    RowEdges e;
    if (profile.empty())
        return e;
    e.startsDark = profile[0] < threshold;
    bool dark = e.startsDark;
    for (std::size_t x = 1; x < profile.size(); ++x) {
        const bool d = profile[x] < threshold;
        if (d == dark)
            continue;
        const double a = profile[x - 1], b = profile[x];
        e.edges.push_back(static_cast<double>(x) - 0.5 + (threshold - a) / (b - a));
        dark = d;
    }
    return e;
}

double FoundSymbol::ModulePixels() const {
    return (Mean(WidthsOf(*this, true, false)) + Mean(WidthsOf(*this, false, false))) / 2;
}

double FoundSymbol::WideNarrowRatio() const {
    const double narrow = Mean(WidthsOf(*this, true, false)) + Mean(WidthsOf(*this, false, false));
    const double wideSum = Mean(WidthsOf(*this, true, true)) + Mean(WidthsOf(*this, false, true));
    return narrow > 0 ? wideSum / narrow : 0;
}

double FoundSymbol::BarGainPixels() const {
    return (Mean(WidthsOf(*this, true, false)) - Mean(WidthsOf(*this, false, false))) / 2;
}

FoundSymbol FindSymbol(const GreyImage& image) {
    FoundSymbol s;
    if (image.width < 8 || image.height < 1) {
        s.why = "the image is too small to hold a barcode (" + std::to_string(image.width) + " x " +
                std::to_string(image.height) + " pixels)";
        return s;
    }
    s.threshold = OtsuThreshold(image);
    // Rows from the middle outwards: most symbols fill the middle of their picture.
    constexpr int kTries = 48;
    bool decoded = false;
    for (int k = 0; k < kTries && !decoded; ++k) {
        const int offset = (k + 1) / 2 * (k % 2 ? 1 : -1);
        const int y = image.height / 2 + offset * image.height / kTries;
        if (y >= 0 && y < image.height)
            decoded = MeasureRow(image, y, s);
    }
    if (!decoded) {
        s.why = "no Interleaved 2 of 5 symbol was found in it";
        return s;
    }

    // The bars' height: a column through the widest bar, and bearers seen from a column through
    // the widest space (a bar runs into its bearers; a space stops at them).
    std::size_t widestBar = 4, widestSpace = 5;
    double x = s.left;
    double barX = 0, spaceX = 0;
    for (std::size_t i = 0; i < s.widths.size(); ++i) {
        if (i % 2 == 0 && s.widths[i] >= s.widths[widestBar] && i + 3 < s.widths.size()) {
            widestBar = i;
            barX = x + s.widths[i] / 2;
        }
        if (i % 2 == 1 && s.widths[i] >= s.widths[widestSpace]) {
            widestSpace = i;
            spaceX = x + s.widths[i] / 2;
        }
        x += s.widths[i];
    }
    const int bx = std::clamp(static_cast<int>(barX), 0, image.width - 1);
    const int sx = std::clamp(static_cast<int>(spaceX), 0, image.width - 1);
    const double t = s.threshold;
    const int from = static_cast<int>(s.left), to = static_cast<int>(std::ceil(s.right));
    int barTop = RunEnd(image, bx, s.row, -1, true, t) + 1;
    int barBottom = RunEnd(image, bx, s.row, 1, true, t);
    const int spaceTop = RunEnd(image, sx, s.row, -1, false, t) + 1;
    const int spaceBottom = RunEnd(image, sx, s.row, 1, false, t);
    if (spaceTop > barTop && DarkShare(image, spaceTop - 1, from, to, t) > 0.9) {
        s.bearerTop = spaceTop - (RunEnd(image, sx, spaceTop - 1, -1, true, t) + 1);
        barTop = spaceTop;
    }
    if (spaceBottom < barBottom && DarkShare(image, spaceBottom, from, to, t) > 0.9) {
        s.bearerBottom = RunEnd(image, sx, spaceBottom, 1, true, t) - spaceBottom;
        barBottom = spaceBottom;
    }
    s.barTop = barTop;
    s.barBottom = barBottom;

    // Re-measured in the middle of the bars, where a verifier's scan lines are.
    FoundSymbol middle = s;
    if (MeasureRow(image, (barTop + barBottom) / 2, middle) && middle.digits == s.digits)
        s = middle;

    // A side of the frame reaches from the top of the bars to their bottom.
    const auto side = [&](double outerEdge, double width) {
        if (width <= 0)
            return 0.0;
        const int cx = std::clamp(static_cast<int>(outerEdge), 0, image.width - 1);
        const int top = RunEnd(image, cx, s.row, -1, true, t) + 1;
        const int bottom = RunEnd(image, cx, s.row, 1, true, t);
        return top <= barTop && bottom >= barBottom ? width : 0.0;
    };
    s.bearerLeft = side(s.left - s.quietLeft - s.bearerLeft / 2, s.bearerLeft);
    s.bearerRight = side(s.right + s.quietRight + s.bearerRight / 2, s.bearerRight);
    MeasureEveryRow(image, s);

    // The clear text: marks within 20 modules under the bars (and their bearer) or over them.
    const double module = s.ModulePixels();
    const int reach = static_cast<int>(std::ceil(20 * module));
    const int textFrom = std::max(0, static_cast<int>(s.left - 10 * module));
    const int textTo = std::min(image.width, static_cast<int>(s.right + 10 * module));
    const auto inkIn = [&](int y0, int y1) {
        double ink = 0;
        for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y)
            ink += DarkShare(image, y, textFrom, textTo, t) * (textTo - textFrom);
        return ink;
    };
    const int below = barBottom + static_cast<int>(s.bearerBottom);
    const int above = barTop - static_cast<int>(s.bearerTop);
    s.text = inkIn(below + 1, below + reach) > module * module ||
             inkIn(above - reach, above - 1) > module * module;
    s.found = true;
    return s;
}

}  // namespace itf::verify
