// The barcode as pictures for other programs: the symbol the preview shows (bars and quiet
// zones, no frame, no text), laid out and rasterised by the image library.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "win_handles.h"

namespace codbar {

// The module of the pictures: the images' default for ITF, as `itfcode --svg` draws it.
inline constexpr double kPictureModuleMm = 0.33;
// The bitmaps have the whole number of dots a module nearest to what 600 dpi would give (a
// printer's resolution, and twice the 300 dpi office programs expect), never under 300 dpi,
// and store the resolution that keeps the module's size: 8 dots of 0.33 mm, 616 dpi.
inline constexpr double kBitmapTargetDpi = 600;
inline constexpr double kBitmapMinimumDpi = 300;

struct BarcodePicture {
    UniqueEnhMetaFile metafile;     // vector, with its frame at the true size
    std::vector<std::uint8_t> png;  // 1-bit grey, pHYs
    std::vector<std::uint8_t> dib;  // packed: header, two-colour palette, rows bottom-up
};

// Dots a module for the bitmaps of a symbol with modules of `moduleMm`.
int BitmapDotsPerModule(double moduleMm);

// The pictures of `digits`, an even number of digits 0-9 (check digit included).
BarcodePicture DrawBarcodePicture(std::string_view digits);

}  // namespace codbar
