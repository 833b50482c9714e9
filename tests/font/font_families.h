// The six Barlab ITF families as the tests expect them: names, files, and where each draws its
// bars, bearer frame and clear text, in modules from the baseline, after core/encoder/itf_elements.h.
#pragma once

#include "itf_elements.h"

#include <array>
#include <cstdlib>
#include <ostream>
#include <string>

namespace fonttest {

struct Family {
    const char* name;
    const char* psName;
    const char* fileName;
    bool framed;
    bool text;
    double barReduction = 0;  // modules taken off the right edge of every bar

    // The committed fonts, or those in $CODBAR_FONT_DIR (a freshly generated set, say).
    std::string Path() const {
        const char* dir = std::getenv("CODBAR_FONT_DIR");
        return std::string(dir != nullptr && *dir != 0 ? dir : CODBAR_FONT_DIR) + "/" + fileName;
    }

    // Text band and the light gap above it (Text families only).
    double TextTop() const { return text ? itf::kTextDigitModules : 0.0; }
    double AboveText() const {
        return text ? itf::kTextDigitModules + itf::kTextClearanceModules : 0.0;
    }
    double FrameBottom() const { return AboveText(); }
    double BarBottom() const { return AboveText() + (framed ? itf::kBearerModules : 0); }
    double BarTop() const {
        if (framed) {
            return BarBottom() + itf::kItf14BarModules;
        }
        return text ? 32.0 : 28.8;  // 1600 and 1440 of 1800 units
    }
    double FrameTop() const { return BarTop() + (framed ? itf::kBearerModules : 0); }
    // The ITF-14 families keep a margin over the minimum inside their frame.
    int QuietZone() const { return framed ? itf::kItf14QuietZoneModules : itf::kQuietZoneModules; }
};

inline constexpr std::array<Family, 6> kFamilies = {{
    {"Barlab ITF", "BarlabITF", "BarlabITF.ttf", false, false},
    {"Barlab ITF Text", "BarlabITFText", "BarlabITFText.ttf", false, true},
    {"Barlab ITF-14", "BarlabITF14", "BarlabITF14.ttf", true, false},
    {"Barlab ITF-14 Text", "BarlabITF14Text", "BarlabITF14Text.ttf", true, true},
    {"Barlab ITF-14 BWR15", "BarlabITF14BWR15", "BarlabITF14BWR15.ttf", true, false, 0.15},
    {"Barlab ITF-14 Text BWR15", "BarlabITF14TextBWR15", "BarlabITF14TextBWR15.ttf", true, true,
     0.15},
}};
// The four families without a bar width reduction, and the two with.
inline constexpr std::array<Family, 4> kPlainFamilies = {kFamilies[0], kFamilies[1], kFamilies[2],
                                                         kFamilies[3]};
inline constexpr std::array<Family, 2> kReducedFamilies = {kFamilies[4], kFamilies[5]};

// The horizontal bearers reach this far into the neighbouring glyphs.
inline constexpr int kBearerOverlapModules = 1;

inline void PrintTo(const Family& f, std::ostream* os) { *os << f.name; }

}  // namespace fonttest
