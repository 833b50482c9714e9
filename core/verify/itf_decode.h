// The reference decode of Interleaved 2 of 5 from the widths of its elements: in each group of
// five bars or five spaces the elements wider than 7/32 of the group's width are wide, and a
// group decodes only with exactly two of them; the start is four narrow elements, the stop a wide
// bar and two narrow elements. Decodability is how far the element nearest its threshold stays
// from it, as a share of half the distance between the group's wide and narrow widths.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace itf::verify {

struct ItfDecode {
    bool ok = false;
    std::string digits;
    std::string why;  // empty when ok
    // 0 to 1: 1 when every element is its group's average wide or narrow width. 0 when not ok.
    double decodability = 0;
    // For each element, whether it was decoded as wide (same order as the widths).
    std::vector<bool> wide;
};

// `widths` runs from the start's first bar to the stop's last bar, bars and spaces alternating:
// 4 + 10 a pair + 3 elements.
ItfDecode DecodeItf(std::span<const double> widths);

// The number of elements of a symbol of `pairs` pairs of digits.
constexpr std::size_t ItfElementCount(std::size_t pairs) { return 4 + 10 * pairs + 3; }

}  // namespace itf::verify
