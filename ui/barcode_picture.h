// The barcode as pictures for other programs: the symbol the preview shows (bars and quiet
// zones, no frame, no text), laid out and rasterised by the image library.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "win_handles.h"

namespace codbar {

// The module of the pictures: the images' default for ITF, as `itfcode --svg` draws it. The
// metafile has it exactly; the bitmaps have 8 dots a module and store 616 dpi.
inline constexpr double kPictureModuleMm = 0.33;

// Each part empty when the symbol is too wide for it (the bitmaps from 452 digits on).
struct BarcodePicture {
    UniqueEnhMetaFile metafile;     // vector, with its frame at the true size
    std::vector<std::uint8_t> png;  // 1-bit grey, pHYs
    std::vector<std::uint8_t> dib;  // packed: header, two-colour palette, rows bottom-up
};

// The pictures of `digits`, an even number of digits 0-9 (check digit included); none when
// the digits are refused.
BarcodePicture DrawBarcodePicture(std::string_view digits);

}  // namespace codbar
