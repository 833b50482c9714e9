// The OCR-B digit outlines of core/image/ocrb_digits.h as drawing commands, for pictures that draw
// paths themselves (a raster, a metafile, a PDF) rather than write the SVG path data.
#pragma once

#include <vector>

#include "ocrb_digits.h"

namespace itf::ocrb {

struct OutlinePoint {
    double x = 0;
    double y = 0;
};

// One step of an outline, in font units with y upwards. kCubic goes through points[0] and
// points[1] (its control points) to points[2]; kMove and kLine use points[0]; kClose closes the
// contour back to its kMove.
struct OutlineCommand {
    enum Kind { kMove, kLine, kCubic, kClose } kind = kMove;
    OutlinePoint points[3];
};

// The outline of `digit` ('0'..'9'); an empty outline for any other character. Filled with the
// nonzero rule, the contours make the digit.
const std::vector<OutlineCommand>& DigitOutline(char digit);

}  // namespace itf::ocrb
