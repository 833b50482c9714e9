// The barcode as pictures for other programs, laid out and rasterised by the image library: the
// symbol the preview shows (bars and quiet zones, no frame, no text) at a module of 0.33 mm, and
// for 14 digits (a GTIN-14, check digit included) the ITF-14 at GS1's size, as itfcode draws it:
// a module of 0.495 mm, the bearer frame, 11 modules of quiet zone inside it and the clear text.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "win_handles.h"

namespace codbar {

// The module of the pictures: the images' default for ITF, as `itfcode --svg` draws it. The
// metafile has it exactly; the bitmaps have 8 dots a module and store 616 dpi. An ITF-14 has
// GS1's least module, 0.495 mm, and 12 dots a module at 616 dpi.
inline constexpr double kPictureModuleMm = 0.33;
inline constexpr std::size_t kItf14Digits = 14;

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
