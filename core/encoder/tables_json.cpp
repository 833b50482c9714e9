// Prints the symbol as the compiler sees it, as one JSON object: the element table, the start and
// stop patterns, the quiet zones, the ITF-14 proportions, the start, stop and pair codes, and the
// version. The generators (fonts, workbooks) read this instead of the headers' text, so that a
// comment or an unusual but valid spelling of a constant cannot make them drift from the encoder.
#include "itf_elements.h"
#include "itf_encoder.h"
#include "version.h"

#include <cstdio>
#include <span>

namespace {

void PrintWidths(std::span<const itf::Element> widths) {
    std::printf("[");
    const char* separator = "";
    for (const itf::Element e : widths) {
        std::printf("%s%d", separator, static_cast<int>(e));
        separator = ", ";
    }
    std::printf("]");
}

void PrintNumber(const char* name, long value) { std::printf("  \"%s\": %ld,\n", name, value); }

}  // namespace

int main() {
    std::printf("{\n");
    std::printf(
        "  \"version\": {\"major\": %d, \"minor\": %d, \"patch\": %d, \"build\": %d, "
        "\"text\": \"%s\"},\n",
        CODBAR_VERSION_MAJOR, CODBAR_VERSION_MINOR, CODBAR_VERSION_PATCH, CODBAR_VERSION_BUILD,
        CODBAR_VERSION_TEXT);
    PrintNumber("narrow", itf::N);
    PrintNumber("wide", itf::W);
    std::printf("  \"digits\": [");
    for (int digit = 0; digit < 10; ++digit) {
        std::printf(digit == 0 ? "" : ", ");
        PrintWidths(itf::kDigitElements[digit]);
    }
    std::printf("],\n  \"start\": ");
    PrintWidths(itf::kStartElements);
    std::printf(",\n  \"stop\": ");
    PrintWidths(itf::kStopElements);
    std::printf(",\n");
    PrintNumber("quiet_zone_modules", itf::kQuietZoneModules);
    PrintNumber("itf14_quiet_zone_modules", itf::kItf14QuietZoneModules);
    PrintNumber("itf14_bar_modules", itf::kItf14BarModules);
    PrintNumber("bearer_modules", itf::kBearerModules);
    PrintNumber("text_digit_modules", itf::kTextDigitModules);
    PrintNumber("text_clearance_modules", itf::kTextClearanceModules);
    PrintNumber("pair_modules", itf::kPairModules);
    PrintNumber("start_code", itf::kStartCode);
    PrintNumber("stop_code", itf::kStopCode);
    std::printf("  \"pair_codes\": [");
    for (int value = 0; value < 100; ++value) {
        std::printf("%s%d", value == 0 ? "" : ", ", static_cast<int>(itf::PairCode(value)));
    }
    std::printf("]\n}\n");
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
