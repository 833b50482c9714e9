/*
 * Turns a run of bar and space widths into digits and measures how clearly wide and narrow stood
 * apart. DecodeItf first checks the count and the widths, then has DecodeGroup split the bars and
 * the spaces of each pair at a threshold drawn from that group alone. The start and stop are
 * judged last, because they need the mean threshold and the average widths that the pairs yield.
 * The first failure ends the decode with its reason in `why`.
 */
#include "itf_decode.h"

#include <algorithm>
#include <cmath>

#include "itf_elements.h"

namespace itf::verify {
namespace {

// The digit whose five widths are `wide` (from the element table), or -1.
int DigitOf(const bool (&wide)[5]) {
    for (int digit = 0; digit < 10; ++digit) {
        bool same = true;
        for (int k = 0; k < 5; ++k) same = same && ((kDigitElements[digit][k] == W) == wide[k]);
        if (same)
            return digit;
    }
    return -1;
}

struct Group {
    int digit = -1;
    double margin = 0;  // decodability of the group
    double threshold = 0;
};

// One group of five bars or five spaces, every `stride`-th element from `first`.
Group DecodeGroup(std::span<const double> widths, std::size_t first, std::vector<bool>& wideOut) {
    Group g;
    double sum = 0;
    for (int k = 0; k < 5; ++k) sum += widths[first + 2 * k];
    // With narrow widths of 1 and wide ones of 2.5 the sum is 8 and the threshold 1.75, midway
    // between the two.
    g.threshold = 7.0 * sum / 32.0;
    bool wide[5];
    double wideSum = 0, narrowSum = 0, wideMin = 1e300, narrowMax = 0;
    int wides = 0;
    for (int k = 0; k < 5; ++k) {
        const double w = widths[first + 2 * k];
        wide[k] = w > g.threshold;
        wideOut[first + 2 * k] = wide[k];
        if (wide[k]) {
            ++wides;
            wideSum += w;
            wideMin = std::min(wideMin, w);
        } else {
            narrowSum += w;
            narrowMax = std::max(narrowMax, w);
        }
    }
    // The digit stays -1 here, which the caller reads as a failure. The divisions by 2 and 3 below
    // hold only for two wide and three narrow elements.
    if (wides != 2)
        return g;
    g.digit = DigitOf(wide);
    const double half = (wideSum / 2 - narrowSum / 3) / 2;
    g.margin = half > 0 ? std::min(wideMin - g.threshold, g.threshold - narrowMax) / half : 0;
    return g;
}

}  // namespace

ItfDecode DecodeItf(std::span<const double> widths) {
    ItfDecode result;
    const std::size_t n = widths.size();
    // The size test comes first because n - 7 is unsigned and would wrap for a shorter run. One
    // pair has 17 elements, two have 27.
    if (n < ItfElementCount(1) || (n - 7) % 10 != 0) {
        result.why = std::to_string(n) + " elements, not a whole number of pairs";
        return result;
    }
    for (double w : widths) {
        // Written as a negation so that a NaN fails too.
        if (!(w > 0) || !std::isfinite(w)) {
            result.why = "an element of no width";
            return result;
        }
    }
    result.wide.assign(n, false);
    double decodability = 1;
    double thresholds = 0;
    const std::size_t pairs = (n - 7) / 10;
    for (std::size_t p = 0; p < pairs; ++p) {
        // Four start elements come before the first pair, so the second pair begins at 14. Its
        // bars are at 14, 16 and on to 22, its spaces one further.
        const std::size_t at = 4 + 10 * p;
        const Group bars = DecodeGroup(widths, at, result.wide);
        const Group spaces = DecodeGroup(widths, at + 1, result.wide);
        if (bars.digit < 0 || spaces.digit < 0) {
            result.why = "pair " + std::to_string(p + 1) + " does not decode (not 2 wide of 5)";
            return result;
        }
        result.digits += static_cast<char>('0' + bars.digit);
        result.digits += static_cast<char>('0' + spaces.digit);
        decodability = std::min({decodability, bars.margin, spaces.margin});
        // A threshold in widths of one element, for the start and stop.
        thresholds += (bars.threshold + spaces.threshold) / 2;
    }
    // The start and stop, against the threshold the pairs had on average; their margins against
    // the symbol's average narrow and wide widths.
    const double threshold = thresholds / static_cast<double>(pairs);
    double narrowSum = 0, wideSum = 0;
    int narrowCount = 0, wideCount = 0;
    // Leaves out the four start and three stop elements, not yet classified. Each decoded pair
    // adds four wide and six narrow elements, so neither count below is zero.
    for (std::size_t i = 4; i + 3 < n; ++i) {
        (result.wide[i] ? wideSum : narrowSum) += widths[i];
        ++(result.wide[i] ? wideCount : narrowCount);
    }
    const double half = (wideSum / wideCount - narrowSum / narrowCount) / 2;
    // Records the class expected of an element, lowers the decodability to its margin if that is
    // smaller, and tells whether the element lies strictly on the expected side of the threshold.
    const auto edge = [&](std::size_t i, bool wide) {
        const double margin = wide ? widths[i] - threshold : threshold - widths[i];
        result.wide[i] = wide;
        decodability = std::min(decodability, half > 0 ? margin / half : 0);
        return margin > 0;
    };
    for (std::size_t i = 0; i < 4; ++i) {
        if (!edge(i, false)) {
            result.why = "the start pattern is not four narrow elements";
            result.digits.clear();
            return result;
        }
    }
    if (!edge(n - 3, true) || !edge(n - 2, false) || !edge(n - 1, false)) {
        result.why = "the stop pattern is not a wide bar and two narrow elements";
        result.digits.clear();
        return result;
    }
    result.ok = true;
    result.decodability = std::clamp(decodability, 0.0, 1.0);
    return result;
}

}  // namespace itf::verify
