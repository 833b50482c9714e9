// Sheets of labels for office printers, and where each label of a run goes on them. The sheets
// offered come from core/image/label_sheets.json, the table the web package reads too.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace itf {

// A sheet's dimensions in mm: the page, the first label's top left corner from the page's top
// left corner, the label, the pitch from one label to the next (across and down) and the count
// of columns and rows. Labels are filled row by row, from the top left.
struct LabelSheet {
    std::string_view id;    // "avery-l7165"
    std::string_view name;  // "Avery L7165 / J8165 (99.1 × 67.7 mm, 8)" (UTF-8)
    std::string_view paper;
    double pageWidth = 0, pageHeight = 0;
    double left = 0, top = 0;
    double labelWidth = 0, labelHeight = 0;
    double pitchX = 0, pitchY = 0;
    int columns = 1, rows = 1;

    int LabelsPerSheet() const { return columns * rows; }
};

// The sheets offered, in the table's order.
std::span<const LabelSheet> LabelSheets();

// The sheet of `id`, or null.
const LabelSheet* FindLabelSheet(std::string_view id);

// Where label number `index` goes (from 0, the first label position counted): its sheet (from
// 0) and its top left corner in mm from the page's top left corner.
struct LabelPlace {
    std::size_t page = 0;
    double x = 0;
    double y = 0;
};
LabelPlace PlaceOfLabel(const LabelSheet& sheet, std::size_t index);

}  // namespace itf
