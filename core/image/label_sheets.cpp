/*
 * Keeps the sheet table compiled into the program, finds a sheet by its id and turns a running
 * label number into a page and position.
 */
#include "label_sheets.h"

#include <iterator>

namespace itf {
namespace {

constexpr LabelSheet kSheets[] = {
#include "label_sheets_table.inc"
};

}  // namespace

std::span<const LabelSheet> LabelSheets() { return kSheets; }

const LabelSheet* FindLabelSheet(std::string_view id) {
    for (const LabelSheet& sheet : kSheets) {
        if (sheet.id == id)
            return &sheet;
    }
    return nullptr;
}

LabelPlace PlaceOfLabel(const LabelSheet& sheet, std::size_t index) {
    const auto perSheet = static_cast<std::size_t>(sheet.LabelsPerSheet());
    // With 2 columns and 8 labels a sheet, index 11 is page 1, onSheet 3: column 1, row 1.
    const std::size_t onSheet = index % perSheet;
    const auto columns = static_cast<std::size_t>(sheet.columns);
    return {index / perSheet, sheet.left + static_cast<double>(onSheet % columns) * sheet.pitchX,
            sheet.top + static_cast<double>(onSheet / columns) * sheet.pitchY};
}

}  // namespace itf
