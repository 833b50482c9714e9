// An indicative print-quality grade of a scanned Interleaved 2 of 5 symbol after ISO/IEC 15416:
// scan lines across the middle of the bars, each seen through a round synthetic aperture, their
// reflectance parameters graded 4 (A) to 0 (F), the scan's grade its lowest, the symbol's the mean
// of its scans'. Indicative only: a scan is not a verifier calibrated to ISO/IEC 15426-1.
#pragma once

#include <string>
#include <vector>

#include "png_reader.h"

namespace itf::verify {

struct GradeOptions {
    int scanLines = 10;
    double apertureMil = 0;  // 0: 0.8 of the module
};

struct ScanLine {
    int row = 0;
    // Reflectances in percent of white (a pixel of 255).
    double rmax = 0, rmin = 0, symbolContrast = 0, threshold = 0, edgeContrastMin = 0;
    double modulation = 0, defects = 0, decodability = 0;
    bool decoded = false;
    std::string digits;
    std::string why;  // why it did not decode
    double quietLeftModules = 0, quietRightModules = 0;
    double barGainModules = 0;  // how much wider the narrow bars are than the module
    // Grades 0 to 4 of each parameter, and the scan's: the lowest.
    int gradeRmin = 0, gradeContrast = 0, gradeEdgeContrast = 0, gradeModulation = 0;
    int gradeDefects = 0, gradeDecode = 0, gradeDecodability = 0, grade = 0;
    // The profile, one value a pixel from column profileStart, for the report.
    std::vector<double> profile;
    int profileStart = 0;
};

struct GradeResult {
    bool found = false;
    std::string why;
    std::string digits;  // as the image's middle row decodes
    double dpi = 0;
    double modulePixels = 0, moduleMm = 0;
    double aperturePixels = 0, apertureMm = 0;
    int barTop = 0, barBottom = 0;
    std::vector<ScanLine> lines;
    std::size_t worst = 0;  // the line with the lowest grade (the first of them)
    double symbolGrade = 0;
    // GS1's least grade for ITF-14: 1.5 under a module of 0.635 mm, 0.5 from it.
    double gs1Least = 0;
    // Why the digits are not an ITF-14's (not 14 digits, a wrong check digit); empty when they are.
    std::string notGtin14;
    bool gs1Pass = false;  // the grade reaches gs1Least, and the digits are a GTIN-14
};

GradeResult GradeSymbol(const GreyImage& image, double dpi, const GradeOptions& options);

// The letter of a grade: A from 3.5, B from 2.5, C from 1.5, D from 0.5, else F.
char GradeLetter(double grade);

}  // namespace itf::verify
