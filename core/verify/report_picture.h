// The picture of a grade, as verifiers draw it: the scan with its scan lines over it (the worst
// line thicker), and under it the worst line's reflectance profile with its global threshold,
// Rmax and Rmin. An RGB PNG at most 1,200 pixels wide.
#pragma once

#include <string>

#include "grade.h"

namespace itf::verify {

std::string ReportPicture(const GreyImage& scan, const GradeResult& grade);

}  // namespace itf::verify
