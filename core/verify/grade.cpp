/*
 * Grades the print quality of a symbol in a grey image. GradeSymbol locates it, derives an
 * aperture from its module or the options, and spreads scan lines over the bars; GradeLine turns
 * each into a reflectance profile, decodes that and measures it. A line is worth its lowest
 * parameter grade, and the symbol the mean of its lines, which together with the digits decides
 * the GS1 verdict. Positions in a profile count pixels from x0, and the runs found in it use the
 * same scale.
 */
#include "grade.h"

#include <algorithm>
#include <cmath>

#include "gtin.h"
#include "symbol_finder.h"

namespace itf::verify {
namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kGs1SmallModuleMm = 0.635;

// The grade of a value by its lower bounds for A, B, C and D (higher is better).
int GradeAtLeast(double value, double a, double b, double c, double d) {
    // The bounds must fall from a to d, as the first one met wins: 0.65 against 0.70, 0.60, 0.50
    // and 0.40 gives 3.
    return value >= a ? 4 : value >= b ? 3 : value >= c ? 2 : value >= d ? 1 : 0;
}

// The pixels of a round aperture of `diameter` pixels about a pixel's centre.
std::vector<std::pair<int, int>> Disc(double diameter) {
    std::vector<std::pair<int, int>> offsets;
    // The diameter is at least one pixel. With 3, r is 1.5 and the pixels with dx² + dy² up to
    // 2.25 are taken: a block of nine.
    const double r = std::max(diameter, 1.0) / 2;
    const int reach = static_cast<int>(std::ceil(r));
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (dx * dx + dy * dy <= r * r || (dx == 0 && dy == 0))
                offsets.emplace_back(dx, dy);
    return offsets;
}

// The reflectance (percent) through the aperture along row y, from x0 to x1 (excluded).
std::vector<double> Profile(const GreyImage& image, int y, int x0, int x1,
                            const std::vector<std::pair<int, int>>& disc) {
    std::vector<double> profile;
    // Without the max, an x1 below x0 would turn into a huge unsigned size.
    profile.reserve(static_cast<std::size_t>(std::max(0, x1 - x0)));
    for (int x = x0; x < x1; ++x) {
        double sum = 0;
        int n = 0;
        for (const auto& [dx, dy] : disc) {
            const int px = x + dx, py = y + dy;
            // Pixels outside the image are left out of the mean, so they count neither as dark nor
            // as light.
            if (px < 0 || py < 0 || px >= image.width || py >= image.height)
                continue;
            sum += image.At(px, py);
            ++n;
        }
        // Grey 255 becomes 100 percent; an aperture wholly outside the image reads as 100 too.
        profile.push_back(n ? sum / n * (100.0 / 255.0) : 100);
    }
    return profile;
}

// The deepest dip in a space (a valley between higher reflectance on both sides), or the highest
// bump in a bar, over samples [from, to): its element reflectance non-uniformity.
double Nonuniformity(const std::vector<double>& p, std::size_t from, std::size_t to, bool space) {
    // A dip needs a sample on either side, so fewer than three have none.
    if (to <= from + 2)
        return 0;
    const std::size_t n = to - from;
    // `before` holds the highest value up to each sample and `after` the highest from it on; the
    // lower of the two less the sample is the depth there. In a space of 80, 70, 75 the middle
    // sample has 80 before and 75 after it, so the dip is 5.
    std::vector<double> before(n), after(n);
    const auto sign = space ? 1.0 : -1.0;  // a bar is a space upside down
    for (std::size_t i = 0; i < n; ++i) {
        const double v = sign * p[from + i];
        before[i] = i ? std::max(before[i - 1], v) : v;
    }
    for (std::size_t i = n; i-- > 0;) {
        const double v = sign * p[from + i];
        after[i] = i + 1 < n ? std::max(after[i + 1], v) : v;
    }
    double deepest = 0;
    for (std::size_t i = 0; i < n; ++i)
        deepest = std::max(deepest, std::min(before[i], after[i]) - sign * p[from + i]);
    return deepest;
}

ScanLine GradeLine(const GreyImage& image, int y, int x0, int x1, double module, int margin,
                   const std::vector<std::pair<int, int>>& disc, const std::string& digits) {
    ScanLine line;
    line.row = y;
    line.profileStart = x0;
    line.profile = Profile(image, y, x0, x1, disc);
    const std::vector<double>& p = line.profile;
    // Rmax and Rmin away from the ends, where the aperture would take in a frame beyond.
    const std::size_t inner0 = std::min(p.size(), static_cast<std::size_t>(margin));
    // The right end is trimmed only if samples remain between the margins: 200 samples with a
    // margin of 6 leave 6 to 194, but 10 samples keep their right end.
    const std::size_t inner1 = p.size() > inner0 + static_cast<std::size_t>(margin)
                                   ? p.size() - static_cast<std::size_t>(margin)
                                   : p.size();
    // True only when the profile is no longer than the margin; leaving here keeps the search below
    // from dereferencing the end of an empty range.
    if (inner1 <= inner0) {
        line.why = "no profile";
        return line;
    }
    const auto [lo, hi] = std::minmax_element(p.begin() + static_cast<long>(inner0),
                                              p.begin() + static_cast<long>(inner1));
    line.rmax = *hi;
    line.rmin = *lo;
    line.symbolContrast = line.rmax - line.rmin;
    // Midway between the extremes: Rmax 80 and Rmin 10 give a contrast of 70 and a threshold of
    // 45, which parts bars from spaces along the whole line.
    line.threshold = line.rmin + line.symbolContrast / 2;
    line.gradeRmin = line.rmin <= 0.5 * line.rmax ? 4 : 0;
    line.gradeContrast = GradeAtLeast(line.symbolContrast, 70, 55, 40, 20);

    const std::vector<Run> runs = RunsOf(EdgesOf(p, line.threshold), static_cast<double>(p.size()));
    const RowDecode d = DecodeRuns(runs);
    // Contrast and threshold stay in the result, but without a decode there are no elements to
    // measure.
    if (!d.ok) {
        line.why = "no symbol decodes on this line";
        line.grade = 0;
        return line;
    }
    line.digits = d.decode.digits;
    // Relies on a run being there on either side of the decoded elements: these neighbours are the
    // quiet zones.
    line.quietLeftModules = runs[d.first - 1].Width() / module;
    line.quietRightModules = runs[d.last + 1].Width() / module;
    line.decodability = d.decode.decodability;

    // Each element's extreme (the quiet zones' inner part too) and its non-uniformity.
    double ecMin = 1e9, ernMax = 0;
    // Extreme of the element before; the left quiet zone only sets it, since nothing precedes it.
    double previous = 0;
    for (std::size_t k = d.first - 1; k <= d.last + 1; ++k) {
        const Run& r = runs[k];
        // Only whole samples inside the run count: one from 3.4 to 7.6 takes samples 4 to 7, `to`
        // being excluded.
        std::size_t from = static_cast<std::size_t>(std::max(0.0, std::ceil(r.start)));
        std::size_t to = std::min(p.size(), static_cast<std::size_t>(std::floor(r.end)) + 1);
        if (k == d.first - 1)
            from = std::max(from, inner0);
        if (k == d.last + 1)
            to = std::min(to, inner1);
        // For a run from 5.2 to 5.8 both bounds come out as 6, so sample 5 is used.
        if (to <= from) {  // an element narrower than a pixel: its one sample
            from = std::min(p.size() - 1, static_cast<std::size_t>(r.start));
            to = from + 1;
        }
        const auto range = std::minmax_element(p.begin() + static_cast<long>(from),
                                               p.begin() + static_cast<long>(to));
        // A bar counts by its darkest sample, a space by its lightest; the difference between
        // neighbours is the contrast of the edge they share.
        const double extreme = r.dark ? *range.first : *range.second;
        if (k > d.first - 1)
            ecMin = std::min(ecMin, std::abs(extreme - previous));
        previous = extreme;
        ernMax = std::max(ernMax, Nonuniformity(p, from, to, !r.dark));
    }
    line.edgeContrastMin = ecMin;
    // A line without contrast gets the worst value of each ratio instead of a division by zero.
    // Otherwise a weakest edge of 45 in a contrast of 70 is a modulation of 0.64, grade 3.
    line.modulation = line.symbolContrast > 0 ? ecMin / line.symbolContrast : 0;
    line.defects = line.symbolContrast > 0 ? ernMax / line.symbolContrast : 1;

    double narrowBars = 0, narrowSpaces = 0;
    int bars = 0, spaces = 0;
    for (std::size_t i = 0; i < d.decode.wide.size(); ++i) {
        if (d.decode.wide[i])
            continue;
        const double w = runs[d.first + i].Width();
        // Elements alternate from the first bar on, so even indices are bars.
        if (i % 2 == 0) {
            narrowBars += w;
            ++bars;
        } else {
            narrowSpaces += w;
            ++spaces;
        }
    }
    // Ink spread widens a bar by as much as it narrows a space, so the difference holds it twice:
    // narrow bars of 11 pixels and spaces of 9 with a module of 10 give 0.1. Negative means that
    // the bars shrank.
    if (bars && spaces)
        line.barGainModules = (narrowBars / bars - narrowSpaces / spaces) / 2 / module;

    // The line has to read the same digits as the whole symbol did; another valid reading still
    // gets 0.
    line.decoded = d.decode.digits == digits;
    const bool quiet = std::min(line.quietLeftModules, line.quietRightModules) >= 10 - 0.05;
    if (!line.decoded)
        line.why = "decodes as " + d.decode.digits;
    else if (!quiet)
        line.why = "a quiet zone is under 10X";
    line.gradeDecode = line.decoded && quiet ? 4 : 0;
    line.gradeEdgeContrast = ecMin >= 15 ? 4 : 0;
    line.gradeModulation = GradeAtLeast(line.modulation, 0.70, 0.60, 0.50, 0.40);
    // Here lower is better, so GradeAtLeast does not fit.
    line.gradeDefects = line.defects <= 0.15   ? 4
                        : line.defects <= 0.20 ? 3
                        : line.defects <= 0.25 ? 2
                        : line.defects <= 0.30 ? 1
                                               : 0;
    line.gradeDecodability = GradeAtLeast(line.decodability, 0.62, 0.50, 0.37, 0.25);
    // One parameter at 0 brings the whole line to 0, however good the others are.
    line.grade =
        std::min({line.gradeRmin, line.gradeContrast, line.gradeEdgeContrast, line.gradeModulation,
                  line.gradeDefects, line.gradeDecode, line.gradeDecodability});
    return line;
}

}  // namespace

char GradeLetter(double grade) {
    // The limits lie halfway between whole grades because a mean comes in: nine lines of 4 and one
    // of 0 make 3.6, still an A.
    return grade >= 3.5 ? 'A' : grade >= 2.5 ? 'B' : grade >= 1.5 ? 'C' : grade >= 0.5 ? 'D' : 'F';
}

GradeResult GradeSymbol(const GreyImage& image, double dpi, const GradeOptions& options) {
    GradeResult result;
    result.dpi = dpi;
    const FoundSymbol s = FindSymbol(image);
    if (!s.found) {
        result.why = s.why;
        return result;
    }
    result.found = true;
    result.digits = s.digits;
    result.modulePixels = s.ModulePixels();
    result.moduleMm = result.modulePixels * kMmPerInch / dpi;
    // An aperture in mils becomes pixels through the dpi, 10 mil at 600 dpi being 6; with none
    // given it is 80 percent of the module.
    result.aperturePixels =
        options.apertureMil > 0 ? options.apertureMil / 1000 * dpi : 0.8 * result.modulePixels;
    result.apertureMm = result.aperturePixels * kMmPerInch / dpi;
    result.barTop = s.barTop;
    result.barBottom = s.barBottom;

    const auto disc = Disc(result.aperturePixels);
    // Half the aperture rounded up, plus a pixel: the distance from the ends within which a sample
    // may take in what lies beyond the quiet zone.
    const int margin = static_cast<int>(std::ceil(result.aperturePixels / 2)) + 1;
    const int x0 = std::max(0, static_cast<int>(std::floor(s.left - s.quietLeft)));
    const int x1 = std::min(image.width, static_cast<int>(std::ceil(s.right + s.quietRight)));
    const double height = s.barBottom - s.barTop;
    // At least one line, so that the mean below has a divisor.
    const int n = std::max(1, options.scanLines);
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        // The lines sit in the middle of equal slices of the central 80 percent of the height: ten
        // lines run from 14 to 86 percent, clear of the bar ends.
        const int y = std::clamp(static_cast<int>(s.barTop + height * (0.1 + 0.8 * (i + 0.5) / n)),
                                 0, image.height - 1);
        result.lines.push_back(
            GradeLine(image, y, x0, x1, result.modulePixels, margin, disc, s.digits));
        sum += result.lines.back().grade;
        // Strictly lower, so the earlier of two equally poor lines stays the worst.
        if (result.lines.back().grade < result.lines[result.worst].grade)
            result.worst = result.lines.size() - 1;
    }
    result.symbolGrade = sum / n;
    // Modules under 0.635 mm need 1.5, the lower limit of a C; larger ones get by with 0.5, that
    // of a D.
    result.gs1Least = result.moduleMm < kGs1SmallModuleMm ? 1.5 : 0.5;
    // The length comes first because Gtin14 would also accept a shorter GTIN.
    if (s.digits.size() != itfcode::kGtin14Digits) {
        result.notGtin14 = std::to_string(s.digits.size()) + " digits, not the 14 of a GTIN-14";
    } else if (const itfcode::Gtin14Result gtin = itfcode::Gtin14(s.digits, std::nullopt);
               gtin.gtin14.empty()) {
        result.notGtin14 = gtin.refusal.reason;
    }
    // The allowance absorbs rounding in the mean. Digits that are no GTIN-14 fail here but leave
    // the symbol's grade as it is.
    result.gs1Pass = result.symbolGrade >= result.gs1Least - 1e-9 && result.notGtin14.empty();
    return result;
}

}  // namespace itf::verify
