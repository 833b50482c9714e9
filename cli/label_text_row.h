// The text lines of the row being labelled (--label-text), which the CSV rows hand to the PDF
// label sheets, and the lines the sheets had to cut to fit, which the rows then report.
#pragma once

#include <string>
#include <vector>

#include "label_sheet_pdf.h"

namespace itfcode {

struct LabelTextRow {
    std::vector<std::string> lines;                // UTF-8, checked printable
    std::vector<itf::LabelSheetPdf::CutLine> cut;  // of the label just drawn
};

}  // namespace itfcode
